// Posting to the board: new messages and replies with their verification
// code, the class vote's ballot, and deleting messages.
#include "providers/chinaren/MessageStoreChinaRen.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/HttpClient.h"
#include "core/services/TextUtil.h"
#include "core/services/XmlFile.h"
#include "platform/base/Time.h"
#include "platform/win/MessageBox.h"
#include "providers/chinaren/AuthCode.h"
#include "providers/chinaren/site.h"
#include "providers/common/Escape.h"
#include "providers/common/PageScrape.h"
#include "providers/common/Session.h"
#include "providers/common/StoreEvents.h"
#include "providers/common/WriteAnswer.h"

#include <vector>

namespace {

const char kWordsPath[] = "/class/class_leaveword.jsp";
const char kWordsForm[] = "classuuid=%s&type=0&isedit=+&met=add&msgtype=1&wordid=0&add=1&remLen=%d&ark=%s&tm=%s&words=%s";
const char kVotePath[] = "/class/class_vote.jsp?action=VOTE";
const char kDeletePath[] = "/class/class_leaveword.jsp?type=2&wordid=%s&classuuid=%s&met=del&add=1";
const char kCheckPath[] = "/class/class_leaveword.jsp?type=2&wordid=%s&classuuid=%s&msgtype=1&met=edit&add=1";
const char kRejected[] = "请输入正确的认证信息";
const char kVoted[] = "<script language=\"JavaScript\">window.location.href='class_vote.jsp?classuuid=";
const char kGone[] = "<SCRIPT>alert('装入留言失败');history.go(-1);</SCRIPT>";
const char kEditBox[] = "(<textarea)";
const int kMaxCharacters = 1000;

CString ClassUrl(const CString& pathAndQuery)
{
    return CString("http://") + tavrin::chinaren::kClassHost + pathAndQuery;
}

} // namespace

bool CMessageStoreChinaRen::MayPost(const CString& text)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    HWND owner = account ? account->GetNotifyWnd() : nullptr;
    const int length = tavrin::CharacterCount(text);
    if (length == 0 &&
        MessageBox(owner, "您的留言为空，就这样发送？", "信息", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
        Log("[留言]内容为空, 放弃发送.");
        return false;
    }
    if (length > kMaxCharacters) {
        MessageBox(owner, "对不起，留言不能超过1000个字！", "错误", MB_OK | MB_ICONHAND);
        Log("[留言]内容太长, 放弃发送.");
        return false;
    }
    return true;
}

bool CMessageStoreChinaRen::PostWords(CHttpClient& client, const CString& text, const char* verb,
                                      const CString& currentId, WPARAM rejectEvent, WPARAM askEvent)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (!account)
        return false;
    PrepareHttpClient(&client);
    client.SetRetryCount(1);
    CString line;
    if (!tavrin::SignInFor(*this, &client)) {
        line.Format("[留言]登录失败, 无法%s.", verb);
        Log(line);
        tavrin::ShowSignInFailure(*this);
        return false;
    }
    // The code and key are read after the sign-in, which gives the store a
    // new key; a code typed for an older picture is asked for again, not sent.
    CString code, key;
    switch (tavrin::chinaren::CheckCodeForPost(client, this, tavrin::chinaren::kMessageAuthKind, currentId, code,
                                               key)) {
    case tavrin::chinaren::CodeForPost::Ready:
        break;
    case tavrin::chinaren::CodeForPost::Ask:
        PostEvent(askEvent);
        Log("[留言]请输入新的验证码.");
        return false;
    case tavrin::chinaren::CodeForPost::NoPicture:
        Log("[留言]读取验证码失败.");
        line.Format("[留言]%s失败.", verb);
        Log(line);
        return false;
    }
    const CString words = UrlEncode(text);
    CString body;
    body.Format(kWordsForm, schoolClass->GetId(), kMaxCharacters - words.GetLength(), code, key, words);
    client.SetAcceptCookies(TRUE);
    CByteArray reply;
    const BOOL ok = client.Request(ClassUrl(kWordsPath), body, reply, "");
    // The board shows no text of its own for a post taken: only what is no
    // answer at all (an empty one, an error, the sign-in page) keeps the
    // text as unsent.
    const tavrin::WriteOutcome outcome = tavrin::JudgeWrite(client, ok, reply, account, {kRejected});
    if (outcome == tavrin::WriteOutcome::Unconfirmed) {
        line.Format("[留言]%s失败.", verb);
        Log(line);
        Log("[留言]为避免重复, 请先更新后再重试.");
        client.SetAcceptCookies(FALSE);
        return false;
    }
    // The answer may renew the session; an empty jar never replaces it.
    const CString cookies = client.GetCookies();
    if (!cookies.IsEmpty()) {
        account->SetCookie(cookies);
        account->SetCookieTime(CTime::GetCurrentTime());
    }
    client.SetAcceptCookies(FALSE);
    if (outcome == tavrin::WriteOutcome::Refused) {
        if (tavrin::chinaren::RefreshRejectedCode(&client, this, tavrin::chinaren::kMessageAuthKind, currentId))
            PostEvent(rejectEvent);
        Log("[留言]认证信息错误.");
        line.Format("[留言]%s失败.", verb);
        Log(line);
        return false;
    }
    line.Format("[留言]%s成功.", verb);
    Log(line);
    SetComposeSubject(CString());
    SetComposeContent(CString());
    return true;
}

void CMessageStoreChinaRen::Send(CString, CString text, int)
{
    Log("[留言]开始发送...");
    // The task that runs this holds the send busy flag.
    const bool sent = MayPost(text) && PostWords(m_sendClient, text, "发送", CString(), 14, 30);
    PostEvent(9);
    if (sent)
        StartUpdate(0, 0);
}

void CMessageStoreChinaRen::Reply(CString, CString text, CString, int)
{
    Log("[留言]开始回复...");
    // The site has no threads: a reply is a message addressed to the author.
    CString current;
    CMessageItemChinaRen item;
    ReadCurrentItem(current, item);
    if (!current.IsEmpty())
        text = "To " + item.m_user + ": " + text;
    // The task that runs this holds the reply busy flag.
    const bool sent = MayPost(text) && PostWords(m_replyClient, text, "回复", current, 16, 32);
    PostEvent(10);
    if (sent)
        StartUpdate(0, 0);
}

void CMessageStoreChinaRen::Vote(CByteArray& form, int)
{
    Log("[留言]开始投票...");
    // The ballot is shown without its button from now on, whatever the
    // site answers, so it is not sent twice.
    {
        CXmlCursor cursor(Xml());
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message", TRUE) && cursor.FindChildElem("vote") && cursor.FindChildElem("item")) {
            CMessageItemChinaRen vote;
            CMessageItemChinaRen::ReadXml(&vote, &cursor);
            vote.m_content.Replace(tavrin::chinaren::kVoteButton, "");
            CMessageItemChinaRen::WriteXml(&vote, &cursor);
        }
    }
    // The task that runs this holds the vote busy flag.
    PrepareHttpClient(&m_voteClient);
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    const int size = static_cast<int>(form.GetSize());
    int length = 0;
    while (length < size && form[length] != 0)
        ++length;
    const CString body(reinterpret_cast<const char*>(form.GetData()), length);
    bool voted = false;
    if (!tavrin::SignInFor(*this, &m_voteClient)) {
        Log("[留言]登录失败, 无法投票.");
        tavrin::ShowSignInFailure(*this);
    } else {
        CByteArray reply;
        const BOOL ok = m_voteClient.Request(ClassUrl(kVotePath), body, reply, "");
        if (tavrin::IsNonAnswer(m_voteClient, ok, reply, account))
            Log("[留言]投票失败.");
        else if (tavrin::JudgeWrite(m_voteClient, ok, reply, account, {},
                                    tavrin::HoldsText(reply, kVoted) ? tavrin::DoneSign::Shown
                                                                     : tavrin::DoneSign::Missing) ==
                 tavrin::WriteOutcome::Done) {
            Log("[留言]投票成功.");
            voted = true;
        } else
            Log("[留言]未知错误, 无法投票.");
    }
    // "完成" after a failure line would read as a vote taken.
    if (voted)
        Log("[留言]投票完成.");
    PostEvent(13);
    if (voted)
        StartUpdate(0, 0);
}

void CMessageStoreChinaRen::Delete(CStringArray& custoIds, int)
{
    Log("[留言]开始删除...");
    // The chosen messages stay until the board shows them gone: the
    // message's edit page is asked before and after each delete, and only
    // "装入留言失败" there after, not before, takes a message out. A message the board answered for and still holds
    // was refused; one without a number of the board cannot be asked about.
    const std::vector<tavrin::SiteDeleteTarget> targets = tavrin::ListedDeleteTargets(*this, custoIds);

    // The task that runs this holds the delete busy flag.
    PrepareHttpClient(&m_deleteClient);
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    const CString classId = tavrin::EscapeUrl(schoolClass ? schoolClass->GetId() : CString());
    CString line;
    CString path;
    for (size_t n = 0; n < targets.size() && !m_deleteClient.IsStopped(); ++n) {
        const CString& ownId = targets[n].id;
        if (ownId.IsEmpty()) {
            Log("[留言]留言没有编号, 无法从网站上删除.");
            continue;
        }
        const CString id = tavrin::EscapeUrl(ownId);
        line.Format("[留言]开始删除留言, 编号%s...", ownId);
        Log(line);
        if (!tavrin::SignInFor(*this, &m_deleteClient)) {
            Log("[留言]登录失败, 无法删除留言.");
            tavrin::ShowSignInFailure(*this);
            break;
        }
        // The sign counts only where the message's edit page did not show it
        // before the delete: a member's words can carry it, and the board
        // may show it for a message it would not load for the user.
        CByteArray before;
        path.Format(kCheckPath, id, classId);
        const BOOL readBefore = m_deleteClient.Request(ClassUrl(path), "", before, "");
        const bool signTells = !tavrin::IsNonAnswer(m_deleteClient, readBefore, before, account) &&
                               !tavrin::HoldsText(before, kGone);
        CByteArray reply;
        path.Format(kDeletePath, id, classId);
        const BOOL sent = m_deleteClient.Request(ClassUrl(path), "", reply, "");
        const bool asked = !tavrin::IsNonAnswer(m_deleteClient, sent, reply, account);
        bool checked = false;
        bool gone = false;
        if (!m_deleteClient.IsStopped() && tavrin::SignInFor(*this, &m_deleteClient)) {
            CByteArray check;
            path.Format(kCheckPath, id, classId);
            const BOOL read = m_deleteClient.Request(ClassUrl(path), "", check, "");
            checked = signTells && !tavrin::IsNonAnswer(m_deleteClient, read, check, account);
            // An edit page, which shows a message still there, has its box
            // for the words; the answer for a message gone has nothing to edit.
            gone = checked && tavrin::HoldsText(check, kGone) &&
                   tavrin::FirstGroup(tavrin::PageText(check), kEditBox, tavrin::Case::Insensitive).IsEmpty();
        }
        // Written to the file before it is told done; a write that fails says so first.
        if (gone)
            tavrin::RemoveDeletedRecord(*this, targets[n].key);
        if (!gone)
            line.Format("[留言]删除留言失败, 编号%s.", ownId);
        else if (asked)
            line.Format("[留言]成功删除留言, 编号%s...", ownId);
        else
            line.Format("[留言]成功删除留言, 编号%s.", ownId);
        Log(line);
        if (!gone && asked && checked)
            NoteRefusedDelete(targets[n].key.ownId);
    }
    Log("[留言]删除完成.");
    PostEvent(5);
}
