// "EDIT": one line of GBK text (EditText) drawn scrolled so that the caret
// shows. Characters typed byte by byte (a lead byte, then its trail byte)
// go in as one character; WM_IME_CHAR brings both at once.
#include "platform/controls/Edit.h"

#include "platform/controls/Control.h"
#include "platform/controls/EditText.h"

#include "platform/win/Caret.h"
#include "platform/win/Clipboard.h"

#include "platform/base/String.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrin::controls {

namespace {

// Margin in pixels used for both sides at creation and whenever EM_SETMARGINS passes
// EC_USEFONTINFO.
constexpr int kDefaultMargin = 1;

// Keeps one EditText and answers every message in Handle. Edits made by the user go through
// UserReplace, which can refuse them and then calls Changed. Changed scrolls the caret into view,
// repaints and sends the notifications.
class Edit : public Control {
public:
    using Control::Control;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Reads the window style on every call, so the style bit that EM_SETREADONLY writes takes
    // effect at once.
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    // Password mode means a nonzero m_passwordChar; ES_PASSWORD at WM_NCCREATE sets it to '*'.
    bool Password() const { return m_passwordChar != 0; }
    // What is drawn: the text, or one password character per character.
    std::string Shown() const;
    // Byte offset in Shown() of a byte position of the text.
    int ShownPos(int pos) const { return Password() ? m_text.CharOfPos(pos) : pos; }
    // In password mode each shown byte stands for one character, so PosOfChar turns that count
    // back into a byte position. Otherwise the offset goes through m_text.Snap.
    int TextPos(int shown) const { return Password() ? m_text.PosOfChar(shown) : m_text.Snap(shown); }
    // The client rectangle less the two margins. The right edge never goes left of the left edge,
    // so the width is never negative. With a client rectangle 0..100 and margins 1 and 1, the area
    // is 1..99.
    RECT Area() const;
    // Client y of the text line: centred in the area, one pixel in at least.
    int TextTop() const;
    // Pixel width of the first bytes of s in the control's font; 0 when bytes is zero or negative.
    int Width(const std::string& s, int bytes) const;
    // Client x of a byte position, and the nearest position to a client x.
    int XOf(int pos) const;
    // Tries every character boundary from 0 to Length() and measures the text for each one, so the
    // work grows with the text length.
    int PosAt(int x) const;
    // Extra left indent in pixels for ES_CENTER or ES_RIGHT, taken from the unused width of the
    // area.
    int AlignOffset() const;

    // A change by the user or the program: the notifications follow.
    void Changed();
    bool UserReplace(std::string_view text, bool typed);
    void Char(UINT ch);
    void InsertCharacter(const std::string& character);
    void KeyDown(UINT key);
    void MoveCaret(int pos, bool extend);
    void ScrollCaret();
    void UpdateCaret();
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    void Paint(HDC hdc) override;

    // Holds the text, the selection, the caret and the undo state.
    EditText m_text;
    int m_scroll = 0; // pixels of the text scrolled out at the left
    int m_left = kDefaultMargin;
    int m_right = kDefaultMargin;
    char m_passwordChar = 0;
    // Lead byte of a double-byte character that is waiting for its trail byte; -1 when none is
    // waiting.
    int m_pendingLead = -1;
    bool m_focused = false;
    bool m_dragging = false;
    // Set at WM_CREATE; until then Changed scrolls and repaints but sends no EN_UPDATE or
    // EN_CHANGE.
    bool m_created = false;
};

// Routes each window message to the helpers. Text changes end in Changed, so scrolling, repainting
// and notifications always follow in the same order.
LRESULT Edit::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // A name given as a resource ordinal is not text, so it is skipped.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            m_text.SetText(cs->lpszName);
        if (cs->style & ES_PASSWORD)
            m_passwordChar = '*';
        // The default procedure still runs, so window creation goes on.
        return DefWindowProcA(m_hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
        m_created = true;
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog manager to pass characters and arrow keys to this control instead of
        // using them for navigation.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SIZE:
        ScrollCaret();
        return 0;
    case WM_SETFONT:
        // The base class stores the new font first, so that ScrollCaret and LineHeight(Font())
        // below measure with it. A focused control also gets a new caret of the new height.
        Control::Handle(message, wParam, lParam);
        ScrollCaret();
        if (m_focused) {
            CreateCaret(m_hwnd, nullptr, 1, LineHeight(Font()));
            ShowCaret(m_hwnd);
            UpdateCaret();
        }
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        // The caret is one pixel wide and one line tall. It must exist before UpdateCaret can
        // place it.
        CreateCaret(m_hwnd, nullptr, 1, LineHeight(Font()));
        UpdateCaret();
        ShowCaret(m_hwnd);
        Redraw();
        Command(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        // Drops a half-typed lead byte, so that it is not paired with a character typed after
        // focus returns.
        m_pendingLead = -1;
        DestroyCaret();
        Redraw();
        Command(EN_KILLFOCUS);
        return 0;
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCSTR>(lParam);
        m_text.SetText(text ? text : "");
        // Scrolling starts again from the left; Changed then moves it as far as the caret needs.
        m_scroll = 0;
        Changed();
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyTextOut(m_text.Text(), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return m_text.Length();
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        const int pos = PosAt(GET_X_LPARAM(lParam));
        if (message == WM_LBUTTONDBLCLK) {
            // A double click selects the run of non-space bytes around the click. For "ab cd" and
            // a click at 4, start steps back to 3 because byte 2 is a space, and end steps on to
            // 5, the length. The selection is "cd".
            int start = pos;
            while (start > 0 && m_text.Text()[static_cast<size_t>(m_text.Prev(start))] != ' ')
                start = m_text.Prev(start);
            int end = pos;
            while (end < m_text.Length() && m_text.Text()[static_cast<size_t>(end)] != ' ')
                end = m_text.Next(end);
            m_text.Select(start, end);
        } else {
            // With Shift the selection stretches from its anchor; without Shift it collapses at
            // the click.
            MoveCaret(pos, (wParam & MK_SHIFT) != 0);
            m_dragging = true;
            // Capture keeps the drag going while the mouse is outside the window.
            SetCapture(m_hwnd);
        }
        UpdateCaret();
        Redraw();
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_dragging) {
            MoveCaret(PosAt(GET_X_LPARAM(lParam)), true);
            ScrollCaret();
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging) {
            m_dragging = false;
            if (GetCapture() == m_hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture went to another window, so the drag ends without calling ReleaseCapture.
        m_dragging = false;
        return 0;
    case WM_KEYDOWN:
        KeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        Char(static_cast<UINT>(wParam));
        return 0;
    case WM_IME_CHAR: {
        // An IME character arrives whole, so any lead byte still waiting is dropped. An empty pair
        // means a single-byte character, which goes the normal typing path.
        m_pendingLead = -1;
        const std::string pair = ImeDoubleByte(wParam);
        if (!pair.empty())
            InsertCharacter(pair);
        else
            Char(static_cast<UINT>(wParam));
        return 0;
    }
    case EM_GETSEL:
        return GetSelAnswer(m_text.SelStart(), m_text.SelEnd(), wParam, lParam);
    case EM_SETSEL: {
        int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
        // A start of -1 removes the selection and keeps the caret where it is.
        if (start == -1) {
            m_text.Select(m_text.Caret(), m_text.Caret());
        } else {
            // An end that is negative or past the text means the end of the text, so (0, -1)
            // selects everything. Ctrl+A relies on this.
            if (end < 0 || end > m_text.Length())
                end = m_text.Length();
            start = std::clamp(start, 0, m_text.Length());
            m_text.Select(start, end);
        }
        UpdateCaret();
        Redraw();
        return 0;
    }
    case EM_REPLACESEL: {
        auto* text = reinterpret_cast<LPCSTR>(lParam);
        bool cut = false;
        // This goes straight to EditText, so the read-only and width checks in UserReplace do not
        // apply. wParam goes to Replace as its flag, and a set cut flag is reported as EN_MAXTEXT.
        if (m_text.Replace(text ? text : "", wParam != 0, &cut))
            Changed();
        if (cut)
            Command(EN_MAXTEXT);
        return 0;
    }
    case EM_LIMITTEXT:
        // The limit is capped at EditText::kMaxLimit before it is stored.
        m_text.SetLimit(static_cast<int>(std::min<WPARAM>(wParam, EditText::kMaxLimit)));
        return 0;
    case EM_GETLIMITTEXT:
        return m_text.Limit();
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            m_left = LOWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            m_right = HIWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : HIWORD(lParam);
        ScrollCaret();
        Redraw();
        return 0;
    case EM_GETMARGINS:
        // Left margin in the low word, right margin in the high word.
        return MAKELONG(m_left, m_right);
    case EM_CANUNDO:
        return m_text.CanUndo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        // When nothing can be undone the answer is FALSE and no notification is sent.
        if (!m_text.Undo())
            return FALSE;
        Changed();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        m_text.EmptyUndo();
        return 0;
    case EM_SCROLLCARET:
        ScrollCaret();
        return TRUE;
    case EM_GETMODIFY:
        return m_text.Modified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        m_text.SetModified(wParam != 0);
        return 0;
    case EM_SETREADONLY: {
        const LONG style = GetWindowLongA(m_hwnd, GWL_STYLE);
        SetWindowLongA(m_hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        Redraw();
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        m_passwordChar = static_cast<char>(wParam);
        const LONG style = GetWindowLongA(m_hwnd, GWL_STYLE);
        // The ES_PASSWORD bit follows the character, and a zero character turns password mode off.
        // Shown widths change, so the scroll position is worked out again.
        SetWindowLongA(m_hwnd, GWL_STYLE, m_passwordChar ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
        ScrollCaret();
        Redraw();
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(m_passwordChar);
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINEINDEX:
        return (static_cast<int>(wParam) == -1 || wParam == 0) ? 0 : -1;
    case EM_LINELENGTH:
        return m_text.Length();
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE:
        // EM_LINEFROMCHAR is always 0. EM_GETFIRSTVISIBLELINE returns the text position nearest
        // the area's left edge.
        return message == EM_GETFIRSTVISIBLELINE ? PosAt(Area().left) : 0;
    case EM_GETLINE: {
        // The first WORD of the buffer holds its size; no terminator is added.
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        if (!buffer || wParam != 0)
            return 0;
        WORD size = 0;
        std::memcpy(&size, buffer, sizeof(size));
        // Copies at most the size given in the buffer's first WORD, cut back by Snap. With size 10
        // and a text of 4 bytes, 4 bytes are copied.
        const int n = m_text.Snap(std::min<int>(size, m_text.Length()));
        std::memcpy(buffer, m_text.Text().data(), static_cast<size_t>(n));
        return n;
    }
    case EM_POSFROMCHAR: {
        const int pos = m_text.Snap(static_cast<int>(wParam));
        // The raw wParam is tested against the length, so a position past the end answers -1.
        if (static_cast<int>(wParam) > m_text.Length())
            return -1;
        return MAKELONG(static_cast<WORD>(XOf(pos)), static_cast<WORD>(TextTop()));
    }
    case EM_CHARFROMPOS:
        // The y coordinate is not used; the high word, the line, is always 0.
        return MAKELONG(static_cast<WORD>(PosAt(GET_X_LPARAM(lParam))), 0);
    case EM_GETRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam))
            *rect = Area();
        return 0;
    case EM_SETTABSTOPS:
        return FALSE;
    case WM_COPY:
        Copy();
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        Clear();
        return 0;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

std::string Edit::Shown() const
{
    if (!Password())
        return m_text.Text();
    // One mark per character, so a double-byte character shows as a single mark.
    return std::string(static_cast<size_t>(m_text.CharCount()), m_passwordChar);
}

RECT Edit::Area() const
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    rc.left += m_left;
    rc.right = std::max(rc.left, rc.right - m_right);
    return rc;
}

int Edit::TextTop() const
{
    const RECT area = Area();
    // The line is centred in the area, but never less than 1 pixel down. Height 20 with a 16-pixel
    // line gives top + 2; height 16 gives top + 1.
    return area.top + std::max(1, (static_cast<int>(area.bottom - area.top) - LineHeight(Font())) / 2);
}

int Edit::Width(const std::string& s, int bytes) const
{
    if (bytes <= 0)
        return 0;
    // Measures on a memory DC created for this call. The old object is put back before the DC is
    // deleted.
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, Font());
    SIZE size{};
    GetTextExtentPoint32A(hdc, s.data(), bytes, &size);
    SelectObject(hdc, old);
    DeleteDC(hdc);
    return size.cx;
}

int Edit::AlignOffset() const
{
    const DWORD align = Style() & (ES_CENTER | ES_RIGHT);
    if (!align)
        return 0;
    const RECT area = Area();
    const std::string shown = Shown();
    // Width left unused in the area. Text as wide as the area or wider gets no indent, and
    // scrolling takes over.
    const int free = (area.right - area.left) - Width(shown, static_cast<int>(shown.size()));
    if (free <= 0)
        return 0;
    // With 40 free pixels, centred text moves 20 and right-aligned text moves 40.
    return (align & ES_CENTER) ? free / 2 : free;
}

int Edit::XOf(int pos) const
{
    const std::string shown = Shown();
    // Area left edge, plus the alignment indent, minus the scroll, plus the width of the shown
    // bytes before pos.
    return Area().left + AlignOffset() - m_scroll + Width(shown, ShownPos(pos));
}

int Edit::PosAt(int x) const
{
    // The boundary whose x lies nearest.
    int best = 0, bestDistance = 0x7FFFFFFF;
    for (int pos = 0;; pos = m_text.Next(pos)) {
        const int distance = std::abs(XOf(pos) - x);
        // Because the test is strict, an earlier boundary wins a tie.
        if (distance < bestDistance) {
            best = pos;
            bestDistance = distance;
        }
        if (pos >= m_text.Length())
            break;
    }
    return best;
}

void Edit::Changed()
{
    // Scrolling and repainting happen even before WM_CREATE; only the notifications wait for it.
    ScrollCaret();
    Redraw();
    if (!m_created)
        return;
    Command(EN_UPDATE);
    Command(EN_CHANGE);
}

// A change by typing, pasting or deleting: refused on read-only fields;
// without ES_AUTOHSCROLL the text must fit the field.
bool Edit::UserReplace(std::string_view text, bool typed)
{
    if (ReadOnly())
        return false;
    // A copy of the whole EditText, so a result that is too wide can be rolled back completely.
    const EditText before = m_text;
    bool cut = false;
    const bool changed = typed ? m_text.Type(text, &cut) : m_text.Replace(text, true, &cut);
    // Without ES_AUTOHSCROLL the shown text must fit the area's width. Otherwise the change is
    // undone and EN_MAXTEXT is sent.
    if (changed && !(Style() & ES_AUTOHSCROLL)) {
        const RECT area = Area();
        const std::string shown = Shown();
        if (Width(shown, static_cast<int>(shown.size())) > area.right - area.left) {
            m_text = before;
            Command(EN_MAXTEXT);
            return false;
        }
    }
    if (changed)
        Changed();
    if (cut)
        Command(EN_MAXTEXT);
    return changed;
}

void Edit::Char(UINT ch)
{
    // Whatever byte arrives after a lead byte becomes its trail byte, and the pair goes in as one
    // character.
    if (m_pendingLead >= 0) {
        const char pair[2] = {static_cast<char>(m_pendingLead), static_cast<char>(ch)};
        m_pendingLead = -1;
        InsertCharacter(std::string(pair, 2));
        return;
    }
    switch (ch) {
    case 0x01: // Ctrl+A
        SendMessageA(m_hwnd, EM_SETSEL, 0, -1);
        return;
    case 0x03: // Ctrl+C
        Copy();
        return;
    case 0x16: // Ctrl+V
        Paste();
        return;
    case 0x18: // Ctrl+X
        Cut();
        return;
    case 0x1A: // Ctrl+Z
        SendMessageA(m_hwnd, EM_UNDO, 0, 0);
        return;
    case VK_BACK:
        if (ReadOnly())
            return;
        // With no selection, Backspace selects the character before the caret, so both bytes of a
        // double-byte character go at once.
        if (!m_text.HasSelection())
            m_text.Select(m_text.Prev(m_text.Caret()), m_text.Caret());
        UserReplace("", false);
        return;
    default:
        break;
    }
    // Control codes, DEL and values beyond one byte are dropped.
    if (ch < 0x20 || ch == 0x7F || ch > 0xFF)
        return;
    // The lead byte waits for the next WM_CHAR.
    if (IsLeadByte(static_cast<unsigned char>(ch))) {
        m_pendingLead = static_cast<int>(ch);
        return;
    }
    char c = static_cast<char>(ch);
    // Case changes touch ASCII letters only.
    if ((Style() & ES_UPPERCASE) && c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if ((Style() & ES_LOWERCASE) && c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    InsertCharacter(std::string(1, c));
}

void Edit::InsertCharacter(const std::string& character)
{
    if (ReadOnly())
        return;
    // ES_NUMBER accepts one ASCII digit, so double-byte characters are refused.
    if ((Style() & ES_NUMBER) && !(character.size() == 1 && character[0] >= '0' && character[0] <= '9'))
        return;
    UserReplace(character, true);
}

void Edit::KeyDown(UINT key)
{
    // GetKeyState is negative while the key is held down.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const int caret = m_text.Caret();
    switch (key) {
    case VK_LEFT:
        // Left without Shift on a selection collapses it to its start instead of moving the caret.
        if (!shift && m_text.HasSelection())
            MoveCaret(m_text.SelStart(), false);
        else
            MoveCaret(control ? m_text.WordLeft(caret) : m_text.Prev(caret), shift);
        break;
    case VK_RIGHT:
        if (!shift && m_text.HasSelection())
            MoveCaret(m_text.SelEnd(), false);
        else
            MoveCaret(control ? m_text.WordRight(caret) : m_text.Next(caret), shift);
        break;
    case VK_HOME:
        MoveCaret(0, shift);
        break;
    case VK_END:
        MoveCaret(m_text.Length(), shift);
        break;
    case VK_DELETE:
        // Shift+Delete cuts; plain Delete with no selection selects the next character and removes
        // it.
        if (shift) {
            Cut();
        } else if (!ReadOnly()) {
            if (!m_text.HasSelection())
                m_text.Select(caret, m_text.Next(caret));
            UserReplace("", false);
        }
        // This returns without ScrollCaret; UserReplace reaches Changed, which already scrolls.
        return;
    case VK_INSERT:
        if (control)
            Copy();
        else if (shift)
            Paste();
        return;
    default:
        return;
    }
    ScrollCaret();
}

void Edit::MoveCaret(int pos, bool extend)
{
    // Extending keeps the anchor; otherwise anchor and caret both move to pos.
    m_text.Select(extend ? m_text.Anchor() : pos, pos);
    UpdateCaret();
    Redraw();
}

void Edit::ScrollCaret()
{
    const RECT area = Area();
    const int width = area.right - area.left;
    const std::string shown = Shown();
    const int textWidth = Width(shown, static_cast<int>(shown.size()));
    const int caretX = Width(shown, ShownPos(m_text.Caret()));
    if (textWidth <= width) {
        m_scroll = 0;
    } else {
        // A third of the field at a time, so typing does not scroll at each character.
        if (caretX - m_scroll > width)
            m_scroll = caretX - width + width / 3;
        if (caretX < m_scroll)
            m_scroll = std::max(0, caretX - width / 3);
        // The scroll goes no further than one pixel past the text's end, which leaves room for the
        // caret there.
        m_scroll = std::clamp(m_scroll, 0, textWidth - width + 1);
    }
    UpdateCaret();
    Redraw();
}

void Edit::UpdateCaret()
{
    // A caret exists only while the field has focus.
    if (m_focused)
        SetCaretPos(XOf(m_text.Caret()), TextTop());
}

void Edit::Copy()
{
    // A password never leaves its field.
    if (Password() || !m_text.HasSelection())
        return;
    const std::string text = m_text.Selection();
    if (!OpenClipboard(m_hwnd))
        return;
    EmptyClipboard();
    // One byte more than the text, for the terminator. A block that cannot be locked is freed.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            SetClipboardData(CF_TEXT, block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

void Edit::Cut()
{
    if (Password() || ReadOnly() || !m_text.HasSelection())
        return;
    // Clear checks read-only again and removes the selection through UserReplace.
    Copy();
    Clear();
}

void Edit::Paste()
{
    if (ReadOnly() || !OpenClipboard(m_hwnd))
        return;
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            // strnlen stops at the block's size in case the data has no terminator inside the
            // block.
            text.assign(p, strnlen(p, GlobalSize(block)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    // One line: the text up to the first line break.
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    // Under ES_NUMBER a paste goes in whole only if it is all digits; otherwise nothing is pasted.
    if ((Style() & ES_NUMBER) && text.find_first_not_of("0123456789") != std::string::npos)
        return;
    // An empty paste over a selection still deletes the selection.
    if (!text.empty() || m_text.HasSelection())
        UserReplace(text, false);
}

void Edit::Clear()
{
    if (ReadOnly() || !m_text.HasSelection())
        return;
    UserReplace("", false);
}

void Edit::Paint(HDC hdc)
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    SelectObject(hdc, Font());
    // Read-only and disabled fields ask for the static colours.
    HBRUSH back = CtlColor((ReadOnly() || !Enabled()) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, hdc);
    FillRect(hdc, &rc, back);
    const RECT area = Area();
    const std::string shown = Shown();
    const int height = LineHeight(hdc);
    const int x = area.left + AlignOffset() - m_scroll;
    const int y = TextTop();
    const int save = SaveDC(hdc);
    // Clipping to the area keeps scrolled text off the margins.
    IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
    SetBkMode(hdc, TRANSPARENT);
    if (!Enabled())
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    TextOutA(hdc, x, y, shown.data(), static_cast<int>(shown.size()));
    // The selected part is filled and then drawn again on top, in the highlight colours.
    const bool showSelection = m_text.HasSelection() && (m_focused || (Style() & ES_NOHIDESEL));
    if (showSelection) {
        const int from = ShownPos(m_text.SelStart()), to = ShownPos(m_text.SelEnd());
        RECT sel{x + Width(shown, from), y, x + Width(shown, to), y + height};
        FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutA(hdc, sel.left, y, shown.data() + from, to - from);
    }
    RestoreDC(hdc, save);
}

} // namespace

bool RegisterEdit()
{
    // The static is set up only once, so registration runs a single time and its result is kept.
    static const bool registered = RegisterControl(WC_EDIT, ControlProc<Edit>, CS_DBLCLKS, IDC_IBEAM);
    return registered;
}

} // namespace tavrin::controls
