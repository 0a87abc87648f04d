// Sending, answering and deleting ChinaRen notes.
#include "providers/chinaren/PrivateStoreChinaRen.h"

#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/HttpClient.h"
#include "core/services/TextUtil.h"
#include "core/services/XmlFile.h"
#include "core/services/XmlText.h"
#include "platform/win/MessageBox.h"
#include "providers/chinaren/site.h"
#include "providers/common/Escape.h"
#include "core/services/NumericId.h"
#include "providers/common/PageScrape.h"
#include "providers/common/Session.h"
#include "providers/common/StoreEvents.h"
#include "providers/common/WriteAnswer.h"

using tavrin::Case;

namespace {

const char kFormKey[] = "<INPUT TYPE=hidden name=\"ZKEY\" value=(.*?)>";
const char kSent[] = "<SCRIPT>alert('发送成功');</SCRIPT>";
const char kHistoryRow[] = "(<tr bgcolor=\"(FFFFFF|E5E5E5)\">.*?</tr>)";
const char kHistoryRowStart[] = "<tr bgcolor=\"(FFFFFF|E5E5E5)\">";
const char kHistoryFields[] = "<tr bgcolor=.*?<td align=.*?<td align=\"center\">(.*?)</td>.*?<td align=\"center\">(.*?)"
                              "</td>.*?<td align=\"center\">(.*?)</td>.*?<td align=\"center\">.*?<input .*?"
                              "value=\"([0-9]*)\".*?</td>";
const char kBoxValue[] = "<input [^>]*value=\"([0-9]*)\"";
const int kMaxCharacters = 150;

CString ClassUrl(const char* format, const CString& classId, const CString& value = CString())
{
    CString path;
    path.Format(format, classId, value);
    return CString("http://") + tavrin::chinaren::kClassHost + path;
}

bool Answered(CHttpClient& client, BOOL ok)
{
    return ok && !client.IsStopped() && client.GetStatusCode() < 400;
}

// Whether the history page may still list the note: some row's number is
// it, or any box on the page carries it, so that a member's words holding
// cell markup cannot hide the row's own box. The same number written with
// leading zeros is the same note.
bool HistoryLists(const CString& page, const CString& id)
{
    for (const CString& row : tavrin::AllMatches(page, kHistoryRow, Case::Insensitive)) {
        std::vector<CString> groups;
        if (tavrin::SearchFirst(row, kHistoryFields, Case::Insensitive, groups) && groups.size() >= 5 &&
            tavrin::IdsEqual(groups[4], id))
            return true;
    }
    for (const CString& box : tavrin::AllMatches(page, kBoxValue, Case::Insensitive))
        if (tavrin::IdsEqual(tavrin::FirstGroup(box, kBoxValue, Case::Insensitive), id))
            return true;
    return false;
}

// Whether the history page was read to its end: one cut short before a
// note's row says nothing of that note.
bool HistoryWhole(const CString& page)
{
    return tavrin::ReadToItsEnd(page, kHistoryRow, kHistoryRowStart, "</html>");
}

} // namespace

bool CPrivateStoreChinaRen::RefuseNote(const CString& content)
{
    const int length = tavrin::CharacterCount(content);
    const char* refusal = nullptr;
    if (length < 1)
        refusal = "对不起，请输入留言内容！";
    else if (length > kMaxCharacters)
        refusal = "对不起，留言内容不能超过150字！";
    if (!refusal)
        return false;
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    MessageBox(account ? account->GetNotifyWnd() : nullptr, refusal, "错误", MB_OK | MB_ICONHAND);
    return true;
}

CPrivateStoreChinaRen::PostResult CPrivateStoreChinaRen::PostNote(CHttpClient& client, const CString& content,
                                                                  const CString& towho)
{
    PrepareHttpClient(&client);
    CSchoolClass* schoolClass = GetSchoolClass();
    const CString classId = schoolClass ? schoolClass->GetId() : CString();
    const CString url = ClassUrl("/online/online_sendmsg.jsp?classuuid=%s", tavrin::EscapeUrl(classId));
    if (!tavrin::SignInFor(*this, &client))
        return PostResult::NotSignedIn;
    CByteArray form;
    if (!Answered(client, client.Request(url, "", form, "")))
        return PostResult::Unreadable;
    std::vector<CString> key;
    if (!tavrin::SearchFirst(tavrin::PageText(form), kFormKey, Case::Insensitive, key) || key.size() < 2)
        return PostResult::Unreadable;
    CString body;
    body.Format("classuuid=%s&towho=%s&add=1&pid=0&send=1&content=%s&ZKEY=%s", classId, towho, UrlEncode(content),
                key[1]);
    client.SetRetryCount(1);
    if (!tavrin::SignInFor(*this, &client))
        return PostResult::NotSignedIn;
    CByteArray reply;
    const BOOL ok = client.Request(url, body, reply, "");
    return tavrin::JudgeWrite(client, ok, reply, schoolClass ? schoolClass->GetAccount() : nullptr, {},
                              tavrin::HoldsText(reply, kSent) ? tavrin::DoneSign::Shown : tavrin::DoneSign::Missing) ==
                   tavrin::WriteOutcome::Done
               ? PostResult::Sent
               : PostResult::Failed;
}

void CPrivateStoreChinaRen::Send(CString, CString content, CString, CString userName, CString, int)
{
    Log("[小纸条]开始发送...");
    bool sent = false;
    // The task that runs this holds the send busy flag. A contact's user
    // name is plain text: encoded, so that a "&" cannot add fields.
    if (!RefuseNote(content)) {
        switch (PostNote(m_sendClient, content, tavrin::EscapeUrl(userName))) {
        case PostResult::NotSignedIn:
            Log("[小纸条]登录失败, 无法发送.");
            tavrin::ShowSignInFailure(*this);
            break;
        case PostResult::Unreadable:
            Log("[小纸条]读取网页错误, 无法发送.");
            break;
        case PostResult::Failed:
            Log("[小纸条]发送失败.");
            break;
        case PostResult::Sent:
            Log("[小纸条]发送成功.");
            sent = true;
            // The texts of a new note are kept by the contact store.
            if (CContactStore* contacts = GetSchoolClass() ? GetSchoolClass()->GetContactStore() : nullptr) {
                contacts->SetComposeContent(CString());
                contacts->SetComposeSubject(CString());
            }
            break;
        }
    }
    // Done only when sent: after a failure its line stays last.
    if (sent)
        Log("[小纸条]发送完成.");
    tavrin::PostClassEvent(*this, 12);
}

void CPrivateStoreChinaRen::Reply(CString, CString content, CString, CString userName, CString, int noteNumber)
{
    Log("[小纸条]开始回复...");
    bool sent = false;
    // The task that runs this holds the reply busy flag. The note's user
    // name is the site's own link value, already encoded.
    if (!RefuseNote(content)) {
        switch (PostNote(m_replyClient, content, userName)) {
        case PostResult::NotSignedIn:
            Log("[小纸条]登录失败, 无法回复.");
            tavrin::ShowSignInFailure(*this);
            break;
        case PostResult::Unreadable:
            Log("[小纸条]读取网页错误, 无法回复.");
            break;
        case PostResult::Failed:
            Log("[小纸条]回复失败.");
            break;
        case PostResult::Sent: {
            Log("[小纸条]回复成功.");
            sent = true;
            SetComposeContent(CString());
            SetComposeSubject(CString());
            tavrin::MarkNoteReplied(*this, noteNumber);
            break;
        }
        }
    }
    if (sent)
        Log("[小纸条]回复完成.");
    tavrin::PostClassEvent(*this, 12);
}

void CPrivateStoreChinaRen::Delete(CStringArray& custoIds, int)
{
    Log("[小纸条]开始删除...");

    // The site answers a delete with the history page: a note leaves here
    // only when that page no longer lists it, and one it still lists was
    // refused. When the delete got no answer, or one cut short, the history
    // page is read once more. A note without a number of the site cannot be
    // asked about.
    const std::vector<tavrin::SiteDeleteTarget> targets = tavrin::ListedDeleteTargets(*this, custoIds);

    // The task that runs this holds the delete busy flag.
    PrepareHttpClient(&m_deleteClient);
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    const CString classId = tavrin::EscapeUrl(schoolClass ? schoolClass->GetId() : CString());
    CString line;
    for (size_t n = 0; n < targets.size() && !m_deleteClient.IsStopped(); ++n) {
        const CString& id = targets[n].id;
        if (id.IsEmpty()) {
            Log("[小纸条]小纸条没有编号, 无法从网站上删除.");
            continue;
        }
        line.Format("[小纸条]开始删除留言, 编号%s...", id);
        Log(line);
        if (!tavrin::SignInFor(*this, &m_deleteClient)) {
            Log("[小纸条]登录失败, 无法删除小纸条.");
            tavrin::ShowSignInFailure(*this);
            break;
        }
        CByteArray history;
        const CString url =
            ClassUrl("/online/online_gethistory.jsp?classuuid=%s&del=1&tm=%s", classId, tavrin::EscapeUrl(id));
        BOOL read = m_deleteClient.Request(url, "", history, "");
        const bool asked = !tavrin::IsNonAnswer(m_deleteClient, read, history, account);
        // The delete's own answer tells only when it is the whole history.
        const bool answered = asked && HistoryWhole(tavrin::PageText(history));
        if (!answered && !m_deleteClient.IsStopped() && tavrin::SignInFor(*this, &m_deleteClient)) {
            history.RemoveAll();
            read = m_deleteClient.Request(ClassUrl("/online/online_gethistory.jsp?classuuid=%s", classId), "",
                                          history, "");
        }
        const CString page = tavrin::PageText(history);
        const bool checked = !tavrin::IsNonAnswer(m_deleteClient, read, history, account) && HistoryWhole(page);
        const bool deleted = checked && !HistoryLists(page, id);
        // Written to the file before it is told done; a write that fails says so first.
        if (deleted)
            tavrin::RemoveDeletedRecord(*this, targets[n].key);
        if (!deleted)
            line.Format("[小纸条]删除小纸条失败, 编号%s.", id);
        else if (answered)
            line.Format("[小纸条]成功删除小纸条, 编号%s...", id);
        else
            line.Format("[小纸条]删除小纸条成功, 编号%s.", id);
        Log(line);
        if (!deleted && asked && checked)
            NoteRefusedDelete(targets[n].key.ownId);
    }
    Log("[小纸条]删除完成.");
    tavrin::PostClassEvent(*this, 6);
}
