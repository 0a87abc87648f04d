/*
 * Implements the compose pane. Every edit of the subject or body box is written straight into the
 * compose texts of the store that the current class and list tab select through GetTabStore.
 * SetMode rebuilds every control from that store whenever the class, tab, mode or busy state
 * changes. m_bRefreshing marks the changes SetMode causes itself, so those preview at once, while
 * typing previews after a timer. m_pPostedClass keeps a class whose post just ended showing its
 * stored message. Send picks one of four Start functions by tab, each copying the selected item's
 * fields under the store's items lock, and SetModeSoon and the idle timer then follow the busy
 * flags back to enabled controls.
 */
#include "app/ComposeView.h"

#include "app/MainFrm.h"
#include "app/MsgDispView.h"
#include "app/PageFiles.h"
#include "app/TavrinView.h"
#include "app/dialogs/VerifyCodeDlg.h"
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/base/FileApi.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Exception.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WndMessages.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"
#include "toolkit/commandbars/bars/XTPTrackContextMenu.h"

#include <cstdlib>

IMPLEMENT_DYNCREATE(CComposeView, CXTResizeFormView)

BEGIN_MESSAGE_MAP(CComposeView, CXTResizeFormView)
    ON_WM_CREATE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_TIMER()
    ON_EN_CHANGE(IDC_COMPOSE_SUBJECT, OnSubjectChange)
    ON_EN_CHANGE(IDC_COMPOSE_BODY, OnBodyChange)
    ON_CBN_SELCHANGE(IDC_COMPOSE_MODE, OnModeChange)
    ON_BN_CLICKED(IDC_SEND, OnSend)
    ON_BN_CLICKED(IDC_AUTO_PREVIEW, OnAutoPreview)
    ON_COMMAND(IDC_COMPOSE_CAPTION, OnCloseCaption)
    ON_MESSAGE(WM_INSERT_SMILEY, OnInsertSmiley)
    ON_COMMAND(ID_UNDO, OnUndo)
    ON_COMMAND(ID_CUT, OnCut)
    ON_COMMAND(ID_COPY, OnCopy)
    ON_COMMAND(ID_PASTE, OnPaste)
    ON_COMMAND(ID_DELETE_SELECTION, OnDeleteSelection)
    ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_PREVIEW, OnPreview)
    ON_UPDATE_COMMAND_UI(ID_UNDO, OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(ID_CUT, OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_COPY, OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_DELETE_SELECTION, OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_PASTE, OnUpdatePaste)
END_MESSAGE_MAP()

namespace {

// Three timer ids share OnTimer: a delayed SetMode after a send, a poll until the busy flags
// clear, and the typing pause before a preview.
const UINT_PTR kSetModeTimer = 1;
const UINT_PTR kIdleTimer = 2;
const UINT_PTR kPreviewTimer = 3;
// Typing previews once the keys pause this long: a page rendered, written
// and loaded at every key would hold up the keys behind it.
const UINT kPreviewPause = 200;
// Height in pixels of the caption bar across the pane's top; OnWindowPosChanged stretches it to
// the client width.
const int kCaptionHeight = 19;

// Auto preview is on only when the setting parses to exactly 1; an empty or non-numeric value
// gives atoi 0, which is off.
bool AutoPreviewOn() { return std::atoi(static_cast<LPCTSTR>(GetConfig(CFG_COMPOSE_PREVIEW))) == 1; }

CAccount* AccountOf(CSchoolClass* pClass) { return pClass ? pClass->GetAccount() : nullptr; }

// The account's name for private notes, used in the mode entries and warnings; empty when the
// class or its account is missing.
CString NoteName(CSchoolClass* pClass)
{
    CAccount* account = AccountOf(pClass);
    return account ? account->GetPrivateFeatureName() : CString();
}

// The fields a send needs, copied under the store's items lock: the record
// of the store's current custo_id may be deleted by a worker at any time.
template <typename Item, typename Store, typename Copy>
bool CopyCurrentItem(Store* store, Copy copy)
{
    if (!store)
        return false;
    // An empty custo_id means nothing is selected, and no lock is taken.
    const CString custoId = store->GetCurrentCustoId();
    if (custoId.IsEmpty())
        return false;
    CClassStore::ItemsLock lock = store->LockItems();
    Item* item = store->FindItem(CString(), custoId);
    if (!item)
        return false;
    // copy runs while the lock is held, so it must copy fields out rather than keep references
    // into the item.
    copy(*item);
    return true;
}

// A null owner gives a box with no owner window.
void Warn(CWnd* owner, const CString& text, const CString& caption)
{
    ::MessageBox(owner ? owner->m_hWnd : nullptr, text, caption, MB_OK | MB_ICONWARNING);
}

} // namespace

// The count label reads zero until SetMode fills it from a store.
CComposeView::CComposeView() : CXTResizeFormView(IDD_COMPOSE_VIEW, 0), m_strCount("字数: 0") {}

CComposeView::~CComposeView() = default;

BOOL CComposeView::PreCreateWindow(CREATESTRUCT& cs)
{
    // Clipping siblings and children keeps the form from painting over the caption and its
    // controls.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CXTResizeFormView::PreCreateWindow(cs);
}

void CComposeView::DoDataExchange(CDataExchange* pDX)
{
    CXTResizeFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AUTO_PREVIEW, m_wndAutoPreview);
    DDX_Control(pDX, IDC_COMPOSE_SUBJECT, m_wndSubject);
    DDX_Control(pDX, IDC_SEND, m_wndSend);
    DDX_Control(pDX, IDC_COMPOSE_MODE, m_wndMode);
    DDX_Control(pDX, IDC_SMILEY, m_wndSmiley);
    DDX_Control(pDX, IDC_COMPOSE_BODY, m_wndBody);
    DDX_Text(pDX, IDC_COMPOSE_COUNT, m_strCount);
}

int CComposeView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CXTResizeFormView::OnCreate(lpcs) == -1)
        return -1;
    // The caption starts with an empty rectangle; OnWindowPosChanged gives it its size. If it
    // fails, creating the whole view fails.
    if (!m_wndCaption.Create(this, "写留言", CPWS_EX_RAISED_EDGE | CPWS_EX_CLOSEBUTTON,
                             WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, CRect(0, 0, 0, 0), IDC_COMPOSE_CAPTION))
        return -1;
    return 0;
}

void CComposeView::OnSysColorChange()
{
    CXTResizeFormView::OnSysColorChange();
    // The caption follows the system button colours, so a colour change repaints it to match.
    m_wndCaption.SetCaptionColors(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE),
                                  ::GetSysColor(COLOR_BTNTEXT));
}

void CComposeView::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CXTResizeFormView::OnWindowPosChanged(lpwndpos);
    // A position change can arrive before OnCreate has made the caption, hence the handle check.
    if (m_wndCaption.m_hWnd) {
        CRect client;
        GetClientRect(&client);
        m_wndCaption.SetWindowPos(nullptr, 0, 0, client.Width(), kCaptionHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CComposeView::OnInitialUpdate()
{
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    CXTResizeFormView::OnInitialUpdate();
    // The body grows both ways, the subject only in width, and the right-hand column of controls
    // moves with the right edge.
    SetResize(IDC_COMPOSE_BODY, nullptr, CXTAnchorRect(0, 0, 1, 1));
    SetResize(IDC_COMPOSE_SUBJECT, nullptr, CXTAnchorRect(0, 0, 1, 0));
    for (UINT id : {IDC_SEND, IDC_SMILEY, IDC_COMPOSE_COUNT, IDC_COMPOSE_MODE, IDC_COMPOSE_OPTIONS_LABEL,
                    IDC_AUTO_PREVIEW})
        SetResize(id, nullptr, CXTAnchorRect(1, 0, 1, 0));
    // The splitter has sized the pane already.
    Move();
    // ENM_CHANGE makes the body report EN_CHANGE to OnBodyChange; ENM_MOUSEEVENTS makes it send
    // the EN_MSGFILTER that OnNotify turns into the context menu.
    if (m_wndBody.m_hWnd)
        m_wndBody.SetEventMask(m_wndBody.GetEventMask() | ENM_CHANGE | ENM_MOUSEEVENTS);
    // The smiley images are built only once; a second initial update keeps the existing list.
    if (!m_imageList.m_hImageList && CreateSmileyImageList(m_imageList))
        m_wndSmiley.SetImageList(&m_imageList);
    // A saved hidden state for this pane hides it at start.
    if (std::atoi(static_cast<LPCTSTR>(GetConfig(CFG_PLACEMENT_PANE_2_2_VISIBLE))) == 0)
        HidePane();
    if (m_wndAutoPreview.m_hWnd)
        m_wndAutoPreview.SetCheck(AutoPreviewOn() ? BST_CHECKED : BST_UNCHECKED);
    // SetMode comes last, after anchoring and the checkbox, so every control matches the current
    // class and tab.
    SetMode();
}

// ---- Where the pane meets the window ----

CSchoolClass* CComposeView::GetCurrentClass()
{
    // dynamic_cast gives null in any other frame, and each of these accessors then falls back: no
    // class, tab 0, nothing shown.
    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    return frame && frame->m_pTreeView ? frame->m_pTreeView->GetCurrentClass() : nullptr;
}

int CComposeView::GetCurrentTab()
{
    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    return frame ? frame->GetCurrentListTab() : 0;
}

void CComposeView::ShowPage(const CString& path)
{
    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (frame && frame->m_pDispView)
        frame->m_pDispView->ShowPage(path);
}

void CComposeView::ShowMessageRow(int nIndex)
{
    if (CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->ShowListRow(0, nIndex);
}

void CComposeView::HidePane()
{
    if (CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->ShowComposePane(FALSE);
}

// ---- Mode ----

CClassStore* CComposeView::GetTabStore(CSchoolClass* pClass, int nTab)
{
    // Tab 2 edits the contact store's compose texts, although its send runs in the private store
    // (see StartNoteSend).
    if (!pClass)
        return nullptr;
    switch (nTab) {
    case 0:
        return pClass->GetMessageStore();
    case 1:
        return pClass->GetPictureStore();
    case 2:
        return pClass->GetContactStore();
    case 3:
        return pClass->GetPrivateStore();
    default:
        return nullptr;
    }
}

void CComposeView::ShowCount(CClassStore* pStore)
{
    // With no store the count reads 0.
    m_strCount.Format("字数: %d", pStore ? pStore->GetContentLength() : 0);
    SetDlgItemText(IDC_COMPOSE_COUNT, m_strCount);
}

BOOL CComposeView::IsTabBusy(CSchoolClass* pClass, int nTab)
{
    // Tabs 2 and 3 both follow the private store's flags, since a note to a contact and a note
    // reply both run there; photos have only a comment flag.
    if (!pClass)
        return FALSE;
    switch (nTab) {
    case 0:
        return pClass->GetMessageStore()->IsSending() || pClass->GetMessageStore()->IsReplying();
    case 1:
        return pClass->GetPictureStore()->IsCommenting();
    case 2:
    case 3:
        return pClass->GetPrivateStore()->IsSending() || pClass->GetPrivateStore()->IsReplying();
    default:
        return FALSE;
    }
}

void CComposeView::SetMode()
{
    if (!m_hWnd)
        return;
    // The texts set here report changes as typing does.
    const bool refreshing = m_bRefreshing;
    // The earlier value is restored rather than cleared, so a SetMode re-entered during a refresh
    // leaves the outer refresh still marked.
    m_bRefreshing = true;
    SetModeNow();
    m_bRefreshing = refreshing;
}

void CComposeView::SetModeNow()
{
    CSchoolClass* schoolClass = GetCurrentClass();
    CAccount* account = AccountOf(schoolClass);
    const int tab = GetCurrentTab();
    // With no class or account every control is disabled and the count zeroed, but the texts are
    // left as they were.
    if (!schoolClass || !account) {
        for (CWnd* control : {static_cast<CWnd*>(&m_wndBody), static_cast<CWnd*>(&m_wndSubject),
                              static_cast<CWnd*>(&m_wndMode), static_cast<CWnd*>(&m_wndSend),
                              static_cast<CWnd*>(&m_wndSmiley), static_cast<CWnd*>(&m_wndAutoPreview)})
            control->EnableWindow(FALSE);
        ShowCount(nullptr);
        return;
    }
    CClassStore* store = GetTabStore(schoolClass, tab);
    // A tab with no store leaves the controls in their last state.
    if (!store)
        return;
    const BOOL busy = IsTabBusy(schoolClass, tab);
    BOOL subject = FALSE;
    CString modeEntries[2];
    int entries = 1;
    int selected = 0;
    switch (tab) {
    case 0: {
        CMessageStore* messages = schoolClass->GetMessageStore();
        // The subject is open only for a new message. Example: tab 0 in reply mode 1 keeps it
        // disabled even for an account that has subjects.
        subject = account->HasMessageSubject() && !busy && messages->GetComposeMode() == 0;
        modeEntries[0] = "新留言";
        modeEntries[1] = "回复当前留言";
        entries = 2;
        selected = messages->GetComposeMode();
        break;
    }
    case 1:
        modeEntries[0] = "新照片评论";
        break;
    default:
        subject = account->HasPrivateSubject() && !busy;
        // Tab 2 gets the "new" prefix and tab 3 the "reply to current" prefix, each followed by
        // the account's note name.
        modeEntries[0] = (tab == 2 ? "新" : "回复当前") + NoteName(schoolClass);
        break;
    }
    m_wndSubject.EnableWindow(subject);
    // The photo tab has no subject, so the box is emptied; OnSubjectChange ignores that change for
    // tab 1.
    m_wndSubject.SetWindowText(tab == 1 ? CString() : store->GetComposeSubject());
    m_wndMode.EnableWindow(!busy);
    // The combo is emptied and refilled with this tab's entries only; for tab 0 the selection is
    // the store's compose mode.
    m_wndMode.ResetContent();
    for (int i = 0; i < entries; ++i)
        m_wndMode.AddString(modeEntries[i]);
    m_wndMode.SetCurSel(selected);
    m_wndSmiley.EnableWindow(tab == 0 && account->SupportsSmileys() && !busy);
    m_wndBody.EnableWindow(!busy);
    // Setting the body reaches OnBodyChange with m_bRefreshing set, which writes the same text
    // back and, on tab 0, previews at once.
    m_wndBody.SetWindowText(store->GetComposeContent());
    ShowCount(store);
    m_wndSend.EnableWindow(!busy);
    m_wndAutoPreview.EnableWindow(tab == 0);
    // Setting the texts above previewed them; a text whose post just ended
    // is not on the board (or not yet read from it), so the board's own
    // copy of the message shows.
    if (m_pPostedClass != schoolClass)
        m_pPostedClass = nullptr;
    else if (tab == 0 && AutoPreviewOn())
        ShowCurrentMessage(schoolClass);
}

void CComposeView::SetModeSoon()
{
    // Calling again restarts the same timer id, so several sends within 100 ms lead to one
    // SetMode.
    if (m_hWnd)
        SetTimer(kSetModeTimer, 100, nullptr);
}

void CComposeView::SetModeWhenIdle()
{
    // The flag is read before the refresh: a worker that lets go of it while
    // the refresh runs leaves the controls off, and the timer then sees it clear.
    const BOOL busy = IsTabBusy(GetCurrentClass(), GetCurrentTab());
    SetMode();
    if (m_hWnd && busy)
        SetTimer(kIdleTimer, 100, nullptr);
}

void CComposeView::SetModeAfterPost()
{
    m_pPostedClass = GetCurrentClass();
    SetModeWhenIdle();
}

void CComposeView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kSetModeTimer) {
        // The set-mode and preview timers are killed first, which makes them one-shot.
        KillTimer(kSetModeTimer);
        SetMode();
    } else if (nIDEvent == kPreviewTimer) {
        KillTimer(kPreviewTimer);
        PreviewTyped();
    } else if (nIDEvent == kIdleTimer) {
        // Only the flags are looked at until they clear.
        if (IsTabBusy(GetCurrentClass(), GetCurrentTab()))
            return;
        // The idle timer ticks every 100 ms until the flags clear, and is stopped only then.
        KillTimer(kIdleTimer);
        SetMode();
    } else {
        // Other timer ids go to the base view.
        CXTResizeFormView::OnTimer(nIDEvent);
    }
}

// ---- Typing ----

void CComposeView::OnSubjectChange()
{
    CSchoolClass* schoolClass = GetCurrentClass();
    if (!schoolClass)
        return;
    CString text;
    m_wndSubject.GetWindowText(text);
    const int tab = GetCurrentTab();
    // The photo tab keeps no subject, so every change there is dropped, including the emptying
    // done by SetModeNow.
    if (tab == 1)
        return;
    CClassStore* store = GetTabStore(schoolClass, tab);
    if (!store)
        return;
    store->SetComposeSubject(text);
    // A change SetMode made itself does not clear m_pPostedClass; only the user's edits end the
    // display of the stored message.
    if (!m_bRefreshing)
        m_pPostedClass = nullptr;
    if (tab == 0 && AutoPreviewOn())
        PreviewChange(schoolClass, m_wndSubject);
}

void CComposeView::OnBodyChange()
{
    CSchoolClass* schoolClass = GetCurrentClass();
    if (!schoolClass)
        return;
    const int tab = GetCurrentTab();
    CClassStore* store = GetTabStore(schoolClass, tab);
    if (!store)
        return;
    CString text;
    m_wndBody.GetWindowText(text);
    CAccount* account = AccountOf(schoolClass);
    // For accounts with smileys on the message tab, the body's codes are replaced with pictures.
    // The store then gets the body read back through GetTextWithSmileyCodes rather than the raw
    // window text.
    if (tab == 0 && account && account->SupportsSmileys()) {
        m_wndBody.ReplaceSmileyCodes([this](int index) { return MakeSmileyBitmap(&m_imageList, index); });
        text = m_wndBody.GetTextWithSmileyCodes();
    }
    store->SetComposeContent(text);
    // The count is read from the store after the write, so it shows the stored text.
    ShowCount(store);
    if (!m_bRefreshing)
        m_pPostedClass = nullptr;
    if (tab == 0 && AutoPreviewOn())
        PreviewChange(schoolClass, m_wndBody);
}

void CComposeView::PreviewChange(CSchoolClass* pClass, CWnd& box)
{
    // SetTimer with the same id restarts the wait, so a key within 200 ms of the last one
    // postpones the preview, and one preview follows a run of keys.
    if (!m_bRefreshing) {
        // Typed: once the keys pause.
        SetTimer(kPreviewTimer, kPreviewPause, nullptr);
        return;
    }
    Preview(pClass);
    box.SetFocus();
}

void CComposeView::PreviewTyped()
{
    // The state is read again when the timer fires: a class or tab switched during the pause, or
    // auto preview turned off, drops the preview.
    CSchoolClass* schoolClass = GetCurrentClass();
    // A post that ended meanwhile shows the board's copy until the next key.
    if (!schoolClass || GetCurrentTab() != 0 || !AutoPreviewOn() || m_pPostedClass == schoolClass)
        return;
    // The keys stay where the user put them, whichever box that is now.
    HWND focus = ::GetFocus();
    Preview(schoolClass);
    // Focus is put back only if the preview moved it and the old window still exists.
    if (focus && ::IsWindow(focus) && ::GetFocus() != focus)
        ::SetFocus(focus);
}

HBITMAP CComposeView::MakeSmileyBitmap(CImageList* pImageList, int nIndex)
{
    return m_wndBody.MakeSmileyBitmap(pImageList, nIndex);
}

LRESULT CComposeView::OnInsertSmiley(WPARAM wParam, LPARAM)
{
    // The index travels in wParam; an index out of range or a failed bitmap leaves the body
    // untouched, and 1 is returned in every case.
    const int index = static_cast<int>(static_cast<LPARAM>(wParam));
    if (index < 0 || index >= kSmileyCount)
        return 1;
    HBITMAP bitmap = MakeSmileyBitmap(&m_imageList, index);
    if (!bitmap)
        return 1;
    try {
        m_wndBody.InsertSmiley(bitmap, index);
    } catch (CException* e) {
        // The body stays without the picture.
        e->Delete();
    }
    return 1;
}

// ---- Preview ----

void CComposeView::Preview(CSchoolClass* pClass)
{
    // Preview always renders the message store's texts; reply mode 1 is passed as 1 and any other
    // mode as 0.
    CMessageStore* store = pClass ? pClass->GetMessageStore() : nullptr;
    CAccount* account = AccountOf(pClass);
    if (!store || !account)
        return;
    const CString html =
        store->RenderPreview(store->GetComposeSubject(), store->GetComposeContent(), store->GetComposeMode() == 1 ? 1 : 0);
    // An older preview is never shown for this one: an unwritten page shows the empty one.
    ShowPage(tavrin::app::WriteClassPage(pClass, "\\compose.htm", html));
}

void CComposeView::OnAutoPreview()
{
    // SetModeNow disables the checkbox off the message tab; OnModeChange also ends here after a
    // mode change.
    if (GetCurrentTab() != 0)
        return;
    // Toggling either way ends the display of the posted message.
    m_pPostedClass = nullptr;
    CSchoolClass* schoolClass = GetCurrentClass();
    // Checked saves 1 and previews, or shows the empty page when there is no class; unchecked
    // saves 0 and selects the stored current message again.
    if (m_wndAutoPreview.GetCheck() == BST_CHECKED) {
        SetConfigInt(CFG_COMPOSE_PREVIEW, 1);
        if (schoolClass)
            Preview(schoolClass);
        else
            ShowPage(CString());
        return;
    }
    SetConfigInt(CFG_COMPOSE_PREVIEW, 0);
    ShowCurrentMessage(schoolClass);
}

void CComposeView::ShowCurrentMessage(CSchoolClass* pClass)
{
    CMessageStore* store = pClass ? pClass->GetMessageStore() : nullptr;
    if (!store) {
        ShowPage(CString());
        return;
    }
    // The index stays -1 when the current custo_id is not found, for example when it is empty or a
    // worker has deleted the record.
    int index = -1;
    {
        // The lock covers only the lookup; the row is shown after it is released.
        CClassStore::ItemsLock lock = store->LockItems();
        if (!store->LookupItem(CString(), store->GetCurrentCustoId(), &index))
            index = -1;
    }
    if (index >= 0)
        ShowMessageRow(index);
    else
        ShowPage(CString());
}

void CComposeView::OnPreview()
{
    if (GetCurrentTab() != 0)
        return;
    // The preview command works whether or not auto preview is on, and it too ends the
    // posted-message display.
    m_pPostedClass = nullptr;
    if (CSchoolClass* schoolClass = GetCurrentClass())
        Preview(schoolClass);
    else
        ShowPage(CString());
}

void CComposeView::OnModeChange()
{
    const int index = m_wndMode.GetCurSel();
    CSchoolClass* schoolClass = GetCurrentClass();
    // index is negative when the combo has no selection.
    if (!schoolClass || GetCurrentTab() != 0 || index < 0)
        return;
    // The entry order in SetModeNow makes index 0 a new message and 1 a reply. SetMode then sets
    // the subject's state for the new mode, and OnAutoPreview shows the preview or the stored
    // message.
    schoolClass->GetMessageStore()->SetComposeMode(index);
    SetMode();
    OnAutoPreview();
}

// ---- Sending ----

BOOL CComposeView::PassVerifyGate(CWnd* pOwner, CClassStore* pStore, const CString& itemId, BOOL bPhoto)
{
    HWND owner = pOwner ? pOwner->m_hWnd : nullptr;
    // A code once typed stays in use until the provider rejects it.
    if (!pStore->GetAuthCode(itemId).IsEmpty())
        return TRUE;
    // Without the verification image on disk, the user is asked to update and the send stops.
    const CString image = pStore->GetAuthImagePath(itemId);
    if (::GetFileAttributes(image) == INVALID_FILE_ATTRIBUTES) {
        ::MessageBox(owner, bPhoto ? "找不到验证信息图片，请更新！" : "找不到验证信息图片，请更新帐号！", "错误",
                     MB_OK | MB_ICONERROR);
        return FALSE;
    }
    CVerifyCodeDlg dialog(nullptr);
    dialog.SetImagePath(image);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // Only exactly four characters are accepted; any other length stops the send and stores
    // nothing.
    if (dialog.m_strCode.GetLength() != 4) {
        ::MessageBox(owner, "请正确输入图中的4位验证码字符！", "错误", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // The code is stored under the item id: empty for messages, the photo id for comments. The
    // check above then skips the dialog for later sends.
    pStore->SetAuthCode(dialog.m_strCode, itemId);
    return TRUE;
}

void CComposeView::StartMessageSend(CSchoolClass* pClass)
{
    CMessageStore* store = pClass->GetMessageStore();
    CAccount* account = AccountOf(pClass);
    // The message check comes before the mode is read, so a reply also asks for a code first.
    if (account && account->NeedsVerifyCode(0) && !PassVerifyGate(this, store, CString(), FALSE))
        return;
    if (store->GetComposeMode() == 0) {
        store->StartSend(store->GetComposeSubject(), store->GetComposeContent(), 0);
        return;
    }
    CString targetId;
    // Reply mode needs the selected message; its id is copied under the lock because a worker may
    // delete the record.
    if (!CopyCurrentItem<CMessageItem>(store, [&](const CMessageItem& item) { targetId = item.m_id; })) {
        Warn(this, "请先选择想要回复的留言！", "回复留言");
        return;
    }
    store->StartReply(store->GetComposeSubject(), store->GetComposeContent(), targetId, 0);
}

void CComposeView::StartPhotoComment(CSchoolClass* pClass)
{
    CPictureStore* store = pClass->GetPictureStore();
    CString photoId;
    // The photo must be chosen before the verification step, because the code is stored under its
    // id.
    if (!CopyCurrentItem<CPictureItem>(store, [&](const CPictureItem& item) { photoId = item.m_id; })) {
        Warn(this, "请先选择想要评论的照片！", "评论照片");
        return;
    }
    CAccount* account = AccountOf(pClass);
    if (account && account->NeedsVerifyCode(1) && !PassVerifyGate(this, store, photoId, TRUE))
        return;
    // A photo comment sends no subject.
    store->StartComment(CString(), store->GetComposeContent(), photoId, 0);
}

void CComposeView::StartNoteSend(CSchoolClass* pClass)
{
    // The note's texts come from the contact store, which is the tab's store, while the send runs
    // in the private store whose flags IsTabBusy checks.
    CContactStore* contacts = pClass->GetContactStore();
    const CString noteName = NoteName(pClass);
    CString realName, userName, memberId;
    if (!CopyCurrentItem<CContactItem>(contacts, [&](const CContactItem& item) {
            realName = item.m_realName;
            userName = item.m_userName;
            memberId = item.m_id;
        })) {
        CString text;
        text.Format("请先选择想要发送%s的成员！", static_cast<LPCTSTR>(noteName));
        Warn(this, text, "发送" + noteName);
        return;
    }
    pClass->GetPrivateStore()->StartSend(contacts->GetComposeSubject(), contacts->GetComposeContent(), realName,
                                         userName, memberId, 0);
}

void CComposeView::StartNoteReply(CSchoolClass* pClass)
{
    CPrivateStore* notes = pClass->GetPrivateStore();
    const CString noteName = NoteName(pClass);
    CString realName, userName, userId, custoId;
    tavrin::RecordKey key;
    if (!CopyCurrentItem<CPrivateItem>(notes, [&](const CPrivateItem& item) {
            realName = item.m_realName;
            userName = item.m_userName;
            userId = item.m_userId;
            custoId = item.m_custoId;
            // Taken with the custo_id, under the same lock: an update may
            // number the notes anew before the reply ends.
            key = notes->KeyOf(item);
        })) {
        CString text;
        text.Format("请先选择想要回复的%s！", static_cast<LPCTSTR>(noteName));
        Warn(this, text, "回复" + noteName);
        return;
    }
    // The record key taken under the lock is handed over before the reply starts.
    notes->SetReplyRecord(key);
    // The custo_id text goes through atoi, so a non-numeric id becomes 0.
    notes->StartReply(notes->GetComposeSubject(), notes->GetComposeContent(), realName, userName, userId,
                      std::atoi(static_cast<LPCTSTR>(custoId)));
}

void CComposeView::OnSend()
{
    CSchoolClass* schoolClass = GetCurrentClass();
    if (!schoolClass)
        return;
    // An unknown tab sends nothing but still schedules the refresh below.
    switch (GetCurrentTab()) {
    case 0:
        StartMessageSend(schoolClass);
        break;
    case 1:
        StartPhotoComment(schoolClass);
        break;
    case 2:
        StartNoteSend(schoolClass);
        break;
    case 3:
        StartNoteReply(schoolClass);
        break;
    default:
        break;
    }
    // The controls follow the busy flag the send has claimed by then.
    SetModeSoon();
}

void CComposeView::OnCloseCaption() { HidePane(); }

// ---- Context menu and edit commands ----

BOOL CComposeView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A right-button press reported through EN_MSGFILTER from the body opens the menu at the
    // cursor. Every notification, this one included, still reaches the base class.
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_COMPOSE_BODY && header->code == EN_MSGFILTER &&
        reinterpret_cast<const MSGFILTER*>(lParam)->msg == WM_RBUTTONDOWN) {
        CMenu menu;
        if (menu.LoadMenu(IDR_COMPOSE_MENU)) {
            if (CMenu* popup = menu.GetSubMenu(0)) {
                POINT pt;
                ::GetCursorPos(&pt);
                // The chosen command reaches the frame and from there the view.
                XTPTrackContextMenu(popup, 0, pt.x, pt.y, AfxGetMainWnd());
            }
        }
    }
    return CXTResizeFormView::OnNotify(wParam, lParam, pResult);
}

CWnd* CComposeView::GetEditTarget()
{
    // Null when the focus is elsewhere, so the edit commands then do nothing.
    const HWND focus = ::GetFocus();
    if (focus && focus == m_wndBody.m_hWnd)
        return &m_wndBody;
    if (focus && focus == m_wndSubject.m_hWnd)
        return &m_wndSubject;
    return nullptr;
}

void CComposeView::OnUndo()
{
    if (CWnd* target = GetEditTarget())
        target->SendMessage(EM_UNDO);
}

void CComposeView::OnCut()
{
    if (CWnd* target = GetEditTarget())
        target->SendMessage(WM_CUT);
}

void CComposeView::OnCopy()
{
    if (CWnd* target = GetEditTarget())
        target->SendMessage(WM_COPY);
}

void CComposeView::OnPaste()
{
    if (CWnd* target = GetEditTarget())
        target->SendMessage(WM_PASTE);
}

void CComposeView::OnDeleteSelection()
{
    if (CWnd* target = GetEditTarget())
        target->SendMessage(WM_CLEAR);
}

void CComposeView::OnSelectAll()
{
    CWnd* target = GetEditTarget();
    if (target == &m_wndBody) {
        m_wndBody.SetSel(0, -1);
    } else if (target == &m_wndSubject) {
        // In the subject box the caret is also scrolled into view.
        m_wndSubject.SetSel(0, -1);
        m_wndSubject.SendMessage(EM_SCROLLCARET);
    }
}

void CComposeView::OnUpdateUndo(CCmdUI* pCmdUI)
{
    // With the focus elsewhere, pCmdUI is left untouched.
    if (GetEditTarget() == &m_wndBody)
        pCmdUI->Enable(m_wndBody.CanUndo());
}

void CComposeView::OnUpdateNeedsSelection(CCmdUI* pCmdUI)
{
    if (GetEditTarget() != &m_wndBody)
        return;
    long start = 0, end = 0;
    m_wndBody.GetSel(start, end);
    // Cut, copy and delete need a non-empty selection; start 3 and end 3 disable them.
    pCmdUI->Enable(start != end);
}

void CComposeView::OnUpdatePaste(CCmdUI* pCmdUI)
{
    if (GetEditTarget() == &m_wndBody)
        pCmdUI->Enable(m_wndBody.CanPaste(0));
}
