// What the presenter derives from the desktop: the taskbar beside a work
// area, and the buttons, Enter answer and closing answer of a message box.
// What it tells the desktop of a framed window: dialog or not, and its buttons.
#include "platform/display/Desktop.h"
#include "platform/display/MessageBoxButtons.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

using namespace tavrin::display;

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(TaskbarFromWorkArea, ThePanelIsTheStripTheWorkAreaLeaves)
{
    const RECT screen{0, 0, 1280, 1024};
    struct Case {
        RECT work;
        UINT edge;
        RECT taskbar;
    } cases[] = {
        {{0, 0, 1280, 994}, 3, {0, 994, 1280, 1024}},
        {{0, 28, 1280, 1024}, 1, {0, 0, 1280, 28}},
        {{48, 0, 1280, 1024}, 0, {0, 0, 48, 1024}},
        {{0, 0, 1232, 1024}, 2, {1232, 0, 1280, 1024}},
        // Panels on two edges: the wider one is the taskbar.
        {{0, 24, 1280, 976}, 3, {0, 976, 1280, 1024}},
        // No panel at all.
        {{0, 0, 1280, 1024}, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const TaskbarPlace place = TaskbarFromWorkArea(screen, c.work);
        EXPECT_EQ(place.edge, c.edge) << c.work.top << "," << c.work.bottom;
        EXPECT_TRUE(Same(place.rect, c.taskbar)) << c.work.top << "," << c.work.bottom;
    }
    // A second monitor to the right keeps its own coordinates.
    const TaskbarPlace right = TaskbarFromWorkArea(RECT{1280, 0, 2560, 1024}, RECT{1280, 0, 2560, 990});
    EXPECT_TRUE(Same(right.rect, RECT{1280, 990, 2560, 1024}));
}

TEST(FrameHints, DialogsAreTypedSoAndOfferOnlyTheButtonsTheirStylesAsk)
{
    constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    struct Case {
        const char* what;
        DWORD style;
        bool owned;
        FrameHints hints; // dialog, minimize, maximize, resize, close
    } cases[] = {
        {"main frame", WS_OVERLAPPEDWINDOW, false, {false, true, true, true, true}},
        {"modal dialog", kDialog, true, {true, false, false, false, true}},
        {"dialog without an owner", kDialog, false, {true, false, false, false, true}},
        {"sizing dialog", kDialog | WS_THICKFRAME | WS_MAXIMIZEBOX, true, {true, false, true, true, true}},
        // A window that can be minimised is one of the program's main
        // windows, owned or not (the photo viewer).
        {"owned window with a minimise box", WS_OVERLAPPEDWINDOW, true, {false, true, true, true, true}},
        {"viewer", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, false,
         {false, true, true, true, true}},
        {"caption without a system menu", WS_POPUP | WS_CAPTION, true, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const FrameHints h = FrameHintsOf(static_cast<LONG>(c.style), c.owned);
        EXPECT_EQ(h.dialog, c.hints.dialog) << c.what;
        EXPECT_EQ(h.minimize, c.hints.minimize) << c.what;
        EXPECT_EQ(h.maximize, c.hints.maximize) << c.what;
        EXPECT_EQ(h.resize, c.hints.resize) << c.what;
        EXPECT_EQ(h.close, c.hints.close) << c.what;
    }
}

TEST(MessageBoxButtons, ClosingNeverPicksTheCommittingAnswer)
{
    struct Case {
        UINT type;
        std::vector<int> answers;
        int enter;
        int close;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, IDNO},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDABORT},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        const MessageBoxButtons b = GetMessageBoxButtons(c.type);
        EXPECT_EQ(b.answers, c.answers) << c.type;
        EXPECT_EQ(b.defaultAnswer, c.enter) << c.type;
        EXPECT_EQ(b.closeAnswer, c.close) << c.type;
    }
}
