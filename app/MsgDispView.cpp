/*
 * Each navigation in the pane's browser passes OnBeforeNavigate2, where MatchLink compares the URL
 * against the kLinks table; a match cancels the navigation and is carried out by the current
 * account, a class's picture or message store, or the list view, while any other navigation drops
 * the upload form's state. ShowUploadForm records the form's account and class id after showing
 * the page, and ShowPage clears them before each new page; GetUploadClass turns them back into a
 * class only while the frame still lists the account. BackgroundChange counts in m_nBackground the
 * background changes under way, and ShowPage declines to replace a page being filled in while that
 * count is above zero.
 */
#include "app/MsgDispView.h"

#include "app/CurrentSelection.h"
#include "app/MainFrm.h"
#include "app/MsgListView.h"
#include "app/PageFiles.h"
#include "core/model/Account.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/SchoolClass.h"
#include "platform/base/FileApi.h"
#include "platform/browser/BrowserWindow.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"

#include <cstring>
#include <string_view>

IMPLEMENT_DYNCREATE(CMsgDispView, CDocHostHtmlView)

BEGIN_MESSAGE_MAP(CMsgDispView, CDocHostHtmlView)
    ON_COMMAND(ID_COPY, OnCopy)
    ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_CUT, OnCut)
    ON_COMMAND(ID_PASTE, OnPaste)
    ON_COMMAND(ID_UNDO, OnUndo)
END_MESSAGE_MAP()

namespace {

// Pairs a link with the text its URL begins with and, for links that carry a name, the text that
// ends the name.
struct LinkText {
    CMsgDispView::Link link;
    const char* prefix;
    const char* close; // ends the bracketed name; null when the link has none
};

// Tried in this order; the first prefix that fits, with its closing text where it has one, decides
// the link.
const LinkText kLinks[] = {
    {CMsgDispView::LinkUpdateProfile, "tavrin:修改个人档案", nullptr},
    {CMsgDispView::LinkShowContact, "tavrin:点击查看[", "]的通讯录"},
    {CMsgDispView::LinkShowPhoto, "tavrin:点击查看编号[", "]的照片"},
    {CMsgDispView::LinkUploadPhotos, "tavrin:上传照片", nullptr},
    {CMsgDispView::LinkVote, "tavrin:投票", nullptr},
    {CMsgDispView::LinkPreviousPage, "tavrin:上一页", nullptr},
    {CMsgDispView::LinkNextPage, "tavrin:下一页", nullptr},
    {CMsgDispView::LinkThumbnails, "tavrin:缩略图", nullptr},
};

} // namespace

CMsgDispView::Link CMsgDispView::MatchLink(const CString& url, CString* subMatch)
{
    // A view over the CString's bytes with its length from GetLength, so nothing is copied.
    const std::string_view text(static_cast<LPCTSTR>(url), static_cast<size_t>(url.GetLength()));
    for (const LinkText& candidate : kLinks) {
        const std::string_view prefix(candidate.prefix);
        // substr clamps the length, so a URL shorter than the prefix compares unequal instead of
        // throwing.
        if (text.substr(0, prefix.size()) != prefix)
            continue;
        // Without closing text the prefix alone decides; anything after it is ignored.
        if (!candidate.close)
            return candidate.link;
        // The shortest name followed by the closing text.
        const size_t end = text.find(candidate.close, prefix.size());
        // A prefix without its closing text is not this link; the next entry is tried, and
        // LinkNone results when none fits.
        if (end == std::string_view::npos)
            continue;
        // The first occurrence of the closing text ends the name, so a name holding that text is
        // cut there; the name is empty when the closing text directly follows the prefix.
        if (subMatch) {
            const std::string_view name = text.substr(prefix.size(), end - prefix.size());
            *subMatch = CString(name.data(), static_cast<int>(name.size()));
        }
        return candidate.link;
    }
    return LinkNone;
}

BOOL CMsgDispView::ShowPage(CString path)
{
    // An update must not take away what the user is typing or about to send.
    if (m_nBackground > 0 && IsFillingIn())
        return FALSE;
    // The form state goes before the new page comes, as a page replacing the form no longer
    // uploads; ShowUploadForm sets it again afterwards.
    ForgetUploadForm();
    tavrin::app::NavigateToPage(*this, path);
    return TRUE;
}

void CMsgDispView::ForgetUploadForm()
{
    m_pUploadAccount = nullptr;
    m_strUploadClassId.Empty();
}

void CMsgDispView::ShowUploadForm(const CString& path, CSchoolClass* pClass)
{
    ShowPage(path);
    // Without the file the empty page is shown, so there is no form to remember; without an
    // account the class could never be found again.
    if (!tavrin::app::PageFileExists(path) || !pClass || !pClass->GetAccount())
        return;
    m_pUploadAccount = pClass->GetAccount();
    m_strUploadClassId = pClass->GetId();
}

BOOL CMsgDispView::IsFillingIn() const
{
    // The upload form counts as being filled in from the moment it is shown, before anything is
    // typed.
    if (m_pUploadAccount)
        return TRUE;
    const tavrin::browser::Engine* engine = tavrin::browser::GetBrowserEngine(m_wndBrowser.GetSafeHwnd());
    // No engine for the browser window means no form input.
    return engine && engine->HasFormInput();
}

CMsgDispView::BackgroundChange::BackgroundChange(CMsgDispView* view) : m_view(view)
{
    // Counts nest, so the pane stays in background mode until the last live object ends; a null
    // view changes nothing.
    if (m_view)
        ++m_view->m_nBackground;
}

CMsgDispView::BackgroundChange::~BackgroundChange()
{
    if (m_view)
        --m_view->m_nBackground;
}

CSchoolClass* CMsgDispView::GetUploadClass() const
{
    // Compared as an address first: a removed account is already freed.
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    // IsListedAccount compares the pointer before the account is touched, and the class is then
    // looked up by id rather than kept as an object.
    if (!m_pUploadAccount || !frame || !frame->IsListedAccount(m_pUploadAccount))
        return nullptr;
    return m_pUploadAccount->FindClass(m_strUploadClassId);
}

BOOL CMsgDispView::IsShowingThumbnails() const
{
    const CString url = GetLocationURL();
    static const char kTail[] = "/thumbnail.html";
    // sizeof counts the terminating zero, so n is the tail's length.
    const int n = static_cast<int>(sizeof kTail - 1);
    // The tail is compared case-sensitively.
    return url.GetLength() >= n && url.Right(n) == kTail;
}

CMsgListView* CMsgDispView::GetListView() const
{
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    return frame ? frame->m_pListView : nullptr;
}

BOOL CMsgDispView::PreTranslateMessage(MSG* pMsg) { return CDocHostHtmlView::PreTranslateMessage(pMsg); }

void CMsgDispView::OnBeforeNavigate2(LPCTSTR lpszURL, DWORD, LPCTSTR, CByteArray& baPostedData, LPCTSTR,
                                     BOOL* pbCancel)
{
    CString name;
    // A null URL is matched as an empty string, which is no link.
    const Link link = MatchLink(lpszURL ? CString(lpszURL) : CString(), &name);
    if (link == LinkNone) {
        // Another page comes: the upload form, if shown, is left.
        ForgetUploadForm();
        return;
    }
    *pbCancel = TRUE;
    // The navigation was cancelled above, so the browser never tries to open the tavrin: URL
    // itself; the current class is read once for the links below.
    CSchoolClass* schoolClass = tavrin::app::GetCurrentClass();
    switch (link) {
    case LinkUpdateProfile:
        if (CAccount* account = tavrin::app::GetCurrentAccount())
            account->StartUpdateProfile(baPostedData, 0);
        break;
    case LinkUploadPhotos: {
        // The form's own class, even when an update changed the selection
        // meanwhile; a form whose class left the list uploads nowhere, and
        // says so.
        CSchoolClass* target = m_pUploadAccount ? GetUploadClass() : schoolClass;
        CPictureStore* store = target ? target->GetPictureStore() : nullptr;
        // With no form recorded and no store for the current class, the link does nothing and
        // shows no message.
        if (!m_pUploadAccount && !store)
            break;
        // A store that is closing is treated as gone, like a class no longer listed.
        if (!store || store->IsClosing()) {
            ::MessageBox(m_hWnd, "照片没有上传：这个班级已不在列表中。", "上传照片", MB_OK | MB_ICONERROR);
            break;
        }
        // The form's posted data is handed to the store as the upload.
        store->StartUpload(baPostedData, 0);
        ::MessageBox(m_hWnd, "上传任务已添加，你可以继续添加任务。", "上传照片", MB_OK | MB_ICONINFORMATION);
        break;
    }
    case LinkVote:
        if (CMessageStore* store = schoolClass ? schoolClass->GetMessageStore() : nullptr) {
            store->StartVote(baPostedData, 0);
            // With every flag FALSE each page takes its rows and caption from its store again
            // without being emptied, so the vote shows in the tab titles.
            if (CMsgListView* lists = GetListView())
                lists->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        }
        break;
    case LinkShowContact:
        // name is the bracketed text MatchLink took from the URL.
        if (CMsgListView* lists = GetListView())
            lists->ShowContact(name);
        break;
    case LinkShowPhoto:
        if (CMsgListView* lists = GetListView())
            lists->ShowPicture(name);
        break;
    case LinkPreviousPage:
        if (CMsgListView* lists = GetListView())
            lists->ShowPreviousPage();
        break;
    case LinkNextPage:
        if (CMsgListView* lists = GetListView())
            lists->ShowNextPage();
        break;
    case LinkThumbnails:
        // The thumbnails start at offset 0, where the paging links move by one from the current
        // position.
        if (CMsgListView* lists = GetListView())
            lists->PageThumbnails(0);
        break;
    default:
        break;
    }
}

// The edit commands go to the page's engine through ExecWB, without prompting the user.
void CMsgDispView::OnCopy() { ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }

void CMsgDispView::OnSelectAll() { ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }

// The frame's keys would keep these from a form field of the page: the
// page's engine does them there, and nothing elsewhere.
void CMsgDispView::OnCut() { ExecWB(OLECMDID_CUT, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }

void CMsgDispView::OnPaste() { ExecWB(OLECMDID_PASTE, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }

void CMsgDispView::OnUndo() { ExecWB(OLECMDID_UNDO, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }
