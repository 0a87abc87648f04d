/*
 * Tests the single-line edit control hosted in a ControlHost: messages are sent directly, keys and
 * text are injected through tavrin::win and pumped, and the parent's EN_ notifications are read
 * back from the host. Make creates each field with id 1001 and clears the recorded codes, so a
 * check sees only notices from what follows. Several tests use double-byte text to check that
 * carets, deletes, limits and pastes move by whole characters. Positions come from EM_POSFROMCHAR
 * and pixels from PixelAt for the drawing checks.
 */
#include "platform/controls/Edit.h"
#include "platform/win/Caret.h"
#include "platform/win/Clipboard.h"
#include "tests/platform/controls/ControlHost.h"
#include "tests/support/ClipboardText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace tavrin::test;

namespace {

// Every field made by Make is visible, bordered, a tab stop and scrolls sideways; the one test
// without ES_AUTOHSCROLL creates its field itself.
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

class EditTest : public ::testing::Test {
protected:
    ControlHost m_host;

    // The default rectangle is 200 by 24; tests needing several fields pass rectangles stacked
    // lower.
    HWND Make(DWORD extra = 0, const char* text = "", RECT rect = {20, 20, 220, 44})
    {
        HWND edit = m_host.Create(WC_EDIT, text, kEdit | extra, rect, 1001);
        m_host.Clear();
        return edit;
    }
    static std::string Text(HWND edit)
    {
        // 256 bytes, so any text past 255 bytes comes back cut.
        char buffer[256] = {};
        GetWindowTextA(edit, buffer, sizeof(buffer));
        return buffer;
    }
    static std::pair<int, int> Sel(HWND edit)
    {
        DWORD start = 0, end = 0;
        // EM_GETSEL writes the start and end through the two pointers.
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    // Modifiers go down before the key and up after it in reverse order, then the queue is pumped
    // so the key has been handled on return.
    static void Key(UINT key, bool shift = false, bool control = false)
    {
        if (shift)
            tavrin::win::InjectKey(VK_SHIFT, true);
        if (control)
            tavrin::win::InjectKey(VK_CONTROL, true);
        tavrin::win::InjectKey(key, true);
        tavrin::win::InjectKey(key, false);
        if (control)
            tavrin::win::InjectKey(VK_CONTROL, false);
        if (shift)
            tavrin::win::InjectKey(VK_SHIFT, false);
        PumpAll();
    }
    static void Type(const std::string& text)
    {
        tavrin::win::InjectText(text);
        PumpAll();
    }
};

} // namespace

TEST_F(EditTest, MessageTable)
{
    HWND e = Make(0, "hello");
    EXPECT_EQ(Text(e), "hello");
    EXPECT_EQ(SendMessageA(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    struct SelCase {
        int start, end, gotStart, gotEnd;
    } sels[] = {{1, 3, 1, 3}, {0, -1, 0, 5}, {4, 2, 2, 4}, {-1, 0, 2, 2}, {3, 99, 3, 5}};
    for (const SelCase& c : sels) {
        SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(Sel(e), std::make_pair(c.gotStart, c.gotEnd)) << c.start << "," << c.end;
    }
    // With null pointers EM_GETSEL returns both ends packed, start low and end high: 3 and 5 from
    // the last case.
    EXPECT_EQ(SendMessageA(e, EM_GETSEL, 0, 0), MAKELONG(3, 5));
    EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    // Replaces "lo" at 3..5 with "p!"; TRUE makes the change undoable.
    SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("p!"));
    EXPECT_EQ(Text(e), "help!");
    EXPECT_EQ(m_host.Codes(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageA(e, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(e), "hello");
    m_host.Clear();
    // Setting the text still notifies, but clears the modify flag and the undo.
    SetWindowTextA(e, "new");
    EXPECT_EQ(m_host.Codes(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
    EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
    SendMessageA(e, EM_SETMODIFY, TRUE, 0);
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));

    SendMessageA(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 3));
    EXPECT_EQ(SendMessageA(e, EM_GETMARGINS, 0, 0), MAKELONG(3, 3));
    // Only the right margin is set this time, so the left keeps 3.
    SendMessageA(e, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, 7));
    EXPECT_EQ(SendMessageA(e, EM_GETMARGINS, 0, 0), MAKELONG(3, 7));

    // The default limit, before any EM_LIMITTEXT.
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    SendMessageA(e, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 5);
    SendMessageA(e, EM_SETSEL, 3, 3);
    m_host.Clear();
    // With the limit 5 and "new" taking 3 bytes, one double-byte character makes 5; the second
    // won't fit and is dropped whole, and EN_MAXTEXT follows the change.
    SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\xD6\xD0\xD6\xD0"));
    EXPECT_EQ(Text(e), "new\xD6\xD0");
    EXPECT_EQ(m_host.Codes(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));

    // EM_GETLINE: the size in the buffer's first word, no terminator, never past it.
    char line[8];
    std::memset(line, 'x', sizeof(line));
    // A size of 4 ends inside the double-byte character at bytes 3 and 4.
    const WORD size = 4;
    std::memcpy(line, &size, sizeof(size));
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 3); // not half of 中
    EXPECT_EQ(std::string(line, 3), "new");
    // Byte 4 is still 'x': nothing was written past the count returned.
    EXPECT_EQ(line[4], 'x');

    // EM_SETREADONLY works through the window style, which reads back with ES_READONLY set.
    EXPECT_TRUE(SendMessageA(e, EM_SETREADONLY, TRUE, 0));
    EXPECT_NE(GetWindowLongA(e, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_EQ(SendMessageA(e, EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(EditTest, KeyboardSelectionAndGbkCaretMoves)
{
    HWND e = Make();
    SetFocus(e);
    m_host.Clear();
    Type("ab\xD6\xD0\x81\x5C" "c"); // ab中(81 5C)c, typed byte by byte as an IME commits it
    EXPECT_EQ(Text(e), "ab\xD6\xD0\x81\x5C" "c");
    // One EN_UPDATE/EN_CHANGE pair per character, never per byte.
    EXPECT_EQ(m_host.Codes().size(), 10u);
    // The caret starts at the end, byte 7; one Left passes c to 6.
    Key(VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(6, 6));
    Key(VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(4, 4)); // over the whole character, backslash trail too
    // Shift+Left extends from the anchor at 4 back over the first double-byte character to 2.
    Key(VK_LEFT, true);
    EXPECT_EQ(Sel(e), std::make_pair(2, 4));
    Key(VK_HOME, true);
    EXPECT_EQ(Sel(e), std::make_pair(0, 4));
    // Delete removes the selection 0..4, leaving the second double-byte character and c.
    Key(VK_DELETE);
    EXPECT_EQ(Text(e), "\x81\x5C" "c");
    Key(VK_END);
    Type("\x08\x08"); // two backspaces: c, then the whole double-byte character
    EXPECT_EQ(Text(e), "");
    // Typing x then Ctrl+Z takes the typing back, leaving the field empty again.
    Type("x");
    Type("\x1A"); // Ctrl+Z
    EXPECT_EQ(Text(e), "");
}

TEST_F(EditTest, ImeCharactersArriveWhole)
{
    HWND e = Make();
    SetFocus(e);
    // WM_IME_CHAR carries a whole double-byte character, lead byte in the high byte.
    SendMessageA(e, WM_IME_CHAR, 0xD6D0, 0);
    SendMessageA(e, WM_IME_CHAR, 'a', 0);
    EXPECT_EQ(Text(e), "\xD6\xD0" "a");
    // A lead byte left hanging when the focus goes is dropped, not glued to later text.
    SendMessageA(e, WM_CHAR, 0xD6, 0);
    // Focus goes to the host and back between the lone lead byte and the next character.
    SetFocus(m_host.Handle());
    SetFocus(e);
    SendMessageA(e, WM_CHAR, 'b', 0);
    EXPECT_EQ(Text(e), "\xD6\xD0" "ab");
}

TEST_F(EditTest, StylesRefuseWhatTheyMust)
{
    HWND number = Make(ES_NUMBER);
    SetFocus(number);
    // ES_NUMBER drops the letter and the double-byte character and keeps the digits in order.
    Type("1a2\xD6\xD0" "3");
    EXPECT_EQ(Text(number), "123");
    HWND readOnly = Make(ES_READONLY, "fixed", {20, 60, 220, 84});
    SetFocus(readOnly);
    Type("x");
    Key(VK_DELETE);
    EXPECT_EQ(Text(readOnly), "fixed");
    Key(VK_HOME, true); // selecting still works
    HWND upper = Make(ES_UPPERCASE, "", {20, 100, 220, 124});
    SetFocus(upper);
    Type("aB");
    EXPECT_EQ(Text(upper), "AB");
    // Without ES_AUTOHSCROLL the text must fit the field.
    HWND narrow = m_host.Create(WC_EDIT, "", WS_CHILD | WS_VISIBLE, {20, 140, 50, 160}, 5);
    SetFocus(narrow);
    m_host.Clear();
    Type("wwwwwwwwww");
    // Ten w's can't fit in 30 pixels; typing stops short and the last notice is EN_MAXTEXT.
    EXPECT_LT(Text(narrow).size(), 10u);
    EXPECT_EQ(m_host.Codes().back(), static_cast<UINT>(EN_MAXTEXT));
}

TEST_F(EditTest, PasswordShowsMaskCharacters)
{
    HWND plain = Make(0, "iiii");
    HWND masked = Make(ES_PASSWORD, "iiii", {20, 60, 220, 84});
    EXPECT_EQ(SendMessageA(masked, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(Text(masked), "iiii");
    // The masked field's text is wider than the narrow letters it stands for.
    const int plainEnd = LOWORD(SendMessageA(plain, EM_POSFROMCHAR, 4, 0));
    const int maskedEnd = LOWORD(SendMessageA(masked, EM_POSFROMCHAR, 4, 0));
    EXPECT_GT(maskedEnd, plainEnd);
    // A mask of 0 turns masking off: positions match the plain field's, and ES_PASSWORD leaves the
    // style.
    SendMessageA(masked, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(LOWORD(SendMessageA(masked, EM_POSFROMCHAR, 4, 0)), plainEnd);
    EXPECT_EQ(GetWindowLongA(masked, GWL_STYLE) & ES_PASSWORD, 0);
}

TEST_F(EditTest, MouseSelection)
{
    HWND e = Make(0, "abcdef");
    const int x2 = LOWORD(SendMessageA(e, EM_POSFROMCHAR, 2, 0));
    const int x5 = LOWORD(SendMessageA(e, EM_POSFROMCHAR, 5, 0));
    // y 8 lies on the line of the 24-high field; ScreenPoint converts client to screen for the
    // injected input.
    POINT from = ScreenPoint(e, x2, 8), to = ScreenPoint(e, x5, 8);
    tavrin::win::InjectMouseMove(from.x, from.y);
    tavrin::win::InjectMouseButton(tavrin::win::MouseButton::Left, true);
    tavrin::win::InjectMouseMove(to.x, to.y);
    tavrin::win::InjectMouseButton(tavrin::win::MouseButton::Left, false);
    PumpAll();
    EXPECT_EQ(GetFocus(), e);
    // A press at character 2's position dragged to 5's selects 2..5 and gives the field focus.
    EXPECT_EQ(Sel(e), std::make_pair(2, 5));
    // EM_CHARFROMPOS returns the character in its low word.
    EXPECT_EQ(LOWORD(SendMessageA(e, EM_CHARFROMPOS, 0, MAKELPARAM(x5, 5))), 5);
    // The selection is drawn in the highlight colour while focused.
    const int lineTop = HIWORD(SendMessageA(e, EM_POSFROMCHAR, 2, 0));
    // Halfway between characters 2 and 5, one pixel below the line's top.
    EXPECT_EQ(PixelAt(e, (x2 + x5) / 2, lineTop + 1), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(EditTest, CentredTextAndLongTextScrolls)
{
    HWND centred = Make(ES_CENTER, "ab");
    const int x0 = LOWORD(SendMessageA(centred, EM_POSFROMCHAR, 0, 0));
    const int x2 = LOWORD(SendMessageA(centred, EM_POSFROMCHAR, 2, 0));
    RECT rc;
    GetClientRect(centred, &rc);
    // The text's midpoint must lie within 2 pixels of the client's middle.
    EXPECT_NEAR((x0 + x2) / 2, rc.right / 2, 2);
    // A 60 pixel field, which 40 m's overflow.
    HWND e = Make(0, "", {20, 60, 80, 84});
    SetFocus(e);
    Type(std::string(40, 'm'));
    // The caret end shows: the last character lies inside the field.
    const int last = static_cast<short>(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 40, 0)));
    GetClientRect(e, &rc);
    EXPECT_LE(last, rc.right);
    EXPECT_GT(last, 0);
    // The first character has scrolled off to the left.
    EXPECT_LT(static_cast<short>(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 0, 0))), 0);
    Key(VK_HOME);
    // After Home the first character is back, at x 1.
    EXPECT_EQ(static_cast<short>(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 0, 0))), 1);
}

TEST_F(EditTest, ClipboardCutCopyPaste)
{
    HWND e = Make(0, "copy me");
    SetFocus(e);
    SendMessageA(e, EM_SETSEL, 0, 4);
    // Control characters injected as text act as the shortcuts.
    Type("\x03"); // Ctrl+C
    EXPECT_EQ(ClipboardText(), "copy");
    Key(VK_END);
    Type("\x16"); // Ctrl+V
    EXPECT_EQ(Text(e), "copy mecopy");
    SendMessageA(e, EM_SETSEL, 0, 5);
    Type("\x18"); // Ctrl+X
    EXPECT_EQ(Text(e), "mecopy");
    EXPECT_EQ(ClipboardText(), "copy ");
    SendMessageA(e, EM_SETSEL, 0, 2);
    // WM_CLEAR deletes the selected "me".
    SendMessageA(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(e), "copy");
    // Only the first line goes into a single-line field.
    PutOnClipboard("one\r\ntwo");
    // The whole text is selected, so the paste replaces it.
    SendMessageA(e, EM_SETSEL, 0, -1);
    SendMessageA(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "one");
    // Ctrl+A selects the whole text, so a cut takes it all.
    Key(VK_HOME);
    // Ctrl+A, then Ctrl+X.
    Type("\x01");
    Type("\x18");
    EXPECT_EQ(Text(e), "");
    EXPECT_EQ(ClipboardText(), "one");
}

TEST_F(EditTest, PastesKeepTheFieldsRules)
{
    // A password never leaves its field.
    HWND masked = Make(ES_PASSWORD, "secret");
    // The clipboard is seeded so that a copy or cut from the masked field would show; both are
    // refused and the text stays.
    PutOnClipboard("before");
    SendMessageA(masked, EM_SETSEL, 0, -1);
    SendMessageA(masked, WM_COPY, 0, 0);
    SendMessageA(masked, WM_CUT, 0, 0);
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_EQ(Text(masked), "secret");
    // Digits only: a paste with anything else is refused whole.
    HWND number = Make(ES_NUMBER, "1", {20, 60, 220, 84});
    PutOnClipboard("2a3");
    // "2a3" holds a letter, so nothing of it is pasted.
    SendMessageA(number, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(number), "1");
    PutOnClipboard("23");
    // The caret goes after "1", so "23" follows it.
    SendMessageA(number, EM_SETSEL, 1, 1);
    SendMessageA(number, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(number), "123");
    // The limit cuts a paste between characters and says so.
    HWND limited = Make(0, "", {20, 100, 220, 124});
    SendMessageA(limited, EM_LIMITTEXT, 4, 0);
    // With a limit of 4, a and one double-byte character make 3 bytes; the second would make 5, so
    // it is dropped whole.
    PutOnClipboard("a\xD6\xD0\xD6\xD0");
    m_host.Clear();
    SendMessageA(limited, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(limited), "a\xD6\xD0");
    EXPECT_EQ(m_host.Codes(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
    // Read-only fields take nothing.
    HWND fixed = Make(ES_READONLY, "fixed", {20, 140, 220, 164});
    SendMessageA(fixed, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(fixed), "fixed");
}

TEST_F(EditTest, TheCaretFollowsTheInsertionPoint)
{
    HWND e = Make(0, "abcdef");
    SetFocus(e);
    SendMessageA(e, EM_SETSEL, 3, 3);
    POINT caret{};
    // The caret's x must equal the signed x of the insertion point, and follow it to 6 after End.
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, static_cast<short>(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 3, 0))));
    Key(VK_END);
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, static_cast<short>(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 6, 0))));
}

// A single-line field taller than its text shows the text centred between
// its borders, not against the top one; the caret stands on the same line.
TEST_F(EditTest, TheTextLineIsCentredInATallField)
{
    // 28 pixels high, taller than one line of text.
    HWND e = Make(0, "Hg", {20, 20, 220, 48});
    UpdateWindow(e);
    PumpAll();
    RECT client;
    GetClientRect(e, &client);
    int top = -1, bottom = -1;
    // Scans the first 40 columns for window-text ink, keeping the first and last rows that have
    // any.
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < 40; ++x)
            if (PixelAt(e, x, y) == GetSysColor(COLOR_WINDOWTEXT)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "no ink";
    // above counts blank rows over the ink and below the blank rows under it.
    const int above = top, below = client.bottom - 1 - bottom;
    EXPECT_LE(std::abs(above - below), 3) << "ink rows " << top << ".." << bottom << " of " << client.bottom;
    // At least 5 blank rows above rules out text set against the top border.
    EXPECT_GE(above, 5);
    SetFocus(e);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    // The caret's top equals character 0's, and lies at most 4 pixels above the first ink row.
    EXPECT_EQ(caret.y, static_cast<short>(HIWORD(SendMessageA(e, EM_POSFROMCHAR, 0, 0))));
    EXPECT_LE(caret.y, top);
    EXPECT_GE(caret.y, top - 4);
}
