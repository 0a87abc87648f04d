/*
 * Drives the dialog manager through in-memory templates made with TemplateBuilder and checks the
 * results: font and dialog-unit layout, initial focus, controls that cannot be made and the
 * control factory, keyboard navigation, the item helpers, the modal loop, and templates loaded
 * from a resource module. Proc is a plain DLGPROC and can reach its state only through the global
 * g_seen, so each test points g_seen at its own Seen before creating a dialog that uses Proc. Proc
 * records the focus proposed in WM_INITDIALOG and the id of each WM_COMMAND it gets. Keys are
 * injected first and then drained with PumpDialog, so IsDialogMessageA handles them as a dialog's
 * own loop would.
 */
#include "WindowLog.h"

#include "tests/support/TestControls.h"

#include <gtest/gtest.h>

using tavrin::test::ControlEvents;
using tavrin::test::Pump;
using tavrin::test::TemplateBuilder;
using tavrin::test::WindowLog;
using tavrin::win::InjectKey;

namespace {

// Shared style of every dialog here: a captioned popup with a system menu and the modal frame,
// which the first test expects to see as WS_EX_DLGMODALFRAME on the created window.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The add-account dialog's layout: 222 x 121 units in 9-point 宋体.
TemplateBuilder AddAccount()
{
    // Positions and sizes are in dialog units, not pixels; the font named in the template decides
    // how they scale, as the first test works out.
    TemplateBuilder t("添加新帐号", kPopup | DS_CENTER, 0, 0, 222, 121, "宋体", 9);
    // Six controls in tab order, and the WM_SETFONT tally in the first test expects six. The
    // labels carry no WS_TABSTOP, so the first tab stop is edit 1001.
    t.Add("TestLabel", "用户名:", 1100, WS_VISIBLE, 7, 26, 30, 8)
        .Add("TestEdit", "", 1001, WS_VISIBLE | WS_TABSTOP, 39, 24, 72, 14)
        .Add("TestLabel", "密码:", 1101, WS_VISIBLE, 117, 26, 24, 8)
        .Add("TestEdit", "", 1002, WS_VISIBLE | WS_TABSTOP, 143, 24, 72, 14)
        .Add("TestButton", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 34, 100, 50, 14)
        .Add("TestButton", "取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 138, 100, 50, 14);
    return t;
}

// State shared between a test and Proc. commands collects the low word of each WM_COMMAND wParam.
// initFocus holds the control proposed for the focus. initAnswer is what Proc returns from
// WM_INITDIALOG: TRUE lets the dialog manager set the focus, FALSE leaves it to onInit. onInit
// runs inside WM_INITDIALOG when set.
struct Seen {
    std::vector<UINT> commands;
    HWND initFocus = nullptr;
    LRESULT initAnswer = TRUE;
    std::function<void(HWND)> onInit;
};
// Must point at a live Seen before any dialog using Proc is created, because Proc dereferences it
// without a null check.
Seen* g_seen = nullptr;

// Returns FALSE for every other message, so the default dialog processing handles those.
INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // In WM_INITDIALOG, wParam is the control that gets the focus if TRUE is returned.
        g_seen->initFocus = reinterpret_cast<HWND>(wParam);
        if (g_seen->onInit)
            g_seen->onInit(dialog);
        return g_seen->initAnswer;
    }
    if (message == WM_COMMAND) {
        g_seen->commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Returns a child's rectangle in the dialog's client coordinates. GetWindowRect gives screen
// coordinates, and MapWindowPoints treats the RECT as two POINTs and converts both corners, so the
// result compares directly with MapDialogRect output.
RECT ChildRect(HWND dialog, int id)
{
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Messages as the dialog's loop takes them.
void PumpDialog(HWND dialog)
{
    // Drains the queue without waiting and returns once it is empty. IsDialogMessageA gets the
    // first look at each message, and only what it refuses is translated and dispatched; that is
    // how Tab, arrows, Enter, Esc and Alt mnemonics reach the dialog's keyboard handling.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
}

// Presses all keys down in order and releases them in reverse, so a leading modifier stays held
// for the rest: {VK_SHIFT, VK_TAB} gives Shift down, Tab down, Tab up, Shift up. The keys are only
// queued, and the caller pumps afterwards.
void Press(std::initializer_list<UINT> keys)
{
    for (UINT key : keys)
        InjectKey(key, true);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        InjectKey(*it, false);
}

} // namespace

TEST(Dialog, TemplateInDialogUnitsIsLaidOutWithItsFont)
{
    // Called before any template naming the Test* classes is created.
    tavrin::test::RegisterTestControls();
    Seen seen;
    g_seen = &seen;
    auto t = AddAccount();
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font);
    LOGFONTA lf{};
    GetObjectA(font, sizeof lf, &lf);
    // 9 points * 96 / 72 = 12 pixels. The value is negative because it is a character height
    // rather than a cell height.
    EXPECT_EQ(lf.lfHeight, -12) << "9 points at 96 dots per inch";
    EXPECT_STREQ(lf.lfFaceName, "宋体");
    // Average character width and height of the dialog font. A horizontal unit is cx/4 pixels and
    // a vertical unit is cy/8.
    const tavrin::win::DialogUnits units = tavrin::win::DialogUnitsForFont(font);
    EXPECT_EQ(units.cx, 7);
    EXPECT_EQ(units.cy, 14);
    RECT client;
    GetClientRect(dialog, &client);
    // Pixel sizes round to the nearest pixel: (222 * 7 + 2) / 4 = 1556 / 4 = 389 wide, and (121 *
    // 14 + 4) / 8 = 1698 / 8 = 212 high.
    EXPECT_EQ(client.right, (222 * units.cx + 2) / 4);
    EXPECT_EQ(client.bottom, (121 * units.cy + 4) / 8);
    // The edit's template rectangle, converted by MapDialogRect with this dialog's units; the
    // child made from the template must land exactly there.
    RECT mapped{39, 24, 39 + 72, 24 + 14};
    ASSERT_TRUE(MapDialogRect(dialog, &mapped));
    RECT edit = ChildRect(dialog, 1001);
    EXPECT_EQ(edit.left, mapped.left);
    EXPECT_EQ(edit.top, mapped.top);
    EXPECT_EQ(edit.right, mapped.right);
    EXPECT_EQ(edit.bottom, mapped.bottom);
    // (138 * 7 + 2) / 4 = 968 / 4 = 242 pixels from the client's left edge.
    EXPECT_EQ(ChildRect(dialog, IDCANCEL).left, (138 * units.cx + 2) / 4);
    // Every control got the font; DS_CENTER put the dialog in the middle of the work area.
    int fonts = 0;
    // Counts WM_SETFONT messages that carry this dialog's font; there are six controls, so six are
    // expected.
    for (const auto& e : ControlEvents())
        fonts += e.message == WM_SETFONT && e.wParam == reinterpret_cast<WPARAM>(font);
    EXPECT_EQ(fonts, 6);
    RECT work, window;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dialog, &window);
    // The centres are compared within 1 pixel because each side is halved with integer division.
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    // BS_DEFPUSHBUTTON on the OK button makes it the default id, and DC_HASDEFID in the high word
    // marks that a default was found.
    EXPECT_EQ(HIWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), DC_HASDEFID);
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);
    DestroyWindow(dialog);

    // The shell font of the statistics dialog.
    TemplateBuilder stats("留言统计", kPopup, 0, 0, 186, 39, "MS Shell Dlg", 8);
    stats.Add("TestLabel", "静态", 1073, WS_VISIBLE, 7, 7, 172, 8);
    dialog = CreateDialogIndirectParamA(nullptr, stats.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    const auto shell = tavrin::win::DialogUnitsForFont(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    EXPECT_EQ(shell.cx, 7);
    EXPECT_EQ(shell.cy, 13);
    GetClientRect(dialog, &client);
    // The 8-point shell font measures 7 by 13, so the 186-unit width becomes (186 * 7 + 2) / 4 =
    // 1304 / 4 = 326 pixels.
    EXPECT_EQ(client.right, (186 * shell.cx + 2) / 4);
    DestroyWindow(dialog);
    // The system-wide base units come from the system font, so they are only required to be
    // positive.
    EXPECT_GT(LOWORD(GetDialogBaseUnits()), 0);
    EXPECT_GT(HIWORD(GetDialogBaseUnits()), 0);
}

TEST(Dialog, InitDialogPutsTheFocusOnTheFirstTabStopUnlessTheHandlerSaysNo)
{
    tavrin::test::RegisterTestControls();
    Seen seen;
    g_seen = &seen;
    TemplateBuilder t("焦点", kPopup | WS_VISIBLE, 10, 10, 200, 100);
    // Only the tab order matters here: label 10 has no WS_TABSTOP, edit 11 is a disabled tab stop,
    // and edits 12 and 13 follow.
    t.Add("TestLabel", "标签", 10, WS_VISIBLE, 5, 5, 40, 8)
        .Add("TestEdit", "", 11, WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 5, 20, 40, 14)
        .Add("TestEdit", "", 12, WS_VISIBLE | WS_TABSTOP, 5, 40, 40, 14)
        .Add("TestEdit", "", 13, WS_VISIBLE | WS_TABSTOP, 5, 60, 40, 14);
    // Cleared first so that the EM_SETSEL search below sees only this dialog's events.
    ControlEvents().clear();
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    // In template order, 12 is the first WS_TABSTOP control that is enabled.
    EXPECT_EQ(seen.initFocus, GetDlgItem(dialog, 12)) << "skips the label and the disabled edit";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 12));
    bool selected = false;
    for (const auto& e : ControlEvents())
        selected = selected || (e.hwnd == GetDlgItem(dialog, 12) && e.message == EM_SETSEL);
    EXPECT_TRUE(selected) << "an edit focused by the dialog has its text selected";
    DestroyWindow(dialog);

    // A handler that disables the first tab stop: the focus goes to the next
    // one, never to a control that takes no keys.
    seen.onInit = [](HWND d) { EnableWindow(GetDlgItem(d, 12), FALSE); };
    // onInit runs while WM_INITDIALOG is handled, before the focus is applied, so 12 is already
    // disabled when the dialog picks a control.
    dialog = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 13));
    DestroyWindow(dialog);

    // Returning FALSE from WM_INITDIALOG stops the dialog manager from setting the focus, so the
    // SetFocus done in onInit stands. Each dialog is built fresh from the template, so 12 is
    // enabled again here.
    seen.initAnswer = FALSE;
    seen.onInit = [](HWND d) { SetFocus(GetDlgItem(d, 13)); };
    dialog = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 13));
    DestroyWindow(dialog);
}

TEST(Dialog, AControlThatCannotBeMadeFailsTheDialog)
{
    Seen seen;
    g_seen = &seen;
    // Counted beforehand to show that the failed creations below leave no top-level window behind.
    const size_t before = tavrin::win::Window::TopLevelWindows().size();
    TemplateBuilder t("坏", kPopup, 0, 0, 100, 50);
    t.Add("NoSuchClass", "", 5, WS_VISIBLE, 1, 1, 10, 10);
    // One control that cannot be made fails the whole dialog: the modeless call returns null and
    // the modal call returns -1.
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, Proc, 0), nullptr);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.Get(), nullptr, Proc, 0), -1);
    EXPECT_EQ(tavrin::win::Window::TopLevelWindows().size(), before);
    // With DS_NOFAILCREATE the dialog is kept, even though the same control still cannot be made.
    TemplateBuilder tolerant("宽容", kPopup | DS_NOFAILCREATE, 0, 0, 100, 50);
    tolerant.Add("NoSuchClass", "", 5, WS_VISIBLE, 1, 1, 10, 10);
    HWND dialog = CreateDialogIndirectParamA(nullptr, tolerant.Get(), nullptr, Proc, 0);
    EXPECT_TRUE(dialog);
    DestroyWindow(dialog);

    // A class id outside the predefined six is the framework's to make.
    tavrin::test::RegisterTestControls();
    std::vector<WORD> asked;
    // This factory records the numeric class id and makes a TestLabel from the request's text,
    // styles and rectangle. It turns left/top/right/bottom into the width and height that
    // CreateWindowExA takes, and passes the id through HMENU as child windows take it.
    tavrin::win::SetDialogControlFactory([&](const tavrin::win::DialogControlRequest& r) -> HWND {
        asked.push_back(r.classId);
        return CreateWindowExA(r.exStyle, "TestLabel", r.text, r.style, r.rect.left, r.rect.top,
                               r.rect.right - r.rect.left, r.rect.bottom - r.rect.top, r.dialog,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(r.id)), r.instance, nullptr);
    });
    TemplateBuilder custom("类号", kPopup, 0, 0, 100, 50);
    // AddById writes a numeric class id in place of a class name.
    custom.AddById(0x4321, "自定义", 9, WS_VISIBLE, 1, 1, 10, 10);
    dialog = CreateDialogIndirectParamA(nullptr, custom.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    // Exactly one request is expected, for the one custom control.
    EXPECT_EQ(asked, std::vector<WORD>{0x4321});
    EXPECT_TRUE(GetDlgItem(dialog, 9));
    DestroyWindow(dialog);
    // Cleared so that later dialogs are made without this factory.
    tavrin::win::SetDialogControlFactory(nullptr);
}

TEST(Dialog, KeyboardMovesTheFocusAndPressesButtons)
{
    tavrin::test::RegisterTestControls();
    Seen seen;
    g_seen = &seen;
    TemplateBuilder t("键盘", kPopup | WS_VISIBLE, 10, 10, 220, 120);
    // Controls in order: label 100 with mnemonic N, then edits 101 and 102; radios 103 to 105 with
    // the group's tab stop on 103; check box 106 starting its own group; then OK (the default),
    // Cancel, and Apply 110 with mnemonic Y.
    t.Add("TestLabel", "名字(&N):", 100, WS_VISIBLE, 5, 5, 40, 8)
        .Add("TestEdit", "", 101, WS_VISIBLE | WS_TABSTOP, 50, 5, 60, 14)
        .Add("TestEdit", "", 102, WS_VISIBLE | WS_TABSTOP, 50, 22, 60, 30)
        .Add("TestRadio", "甲(&A)", 103, WS_VISIBLE | WS_TABSTOP | WS_GROUP, 5, 60, 40, 10)
        .Add("TestRadio", "乙(&B)", 104, WS_VISIBLE, 5, 72, 40, 10)
        .Add("TestRadio", "丙(&C)", 105, WS_VISIBLE, 5, 84, 40, 10)
        .Add("TestCheck", "选项(&O)", 106, WS_VISIBLE | WS_TABSTOP | WS_GROUP, 60, 60, 50, 10)
        .Add("TestButton", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 120, 100, 40, 14)
        .Add("TestButton", "取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 170, 100, 40, 14)
        .Add("TestButton", "应用(&Y)", 110, WS_VISIBLE | WS_TABSTOP, 170, 80, 40, 14);
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    // Brought to the foreground so that the injected keys reach it. The initial focus is 101, the
    // first tab stop.
    SetForegroundWindow(dialog);
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, 101));
    // One step of keyboard input: a list of chords, each pressed as Press does and then pumped,
    // followed by the id expected to hold the focus and the WM_COMMAND ids expected.
    struct Row {
        const char* name;
        std::vector<std::vector<UINT>> keys;
        int focus;               // id focused afterwards
        std::vector<UINT> commands;
    };
    // Rows run in order and each starts where the previous one left the focus. From 101: Tab gives
    // 102, Shift+Tab 101, Tab Tab 103, Down Down 105, Down wraps to 103, Up wraps to 105, Tab 106.
    // Enter and Esc leave the focus alone. Alt+N goes to 101, the control after the label. Alt+O
    // and Alt+Y send commands but keep 106. Tab Tab then passes OK and lands on Cancel, whose
    // Enter sends IDCANCEL.
    const Row rows[] = {
        {"Tab", {{VK_TAB}}, 102, {}},
        {"Shift+Tab back", {{VK_SHIFT, VK_TAB}}, 101, {}},
        {"Tab into the group lands on its tab stop", {{VK_TAB}, {VK_TAB}}, 103, {}},
        {"arrows move in the group and wrap", {{VK_DOWN}, {VK_DOWN}}, 105, {}},
        {"wrapping to the group's start", {{VK_DOWN}}, 103, {}},
        {"up wraps to the end", {{VK_UP}}, 105, {}},
        {"Tab leaves the group", {{VK_TAB}}, 106, {}},
        {"Enter presses the default button", {{VK_RETURN}}, 106, {IDOK}},
        {"Esc cancels", {{VK_ESCAPE}}, 106, {IDCANCEL}},
        {"Alt+mnemonic of a label focuses what follows", {{VK_MENU, 'N'}}, 101, {}},
        {"Alt+mnemonic of a check box clicks it", {{VK_MENU, 'O'}}, 106, {106}},
        {"Alt+mnemonic of a push button presses it", {{VK_MENU, 'Y'}}, 106, {110}},
        {"a focused push button takes Enter", {{VK_TAB}, {VK_TAB}, {VK_RETURN}}, IDCANCEL, {IDCANCEL}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so a row's expected commands are only its own.
        seen.commands.clear();
        for (const auto& chord : row.keys) {
            for (UINT key : chord)
                InjectKey(key, true);
            for (auto it = chord.rbegin(); it != chord.rend(); ++it)
                InjectKey(*it, false);
            // Pumped after every chord, so each chord is handled before the next one is injected.
            PumpDialog(dialog);
        }
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), row.focus);
        EXPECT_EQ(seen.commands, row.commands);
    }
    // The focused Cancel looked like the default meanwhile; away from it, OK does again.
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);
    // With lParam TRUE, WM_NEXTDLGCTL treats wParam as the handle to focus; moving to edit 101
    // hands the default look back to OK.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 101)), TRUE);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & BS_DEFPUSHBUTTON);

    // Another default button: the style moves and Enter goes to it.
    SendMessageA(dialog, DM_SETDEFID, 110, 0);
    // DM_SETDEFID changes both the id that DM_GETDEFID reports and which button carries
    // BS_DEFPUSHBUTTON. The focus is still on edit 101, so Enter goes to the new default.
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), 110);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, 110), GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);
    seen.commands.clear();
    Press({VK_RETURN});
    PumpDialog(dialog);
    EXPECT_EQ(seen.commands, std::vector<UINT>{110});
    DestroyWindow(dialog);

    // Without any default button Enter means IDOK; a multi-line edit keeps
    // Enter and Tab for itself.
    TemplateBuilder bare("无默认", kPopup | WS_VISIBLE, 10, 10, 100, 50);
    // Neither control is a push button, so the dialog has no default id. Edit 2 differs from edit
    // 1 only by the added style bit 4, and it is the edit expected below to keep Enter and Tab.
    bare.Add("TestEdit", "", 1, WS_VISIBLE | WS_TABSTOP, 5, 5, 60, 14)
        .Add("TestEdit", "", 2, WS_VISIBLE | WS_TABSTOP | 4, 5, 22, 60, 20);
    dialog = CreateDialogIndirectParamA(nullptr, bare.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    SetForegroundWindow(dialog);
    seen.commands.clear();
    // The focus is on edit 1 and there is no default button, yet Enter still produces IDOK.
    Press({VK_RETURN});
    PumpDialog(dialog);
    EXPECT_EQ(seen.commands, std::vector<UINT>{IDOK});
    SetFocus(GetDlgItem(dialog, 2));
    seen.commands.clear();
    // Cleared so that the WM_CHAR scan sees only the two keys pressed next.
    ControlEvents().clear();
    Press({VK_RETURN});
    // Both presses are queued before a single pump, so the edit receives them in order.
    Press({VK_TAB});
    PumpDialog(dialog);
    EXPECT_TRUE(seen.commands.empty());
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 2));
    std::string typed;
    for (const auto& e : ControlEvents())
        if (e.message == WM_CHAR)
            typed += static_cast<char>(e.wParam);
    // Enter and Tab reached edit 2 as the characters \r and \t, with no command sent and the focus
    // kept.
    EXPECT_EQ(typed, "\r\t");
    DestroyWindow(dialog);
}

TEST(Dialog, ItemHelpers)
{
    tavrin::test::RegisterTestControls();
    Seen seen;
    g_seen = &seen;
    // There is no WS_VISIBLE, so the helpers are exercised on a hidden dialog.
    TemplateBuilder t("帮手", kPopup, 10, 10, 100, 80);
    // Radios 2 to 4 form one group, which check box 5 ends with its own WS_GROUP; 5 is a group of
    // one.
    t.Add("TestEdit", "", 1, WS_VISIBLE, 5, 5, 60, 14)
        .Add("TestRadio", "", 2, WS_VISIBLE | WS_GROUP, 5, 20, 40, 10)
        .Add("TestRadio", "", 3, WS_VISIBLE, 5, 32, 40, 10)
        .Add("TestRadio", "", 4, WS_VISIBLE, 5, 44, 40, 10)
        .Add("TestCheck", "", 5, WS_VISIBLE | WS_GROUP, 5, 56, 40, 10);
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, Proc, 0);
    ASSERT_TRUE(dialog);
    // Text put into edit 1, whether it is read as signed, and the flag and value GetDlgItemInt
    // must give back; the value is 0 on every failure.
    struct IntCase {
        const char* text;
        BOOL isSigned;
        bool ok;
        UINT value;
    };
    // Covers spaces around a signed number, a minus in unsigned mode, trailing junk, the largest
    // unsigned value and one past it, one past the largest signed value, and empty text.
    const IntCase cases[] = {{"42", FALSE, true, 42},        {" -17 ", TRUE, true, static_cast<UINT>(-17)},
                             {"-17", FALSE, false, 0},       {"12ab", TRUE, false, 0},
                             {"4294967295", FALSE, true, 4294967295u}, {"4294967296", FALSE, false, 0},
                             {"2147483648", TRUE, false, 0}, {"", FALSE, false, 0}};
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        SetDlgItemTextA(dialog, 1, c.text);
        // Starts as the opposite of the expected flag, so the check fails unless GetDlgItemInt
        // writes it.
        BOOL ok = !c.ok;
        EXPECT_EQ(GetDlgItemInt(dialog, 1, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok != FALSE, c.ok);
    }
    // With TRUE the UINT is formatted as signed, so 0xFFFFFFFB comes out as -5.
    SetDlgItemInt(dialog, 1, static_cast<UINT>(-5), TRUE);
    char text[16];
    GetDlgItemTextA(dialog, 1, text, sizeof text);
    EXPECT_STREQ(text, "-5");
    // Checks 3 and clears the rest of the range 2 to 4.
    CheckRadioButton(dialog, 2, 4, 3);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 2), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 3), static_cast<UINT>(BST_CHECKED));
    CheckDlgButton(dialog, 5, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 5), static_cast<UINT>(BST_CHECKED));
    // FALSE asks for the next item: after 4, the group's last item, it wraps to 2. TRUE from 2
    // wraps back to 4.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 4), FALSE), GetDlgItem(dialog, 2));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 2), TRUE), GetDlgItem(dialog, 4));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 5), FALSE), GetDlgItem(dialog, 5)) << "a group of one";
    DestroyWindow(dialog);
}

TEST(Dialog, ModalRunDisablesTheOwnerAndGivesItBackBeforeTheDialogGoes)
{
    tavrin::test::RegisterTestControls();
    // Both calls reset message box state kept across tests, so the one queued answer and the one
    // logged box below belong to this run.
    tavrin::win::ClearMessageBoxAnswers();
    tavrin::win::TakeMessageBoxLog();
    WindowLog log;
    HWND owner = log.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 500, 400});
    SetForegroundWindow(owner);
    // What the dialog procedure saw at each stage, read after the run has ended.
    struct Run {
        HWND owner;
        bool ownerDisabled = false;
        int boxAnswer = 0;
        bool enabledAtDestroy = false;
        bool ownerActiveAtDestroy = false;
    };
    // Static so that the captureless lambda below, which must convert to a DLGPROC, can reach it.
    static Run* run;
    Run r{owner};
    run = &r;
    // The dialog starts its work once its loop is idle.
    log.m_handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        // Acts only while the log holds a single WM_ENTERIDLE, so later idles post nothing. The
        // message's lParam is the dialog, which gets WM_USER + 5 in its queue.
        if (hwnd == owner && message == WM_ENTERIDLE && log.Of(WM_ENTERIDLE).size() == 1)
            PostMessageA(reinterpret_cast<HWND>(lParam), WM_USER + 5, 0, 0);
        // Returning false leaves every message to the default handling.
        return false;
    };
    TemplateBuilder t("模态", kPopup | WS_VISIBLE, 10, 10, 120, 60, "宋体", 9);
    t.Add("TestButton", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 40, 40, 14);
    DLGPROC proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_USER + 5:
            // The owner must be disabled while the modal loop runs.
            run->ownerDisabled = !IsWindowEnabled(run->owner);
            // Queued before MessageBoxA so that the nested box returns IDNO without waiting for
            // input.
            tavrin::win::QueueMessageBoxAnswer(IDNO);
            run->boxAnswer = MessageBoxA(dialog, "要保存吗?", "提示", MB_YESNO); // nested inside the modal loop
            // Posted so that the modal loop picks it up after this handler returns; the WM_COMMAND
            // case then ends the run with 77.
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return TRUE;
        case WM_COMMAND:
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 77 : 0);
            return TRUE;
        case WM_DESTROY:
            // By WM_DESTROY the run must already have given the owner back its enabled state and
            // the activation.
            run->enabledAtDestroy = IsWindowEnabled(run->owner) != FALSE;
            run->ownerActiveAtDestroy = GetActiveWindow() == run->owner;
            return TRUE;
        default:
            return FALSE;
        }
    };
    // Blocks in the modal loop until EndDialog; owner is the window that gets disabled meanwhile.
    const INT_PTR result = DialogBoxIndirectParamA(nullptr, t.Get(), owner, proc, 0);
    EXPECT_EQ(result, 77);
    EXPECT_TRUE(r.ownerDisabled);
    EXPECT_EQ(r.boxAnswer, IDNO);
    EXPECT_TRUE(r.enabledAtDestroy);
    EXPECT_TRUE(r.ownerActiveAtDestroy);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    const auto boxes = tavrin::win::TakeMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "提示");
    auto idle = log.Of(WM_ENTERIDLE);
    ASSERT_FALSE(idle.empty()) << "the owner hears when the dialog's loop waits";
    // MSGF_DIALOGBOX in wParam says that the idle came from a dialog's loop.
    EXPECT_EQ(idle[0].wParam, static_cast<WPARAM>(MSGF_DIALOGBOX));

    // A quit ends the run and is posted again for the outer loop.
    DLGPROC quitting = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
        // Posts WM_QUIT during WM_INITDIALOG and returns TRUE only for that message.
        if (message == WM_INITDIALOG)
            PostQuitMessage(3);
        return message == WM_INITDIALOG;
    };
    // The return value is not checked. The point is that the loop ends, the owner is enabled
    // again, and WM_QUIT with exit code 3 is back in the queue.
    DialogBoxIndirectParamA(nullptr, t.Get(), owner, quitting, 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(owner);
}

TEST(Dialog, ByIdFromTheModulesResources)
{
    tavrin::test::RegisterTestControls();
    Seen seen;
    g_seen = &seen;
    TemplateBuilder t("资源里的", kPopup, 10, 10, 120, 60, "宋体", 9);
    t.Add("TestButton", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 40, 40, 14);
    LPCDLGTEMPLATE bytes = t.Get();
    // Round-trips the builder's bytes through ReadDialogTemplate and WriteDialogTemplate, giving a
    // standalone byte vector for the resource entry.
    const std::vector<BYTE> data = tavrin::win::WriteDialogTemplate([&] {
        tavrin::win::DialogDescription d;
        tavrin::win::ReadDialogTemplate(bytes, 0, &d);
        return d;
    }());
    // A single entry with id 175 that points at those bytes.
    const tavrin::win::ResourceEntry entries[] = {{5, nullptr, 175, nullptr, data.data(), static_cast<DWORD>(data.size())}};
    HMODULE module = tavrin::win::CreateResourceModule(tavrin::win::ResourceTable{entries, 1});
    ASSERT_TRUE(module);
    // proc reaches onInit through g_seen; the posted IDOK ends the modal run from inside its loop.
    seen.onInit = [](HWND d) { PostMessageA(d, WM_COMMAND, IDOK, 0); };
    DLGPROC proc = [](HWND d, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG)
            g_seen->onInit(d);
        if (message == WM_COMMAND)
            EndDialog(d, LOWORD(wParam) + 100);
        return message == WM_INITDIALOG || message == WM_COMMAND;
    };
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(175), nullptr, proc, 0), 101);
    // There is no resource 176, so the modal call returns -1 and sets
    // ERROR_RESOURCE_NAME_NOT_FOUND.
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(176), nullptr, proc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // "#175" names the same numeric id as a string. Proc's onInit still posts IDOK, but the dialog
    // is destroyed without being pumped.
    HWND modeless = CreateDialogParamA(module, "#175", nullptr, Proc, 0);
    EXPECT_TRUE(modeless);
    DestroyWindow(modeless);
    tavrin::win::DestroyResourceModule(module);
}
