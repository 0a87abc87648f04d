/*
 * Puts text on the clipboard and reads it back as CF_TEXT, the code-page text with its terminating
 * zero. Each call opens the clipboard, does its work and closes it again before returning.
 */
#include "tests/support/ClipboardText.h"

#include "platform/win/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tavrin::test {

void PutOnClipboard(const char* text)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    if (text) {
        // The size counts the terminating zero, so the copied block reads back as a whole C
        // string.
        const size_t size = std::strlen(text) + 1;
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(::GlobalLock(block), text, size);
        ::GlobalUnlock(block);
        ::SetClipboardData(CF_TEXT, block);
    }
    ::CloseClipboard();
}

std::string ClipboardText()
{
    std::string text;
    if (!::OpenClipboard(nullptr))
        return text;
    if (HANDLE block = ::GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(::GlobalLock(block));
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    return text;
}

} // namespace tavrin::test
