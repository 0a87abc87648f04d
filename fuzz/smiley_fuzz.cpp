// The compose box's smiley conversion on any typed text: the codes become
// pictures (some pictures cannot be made, as when the image list fails) and
// the text sent is the text typed, every picture written back as its code.
// Input: a byte whose bits pick the indexes without a picture (index % 8),
// then the text.
#include "app/ComposeEdit.h"
#include "fuzz/FuzzText.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/OptionalLibrary.h"

#include <cstdint>
#include <string>

namespace {

struct Box {
    CWnd parent;
    CComposeEdit edit;
    Box()
    {
        static const bool loaded = LoadLibraryA("RICHED32.DLL") != nullptr;
        FUZZ_CHECK(loaded);
        FUZZ_CHECK(parent.CreateEx(0, AfxRegisterWndClass(0), "compose", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr));
        FUZZ_CHECK(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                               CRect(0, 0, 400, 200), &parent, 1021));
    }
    // A box of its own for each input, taken down after it: everything it
    // held is freed with its windows.
    ~Box()
    {
        edit.DestroyWindow();
        parent.DestroyWindow();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const uint8_t missing = data[0];
    // A window text ends at its first NUL.
    std::string typed(reinterpret_cast<const char*>(data) + 1, size - 1);
    typed = typed.substr(0, typed.find('\0'));

    Box box;
    box.edit.SetWindowText(typed.c_str());
    CString before;
    box.edit.GetWindowText(before);
    box.edit.ReplaceSmileyCodes([missing](int index) -> HBITMAP {
        if (missing & (1u << (index % 8)))
            return nullptr;
        return ::CreateBitmap(2, 2, 1, 32, nullptr);
    });
    FUZZ_CHECK(box.edit.GetTextWithSmileyCodes() == before);
    // Every picture stands for a code of the table.
    IRichEditOle* ole = box.edit.GetIRichEditOle();
    FUZZ_CHECK(ole != nullptr);
    for (LONG k = 0; k < ole->GetObjectCount(); ++k) {
        REOBJECT record{};
        record.cbStruct = sizeof record;
        FUZZ_CHECK(ole->GetObject(k, &record, REO_GETOBJ_NO_INTERFACES) == S_OK);
        FUZZ_CHECK(GetSmileyCode(static_cast<int>(record.dwUser)) != nullptr);
    }
    ole->Release();
    return 0;
}
