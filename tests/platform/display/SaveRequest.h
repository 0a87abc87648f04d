// A save request as the program's export makes it, from an owner window whose
// 50 ms timer drives a test inside the chooser's modal loop.
#pragma once

#include "platform/win/FileDialog.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"

#include <cstdio>

namespace tavrin::test {

struct SaveRequest {
    HWND owner = nullptr;
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
};

// Makes the owner (of a class of its own, with the test's window procedure)
// and fills the request for an HTML page named `name`; false without an owner.
inline bool PrepareSaveRequest(SaveRequest& request, const char* ownerClass, WNDPROC proc, const char* name)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = ownerClass;
    RegisterClassA(&wc);
    request.owner = CreateWindowExA(0, ownerClass, "export", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                                    nullptr, nullptr, nullptr, nullptr);
    if (!request.owner)
        return false;
    SetTimer(request.owner, 1, 50, nullptr);
    std::snprintf(request.file, MAX_PATH, "%s", name);
    OPENFILENAMEA& ofn = request.ofn;
    ofn.lStructSize = OPENFILENAME_SIZE_FULL;
    ofn.hwndOwner = request.owner;
    ofn.lpstrFilter = "HTML (*.htm)\0*.htm\0\0";
    ofn.lpstrDefExt = "htm";
    ofn.lpstrFile = request.file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    return true;
}

} // namespace tavrin::test
