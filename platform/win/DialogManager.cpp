// Making dialogs from templates, running them modally and their default
// procedure.
#include "platform/win/Dialog.h"

#include "platform/win/Cursor.h"
#include "platform/win/DialogInternal.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Focus.h"
#include "platform/win/Menu.h"
#include "platform/win/Painting.h"
#include "platform/win/Resource.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/WindowGeometry.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowQuery.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace tavrin::win {

namespace {

// Per-dialog data the shared default procedure needs, kept outside the window in States() and
// erased on WM_NCDESTROY; every access goes through WithState, HasState or an explicit lock of
// g_lock.
struct DialogState {
    HFONT font = nullptr;
    // Set only when the font was made from the template here, and it marks that WM_NCDESTROY must
    // delete it.
    bool ownsFont = false;
    DialogUnits units{};
    // The default push button's id, 0 when none; set at creation from the first control reporting
    // DLGC_DEFPUSHBUTTON, or later through DM_SETDEFID.
    UINT defId = 0;
    HWND focus = nullptr; // the control to give the focus back to
    // ended and result are set together by EndDialog; RunModal stops on ended and returns result.
    bool ended = false;
    INT_PTR result = 0;
    HWND disabledOwner = nullptr; // re-enabled when the modal run ends
};

std::mutex g_lock;
std::unordered_map<HWND, DialogState>& States()
{
    // Allocated once and never deleted, so the map stays usable for windows destroyed while other
    // statics are being torn down.
    static auto* states = new std::unordered_map<HWND, DialogState>;
    return *states;
}

// Runs f on the dialog's state under g_lock. operator[] inserts a default state for a handle not
// yet seen, so even a read leaves an entry behind; HasState checks without inserting. f must not
// call anything that locks g_lock again, as std::mutex is not recursive.
template <typename F> auto WithState(HWND dialog, F&& f)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return f(States()[dialog]);
}

bool HasState(HWND dialog)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return States().count(dialog) != 0;
}

DialogControlFactory& Factory()
{
    // Both factories start empty and are tested before use, so an unset factory just yields no
    // control.
    static auto* factory = new DialogControlFactory;
    return *factory;
}

DialogControlFactory& ClassFactory()
{
    static auto* factory = new DialogControlFactory;
    return *factory;
}

// Multiplies in 64 bits and rounds halves away from zero. Example: 10 * 7 / 4 = 17.5 gives 18, and
// -10 * 7 / 4 gives -18.
int MulDivRound(int value, int numerator, int denominator)
{
    const int64_t product = int64_t(value) * numerator;
    return static_cast<int>(product >= 0 ? (product + denominator / 2) / denominator
                                         : -((-product + denominator / 2) / denominator));
}

// A horizontal dialog unit is a quarter of u.cx and a vertical one an eighth of u.cy; with u = {7,
// 13}, x = 10 maps to 18 pixels and y = 10 to 16.
RECT ToPixels(RECT r, DialogUnits u)
{
    return RECT{MulDivRound(r.left, u.cx, 4), MulDivRound(r.top, u.cy, 8), MulDivRound(r.right, u.cx, 4),
                MulDivRound(r.bottom, u.cy, 8)};
}

HFONT MakeFont(const DialogDescription& d)
{
    LOGFONTA lf{};
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    // A negative height asks for the character height. Example: 8 points at 96 dpi give (768 + 36)
    // / 72 = 11, so lfHeight is -11; a failed screen DC or a zero dpi falls back to 96.
    lf.lfHeight = -MulDivRound(d.pointSize, dpi ? dpi : 96, 72);
    lf.lfWeight = d.weight ? d.weight : FW_NORMAL;
    lf.lfItalic = d.italic ? 1 : 0;
    lf.lfCharSet = d.charset;
    // The face name is cut short to leave room for the terminating zero.
    const size_t n = std::min(d.face.size(), sizeof(lf.lfFaceName) - 1);
    d.face.copy(lf.lfFaceName, n);
    lf.lfFaceName[n] = 0;
    return CreateFontIndirectA(&lf);
}

// Maps the class ordinals a template may carry to the built-in class names; any other ordinal
// returns null, and MakeControl passes it to the control factory.
const char* PredefinedClass(WORD id)
{
    switch (id) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return nullptr;
    }
}

// Example: an icon id 5 with no name becomes "#5"; a non-empty name is used as it is.
std::string ItemText(const NameOrId& text)
{
    // A number stands for a resource (an icon's id): its name form.
    return text.hasId && text.name.empty() ? "#" + std::to_string(text.id) : text.name;
}

// Creates one template item as a child of the dialog, sized in pixels from dialog units. A class
// ordinal goes to a built-in class or the control factory, a class name starting with '{' to the
// class factory, and any other name straight to CreateWindowExA; the result is null when creation
// fails or the needed factory is unset.
HWND MakeControl(HWND dialog, HINSTANCE instance, const DialogItem& item, DialogUnits units, HFONT font)
{
    RECT r = ToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, units);
    // An item is always a child even if its template asks for WS_POPUP, and WS_EX_NOPARENTNOTIFY
    // keeps its creation and destruction from sending WM_PARENTNOTIFY to the dialog.
    const DWORD style = (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
    const DWORD exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
    const std::string text = ItemText(item.text);
    // The item's creation data goes to the control as lpParam, or null when the template has none.
    LPVOID data = item.data.empty() ? nullptr : const_cast<BYTE*>(item.data.data());
    HWND control = nullptr;
    if (item.windowClass.name.empty()) {
        const WORD classId = item.windowClass.id;
        if (const char* name = PredefinedClass(classId)) {
            control = CreateWindowExA(exStyle, name, text.c_str(), style, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
                                      instance, data);
        } else if (Factory()) {
            DialogControlRequest request{classId, style, exStyle, r, item.id, text.c_str(), dialog, instance, data};
            control = Factory()(request);
        }
    } else if (item.windowClass.name[0] == '{' && ClassFactory()) {
        DialogControlRequest request{0, style, exStyle, r, item.id, text.c_str(), dialog, instance, data,
                                     item.windowClass.name.c_str()};
        control = ClassFactory()(request);
    } else {
        control = CreateWindowExA(exStyle, item.windowClass.name.c_str(), text.c_str(), style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, dialog,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, data);
    }
    // The control gets the dialog's font without a redraw; with no template font it keeps its
    // class default.
    if (control && font)
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// Where a top-level dialog goes: relative to the owner's client area, or
// centred in the work area, and kept on it.
void PlaceTopLevel(const DialogDescription& d, HWND owner, RECT* r)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int width = r->right - r->left, height = r->bottom - r->top;
    // DS_CENTER wins over owner-relative placement, and DS_ABSALIGN keeps the template coordinates
    // as screen coordinates.
    if (d.style & DS_CENTER) {
        r->left = work.left + (work.right - work.left - width) / 2;
        r->top = work.top + (work.bottom - work.top - height) / 2;
    } else if (owner && !(d.style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        r->left += origin.x;
        r->top += origin.y;
    }
    // Example of the clamping: a 300-wide dialog at left 900 on a work area from 0 to 1000 moves
    // to 700; a dialog wider than the work area ends up at the work area's left edge.
    if (!IsRectEmpty(&work)) {
        r->left = std::max<int>(work.left, std::min<int>(r->left, work.right - width));
        r->top = std::max<int>(work.top, std::min<int>(r->top, work.bottom - height));
    }
    r->right = r->left + width;
    r->bottom = r->top + height;
}

HWND CreateFromDescription(HINSTANCE instance, const DialogDescription& d, HWND owner, DLGPROC proc, LPARAM param)
{
    // Without a template font the dialog uses the system font's base units and gets no font of its
    // own.
    HFONT font = nullptr;
    DialogUnits units{};
    if (d.hasFont) {
        font = MakeFont(d);
        units = DialogUnitsForFont(font);
    } else {
        const LONG base = GetDialogBaseUnits();
        units = DialogUnits{LOWORD(base), HIWORD(base)};
    }
    DWORD style = d.style;
    DWORD exStyle = d.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        // A form inside another window: no frame of its own, and its
        // controls join the parent's Tab order.
        style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // The template gives the client area; AdjustWindowRectEx grows it to the window size, counting
    // a menu bar only for a top-level dialog that has a menu.
    RECT r = ToPixels(RECT{d.x, d.y, d.x + d.cx, d.y + d.cy}, units);
    const bool hasMenu = !(style & WS_CHILD) && (d.menu.hasId || !d.menu.name.empty());
    AdjustWindowRectEx(&r, style, hasMenu, exStyle);
    if (!(style & WS_CHILD))
        PlaceTopLevel(d, owner, &r);
    // Without a class name the dialog uses the class registered below, whose window procedure is
    // DefDlgProcA.
    const char* className = d.windowClass.name.empty() ? "#32770" : d.windowClass.name.c_str();
    HMENU menu = nullptr;
    if (hasMenu)
        menu = LoadMenuA(instance, d.menu.name.empty() ? MAKEINTRESOURCEA(d.menu.id) : d.menu.name.c_str());
    // Created hidden so initialization finishes before anything shows; the dialog procedure is not
    // stored yet, so messages sent during creation get only the default handling.
    HWND dialog = CreateWindowExA(exStyle, className, d.title.c_str(), style & ~static_cast<DWORD>(WS_VISIBLE), r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, owner, menu, instance,
                                  reinterpret_cast<LPVOID>(param));
    if (!dialog && menu)
        DestroyMenu(menu);
    if (!dialog) {
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    // From here the state owns the font: a later DestroyWindow frees it through WM_NCDESTROY, so
    // the failure paths below do not delete it.
    WithState(dialog, [&](DialogState& s) {
        s.font = font;
        s.ownsFont = font != nullptr;
        s.units = units;
        return 0;
    });
    // DWLP_DLGPROC lives in the extra window bytes reserved by DLGWINDOWEXTRA, and DefDlgProcA
    // reads it on every message.
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font)
        SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DialogItem& item : d.items) {
        // Any message sent can run the dialog procedure, which may destroy the dialog, so the
        // handle is rechecked before each step.
        if (!IsWindow(dialog))
            return nullptr;
        HWND control = MakeControl(dialog, instance, item, units, font);
        // With DS_NOFAILCREATE a failed item is skipped; otherwise the whole dialog is destroyed
        // and null returned.
        if (!control && !(d.style & DS_NOFAILCREATE)) {
            DestroyWindow(dialog);
            return nullptr;
        }
        // Only the first control reporting DLGC_DEFPUSHBUTTON becomes the default id.
        if (control && !DialogDefaultId(dialog) && (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            DialogRememberDefaultId(dialog, item.id);
    }
    if (!IsWindow(dialog))
        return nullptr;
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // wParam names the first tab stop; a non-zero answer asks for the focus to go there, while
    // zero means the handler placed the focus itself, which is then remembered if it lies inside
    // the dialog.
    const LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog))
        return nullptr;
    // The handler may have disabled or hidden the first tab stop meanwhile.
    if (setFocus)
        first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (setFocus && first) {
        DialogSetFocus(dialog, first);
    } else {
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus))
            DialogRememberFocus(dialog, focus);
    }
    if ((d.style & WS_VISIBLE) && IsWindow(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

// The size is written once the resource is found; the result is null if it is missing or cannot be
// loaded.
const void* FindTemplate(HINSTANCE instance, LPCSTR name, size_t* size)
{
    HRSRC resource = FindResourceA(instance, name, RT_DIALOG);
    if (!resource)
        return nullptr;
    HGLOBAL data = LoadResource(instance, resource);
    *size = SizeofResource(instance, resource);
    return data ? LockResource(data) : nullptr;
}

// Runs the dialog's own message loop until EndDialog marks it ended or the window is gone, then
// destroys it and returns the EndDialog result.
INT_PTR RunModal(HWND dialog, HWND owner)
{
    // An owner that is already disabled, as under another modal dialog, is left for whoever
    // disabled it to re-enable.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        WithState(dialog, [&](DialogState& s) { return s.disabledOwner = owner; });
    }
    ShowWindow(dialog, SW_SHOWNORMAL);
    const bool idleMessages = !(GetWindowLongA(dialog, GWL_STYLE) & DS_NOIDLEMSG);
    MSG msg;
    for (;;) {
        // ended is read under the lock on each turn; the WM_NULL that EndDialog posts makes
        // GetMessage return so the flag is seen.
        if (!IsWindow(dialog) || WithState(dialog, [](DialogState& s) { return s.ended; }))
            break;
        // WM_ENTERIDLE goes to the owner only when the queue is empty, just before GetMessage
        // would wait.
        if (idleMessages && owner && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            // The program is ending: the outer loop must see the quit too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // IsDialogMessageA handles the dialog's keyboard navigation; anything it does not take is
        // translated and dispatched normally, including messages for other windows.
        if (!IsWindow(dialog) || !IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    INT_PTR result = 0;
    HWND disabled = nullptr;
    // If the window was destroyed without EndDialog, WM_NCDESTROY has already erased its state and
    // re-enabled the owner, and the result is 0.
    if (HasState(dialog)) {
        WithState(dialog, [&](DialogState& s) {
            result = s.result;
            disabled = s.disabledOwner;
            s.disabledOwner = nullptr;
            return 0;
        });
    }
    // The owner is usable and active again before the dialog goes, so the
    // focus never lands on some other window meanwhile.
    if (disabled && IsWindow(disabled))
        EnableWindow(disabled, TRUE);
    if (owner && IsWindow(owner) && GetActiveWindow() == dialog)
        SetActiveWindow(owner);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

// Messages whose answer is the dialog procedure's own return value.
bool AnswersDirectly(UINT message)
{
    return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
           message == 0x0039 /*WM_COMPAREITEM*/ || message == 0x002E /*WM_VKEYTOITEM*/ ||
           message == 0x002F /*WM_CHARTOITEM*/ || message == 0x0037 /*WM_QUERYDRAGICON*/;
}

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The brush comes from the dialog's own WM_CTLCOLORDLG answer, falling back to the button face
    // colour; returning 1 reports the background as erased.
    case WM_ERASEBKGND: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        auto brush = reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        RECT client;
        GetClientRect(dialog, &client);
        FillRect(hdc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_ACTIVATE:
        // Deactivation saves the focused control; activation falls through to restore it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(dialog, focus))
                DialogRememberFocus(dialog, focus);
            return 0;
        }
        [[fallthrough]];
    case WM_SETFOCUS: {
        // The saved control is used only while it is still a child of the dialog; otherwise the
        // first tab stop gets the focus, and with none the dialog itself takes it on activation.
        HWND focus = WithState(dialog, [](DialogState& s) { return s.focus; });
        if (!focus || !IsWindow(focus) || !IsChild(dialog, focus))
            focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (focus)
            DialogSetFocus(dialog, focus);
        else if (message == WM_ACTIVATE)
            SetFocus(dialog);
        return 0;
    }
    // Closing becomes a posted IDCANCEL click, so the dialog procedure decides; a disabled Cancel
    // button blocks the close.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // A non-zero low word of lParam means wParam is the control's handle; otherwise a non-zero
        // wParam steps back to the previous tab stop and zero steps forward.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target && IsChild(dialog, target))
            DialogSetFocus(dialog, target);
        return 0;
    }
    case DM_GETDEFID: {
        const UINT id = DialogDefaultId(dialog);
        // The id sits in the low word with DC_HASDEFID in the high word; 0 means no default
        // button.
        return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        DialogSetDefaultId(dialog, static_cast<UINT>(wParam));
        return TRUE;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(WithState(dialog, [](DialogState& s) { return s.font; }));
    case WM_NCDESTROY: {
        // The state is copied out and erased under the lock, and the window calls run only after
        // it is released, since EnableWindow can send messages that lead back into WithState and
        // would block on g_lock.
        DialogState state;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            auto it = States().find(dialog);
            if (it != States().end()) {
                state = it->second;
                States().erase(it);
            }
        }
        if (state.disabledOwner && IsWindow(state.disabledOwner))
            EnableWindow(state.disabledOwner, TRUE);
        if (state.ownsFont)
            DeleteObject(state.font);
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

// Registers the default dialog class once during static initialization, with DefDlgProcA as its
// procedure and DLGWINDOWEXTRA extra bytes for DWLP_DLGPROC and DWLP_MSGRESULT.
const bool g_registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    return RegisterClassExA(&wc) != 0;
}();

} // namespace

// Like every WithState caller, this inserts a state for a handle it has not seen and then reports
// 0.
UINT DialogDefaultId(HWND dialog)
{
    return WithState(dialog, [](DialogState& s) { return s.defId; });
}

void DialogRememberDefaultId(HWND dialog, UINT id)
{
    WithState(dialog, [&](DialogState& s) { return s.defId = id; });
}

void DialogRememberFocus(HWND dialog, HWND control)
{
    WithState(dialog, [&](DialogState& s) { return s.focus = control; });
}

void SetDialogControlFactory(DialogControlFactory factory)
{
    Factory() = std::move(factory);
}

void SetDialogClassControlFactory(DialogControlFactory factory)
{
    ClassFactory() = std::move(factory);
}

DialogUnits DialogUnitsForFont(HFONT font)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    // Example: 52 letters measuring 364 pixels give (364 / 26 + 1) / 2 = 7, and 390 pixels give
    // (15 + 1) / 2 = 8, the rounded average of 7.5; the vertical unit is the full character
    // height.
    GetTextExtentPoint32A(hdc, kAlphabet, 52, &size);
    SelectObject(hdc, old);
    DeleteDC(hdc);
    // The average width of the letters, rounded.
    return DialogUnits{static_cast<int>((size.cx / 26 + 1) / 2), static_cast<int>(tm.tmHeight)};
}

} // namespace tavrin::win

using namespace tavrin::win;

namespace {

// A template from memory (no name) or the module's dialog resource.
bool Describe(HINSTANCE instance, LPCSTR name, LPCDLGTEMPLATE tmpl, DialogDescription* d)
{
    (void)g_registered;
    // A memory template has no known length, so size 0 is passed; a failed read sets
    // ERROR_INVALID_PARAMETER, and a missing or unreadable resource ERROR_RESOURCE_NAME_NOT_FOUND.
    if (!name) {
        if (ReadDialogTemplate(tmpl, 0, d))
            return true;
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    size_t size = 0;
    const void* found = FindTemplate(instance, name, &size);
    if (found && ReadDialogTemplate(found, size, d))
        return true;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

HWND Create(HINSTANCE instance, LPCSTR name, LPCDLGTEMPLATE tmpl, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogDescription d;
    return Describe(instance, name, tmpl, &d) ? CreateFromDescription(instance, d, owner, proc, param) : nullptr;
}

// Returns -1 when the template cannot be read or the dialog cannot be created, otherwise the value
// given to EndDialog.
INT_PTR Run(HINSTANCE instance, LPCSTR name, LPCDLGTEMPLATE tmpl, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogDescription d;
    if (!Describe(instance, name, tmpl, &d))
        return -1;
    // A child cannot own a dialog: its top-level window does.
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    owner = root ? root : owner;
    d.style &= ~static_cast<DWORD>(WS_VISIBLE); // shown once the owner is disabled
    HWND dialog = CreateFromDescription(instance, d, owner, proc, param);
    return dialog ? RunModal(dialog, owner) : -1;
}

} // namespace

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND owner, DLGPROC proc, LPARAM param)
{
    return Create(instance, nullptr, tmpl, owner, proc, param);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    // A null name returns null at once, before any template lookup, so no error code is set.
    return name ? Create(instance, name, nullptr, owner, proc, param) : nullptr;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND owner, DLGPROC proc, LPARAM param)
{
    return Run(instance, nullptr, tmpl, owner, proc, param);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    return name ? Run(instance, name, nullptr, owner, proc, param) : -1;
}

// Only marks the dialog ended and hides it; RunModal destroys it afterwards, while a dialog made
// by CreateDialogParamA stays alive but hidden.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    if (!IsWindow(dialog) || !HasState(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    HWND owner = nullptr;
    WithState(dialog, [&](DialogState& s) {
        s.ended = true;
        s.result = result;
        owner = s.disabledOwner;
        s.disabledOwner = nullptr;
        return 0;
    });
    if (owner && IsWindow(owner))
        EnableWindow(owner, TRUE);
    // Activation moves to the owner before the hide, so hiding the active window does not pass
    // activation to an unrelated window.
    const bool active = GetActiveWindow() == dialog;
    HWND realOwner = GetWindow(dialog, GW_OWNER);
    if (active && realOwner && IsWindowVisible(realOwner))
        SetActiveWindow(realOwner);
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    PostMessageA(dialog, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

// Offers each message to the stored dialog procedure first: messages listed in AnswersDirectly
// return its value, others it handled return DWLP_MSGRESULT, and unhandled ones get the default
// handling.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (proc) {
        // Reset so a handler that returns TRUE without setting a result answers 0 rather than a
        // value left from an earlier message.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (AnswersDirectly(message))
            return handled;
        if (handled)
            return IsWindow(dialog) ? GetWindowLongPtrA(dialog, DWLP_MSGRESULT) : 0;
        // A procedure that destroyed the dialog and returned FALSE gets 0, since the default
        // handling would work on a window that is gone.
        if (!IsWindow(dialog))
            return 0;
    }
    return DefaultDialogHandling(dialog, message, wParam, lParam);
}

LONG GetDialogBaseUnits()
{
    // Computed once from the stock system font and cached; cx is the low word and cy the high
    // word.
    static const DialogUnits units = DialogUnitsForFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    return MAKELONG(units.cx, units.cy);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (!rect || !IsWindow(dialog) || !HasState(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Uses the units fixed at creation, so a later font change does not alter the mapping.
    DialogUnits units = WithState(dialog, [](DialogState& s) { return s.units; });
    *rect = ToPixels(*rect, units);
    return TRUE;
}
