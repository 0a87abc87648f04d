// Posting to the message board: a new message, a reply, and deleting
// messages from the store and the board.
#include "providers/5460/MessageStore5460.h"
#include "providers/common/StoreEvents.h"
#include "providers/common/PageScrape.h"
#include "providers/common/Session.h"
#include "providers/common/WriteAnswer.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/StringTokenizer.h"
#include "core/services/TextUtil.h"
#include "core/services/XmlText.h"
#include "platform/win/MessageBox.h"
#include "providers/5460/MessageText.h"
#include "providers/5460/PostedText.h"
#include "providers/5460/SignIn.h"
#include "providers/common/Escape.h"

#include <set>
#include <string>
#include <vector>

using tavrin::Case;
using tavrin::CharacterCount;
using tavrin::p5460::FirstPiece;
using tavrin::p5460::IsOwnPost;
using tavrin::p5460::ShownText;

namespace {

const char kIllegalText[] = "对不起，留言中包含非法字符：\n“<”“>”“&lt”“&gt;”！";
const char kReplyForm[] = ">回帖内容：（注意换行，不能超过2000个字节）<";
// The start of a message block or of a reply on a message's own page.
const char kMessageOrReply[] = "(<span class=\"style7\">主题\\:</span>|<span class=\"style59\">)";
const char kNoRight[] = "<p align=\"center\">对不起，你无权删除该留言</td>";

bool HasIllegalText(const CString& text)
{
    return text.Find("<") >= 0 || text.Find(">") >= 0 || text.Find("&lt") >= 0 || text.Find("&gt;") >= 0;
}

// Whether the request reached the board and was answered with a page of it:
// an empty answer, an error or a page that asks to sign in means nothing.
bool Answered(CClassStore& store, CHttpClient& client, BOOL ok, const CByteArray& bytes)
{
    CSchoolClass* schoolClass = store.GetSchoolClass();
    return !tavrin::IsNonAnswer(client, ok, bytes, schoolClass ? schoolClass->GetAccount() : nullptr);
}

} // namespace

// Every board id the store holds, messages and replies: an item already
// stored is no proof of a new post.
std::set<std::string> CMessageStore5460::StoredBoardIds()
{
    std::set<std::string> ids;
    CXmlCursor cursor(Xml());
    Xml().ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("message") || !cursor.FindChildElem("item"))
        return ids;
    do {
        CStringArray pieces;
        SplitString(cursor.GetAttrib("id"), tavrin::p5460::kReplySeparator, pieces);
        for (INT_PTR i = 0; i < pieces.GetSize(); ++i)
            ids.insert(pieces[i].Str());
    } while (Xml().FindNextElem(TRUE, cursor.GetId()));
    return ids;
}

// The board's answer to a post says little: the post counts when the board,
// read again, shows it under this account. A send is looked for on the
// first list page, a reply on its message's own page.
bool CMessageStore5460::IsOnBoard(CHttpClient& client, const CString& subject, const CString& text,
                                  const CString& targetId)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    const std::set<std::string> stored = StoredBoardIds();
    if (!Login(&client))
        return false;
    const CString classId = tavrin::EscapeUrl(ClassId());
    CString path;
    if (targetId.IsEmpty())
        path.Format("/gy5460/jsp/liuyan/liuyan.jsp?classID=%s&PageNum=1", classId);
    else
        path.Format("/gy5460/jsp/liuyan/critique.jsp?liuyanID=%s&classID=%s", tavrin::EscapeUrl(targetId), classId);
    CByteArray bytes;
    BOOL ok = client.Request("http://" + WebHost() + path, "", bytes, "");
    if (!Answered(*this, client, ok, bytes))
        return false;
    const CString page = tavrin::PageText(bytes);
    const std::string typed = ShownText(text);
    if (targetId.IsEmpty()) {
        for (const CString& block : tavrin::AllMatches(page, tavrin::p5460::kListBlockPattern, Case::Insensitive)) {
            std::vector<CString> match;
            if (!tavrin::SearchFirst(block, tavrin::p5460::kListFieldPattern, Case::Insensitive, match))
                continue;
            CString title = match[1];
            title.Replace("<font color=green>(置顶)</font>", "");
            const CString memberId = tavrin::FirstGroup(match[4], tavrin::p5460::kMemberPattern, Case::Insensitive);
            if (!stored.count(match[6].Str()) && IsOwnPost(account, memberId, match[5]) && ShownText(match[3]) == typed &&
                ShownText(title) == ShownText(subject))
                return true;
        }
        return false;
    }
    std::vector<CString> area;
    if (!tavrin::SearchFirst(page, tavrin::p5460::kReplyAreaPattern, Case::Insensitive, area))
        return false;
    for (const CString& reply : tavrin::AllMatches(area[1], tavrin::p5460::kReplyBlockPattern, Case::Insensitive)) {
        std::vector<CString> match;
        if (tavrin::SearchFirst(reply, tavrin::p5460::kReplyFieldPattern, Case::Insensitive, match) &&
            !stored.count(match[5].Str()) && IsOwnPost(account, match[3], match[4]) && ShownText(match[2]) == typed)
            return true;
    }
    return false;
}

int CMessageStore5460::GetContentLength()
{
    return CharacterCount(GetComposeContent());
}

int CMessageStore5460::Confirm(const char* text)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    return MessageBox(account ? account->GetNotifyWnd() : nullptr, text, "信息", MB_OKCANCEL | MB_ICONEXCLAMATION);
}

void CMessageStore5460::Refuse(const char* text)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    MessageBox(account ? account->GetNotifyWnd() : nullptr, text, "错误", MB_OK | MB_ICONHAND);
}

void CMessageStore5460::Send(CString subject, CString text, int)
{
    Log("[留言]开始发送...");
    bool sent = false;
    const int textLength = CharacterCount(text);
    const int subjectLength = CharacterCount(subject);
    do {
        if (subjectLength == 0 && Confirm("您的留言主题为空，就这样发送？") != IDOK) {
            Log("[留言]主题为空, 放弃发送...");
            break;
        }
        if (textLength == 0 && Confirm("您的留言为空，就这样发送？") != IDOK) {
            Log("[留言]内容为空, 放弃发送...");
            break;
        }
        if (HasIllegalText(text)) {
            Refuse(kIllegalText);
            break;
        }
        if (subjectLength > 30) {
            Refuse("对不起，留言主题不能多于30个字！");
            break;
        }
        if (textLength > 2000) {
            Refuse("对不起，留言不能多于2000个字！");
            break;
        }

        // The task that runs this holds the send busy flag.
        PrepareHttpClient(&m_sendClient);
        m_sendClient.SetRetryCount(1);
        CString body;
        body.Format("Subject=%s&Info=%s&classID=%s", UrlEncode(subject), UrlEncode(text), UrlEncode(ClassId()));
        if (!Login(&m_sendClient)) {
            Log("[留言]登录失败, 无法发送留言.");
            tavrin::ShowSignInFailure(*this);
            break;
        }
        CByteArray reply;
        BOOL ok = m_sendClient.Request("http://" + WebHost() + "/gy5460/jsp/liuyan/input.jsp", body, reply, "");
        if (!Answered(*this, m_sendClient, ok, reply) || !IsOnBoard(m_sendClient, subject, text, CString())) {
            Log("[留言]发送失败.");
            Log("[留言]为避免重复, 请先更新后再重试.");
            break;
        }
        Log("[留言]发送成功.");
        SetComposeSubject(CString());
        SetComposeContent(CString());
        sent = true;
    } while (false);

    // Done only when sent: after a failure or a refusal its line stays last.
    if (sent)
        Log("[留言]发送完成.");
    PostEvent(9);
    if (sent)
        StartUpdate(0, 0);
}

void CMessageStore5460::Reply(CString, CString text, CString targetId, int)
{
    Log("[留言]开始回复...");
    bool sent = false;
    do {
        if (HasIllegalText(text)) {
            Refuse(kIllegalText);
            break;
        }
        if (CharacterCount(text) > 1000) {
            Refuse("对不起，留言不能多于1000个字！");
            break;
        }

        // The task that runs this holds the reply busy flag.
        PrepareHttpClient(&m_replyClient);
        m_replyClient.SetRetryCount(1);
        CString body;
        body.Format("liuyanID=%s&Info=%s&classID=%s", UrlEncode(targetId), UrlEncode(text), UrlEncode(ClassId()));
        if (!Login(&m_replyClient)) {
            Log("[留言]登录失败, 无法回复留言.");
            tavrin::ShowSignInFailure(*this);
            break;
        }
        CByteArray reply;
        BOOL ok =
            m_replyClient.Request("http://" + WebHost() + "/gy5460/jsp/liuyan/inputCritique.jsp", body, reply, "");
        if (!Answered(*this, m_replyClient, ok, reply) || !IsOnBoard(m_replyClient, CString(), text, targetId)) {
            Log("[留言]回复失败.");
            Log("[留言]为避免重复, 请先更新后再重试.");
            break;
        }
        Log("[留言]回复成功.");
        SetComposeSubject(CString());
        SetComposeContent(CString());
        sent = true;
    } while (false);

    if (sent)
        Log("[留言]回复完成.");
    PostEvent(10);
    if (sent)
        StartUpdate(0, 0);
}

// Removes a message from the document and the list. It is found by its own
// id: an update may have stored it again under another custo_id meanwhile.
void CMessageStore5460::RemoveStoredMessage(const CString& custoId, const CString& id)
{
    ItemsLock lock = LockItems();
    CXmlCursor cursor(Xml());
    Xml().ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("message"))
        return;
    CString storedCustoId = custoId;
    if (!id.IsEmpty() && cursor.FindChildElem("item")) {
        do {
            if (FirstPiece(cursor.GetAttrib("id")) == id) {
                storedCustoId = cursor.GetAttrib("custo_id");
                break;
            }
        } while (Xml().FindNextElem(TRUE, cursor.GetId()));
        Xml().OutOfElem(cursor.GetId());
    }
    Xml().ResetPos(cursor.GetId());
    if (cursor.FindChildElem("message") &&
        cursor.FindChildElemWithAttrib("item", "custo_id", XmlEscapeString(storedCustoId))) {
        const bool same = id.IsEmpty() || FirstPiece(cursor.GetAttrib("id")) == id;
        Xml().OutOfElem(cursor.GetId());
        if (same)
            cursor.RemoveChildElemWithAttrib("item", "custo_id", XmlEscapeString(storedCustoId));
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItem(i)->m_custoId == storedCustoId && (id.IsEmpty() || GetItem(i)->m_id == id)) {
            CStoreItem* item = GetItem(i);
            RemoveItem(i);
            delete item;
            break;
        }
    }
}

void CMessageStore5460::Delete(CStringArray& custoIds, int)
{
    Log("[留言]开始删除...");

    // A message the board knows goes when the board confirms its deletion: a
    // refused or failed one stays on the board, so it stays here too. One
    // without an id of the board cannot be asked about, and stays.
    struct Target {
        CString custoId;
        CString id;
    };
    std::vector<Target> targets;
    int unnumbered = 0;
    {
        ItemsLock lock = LockItems();
        FindDeleteTargets(custoIds);
        CXmlCursor cursor(Xml());
        for (INT_PTR n = 0; n < custoIds.GetSize(); ++n) {
            const CString& custoId = custoIds[n];
            bool listed = false;
            for (int i = 0; i < GetItemCount() && !listed; ++i)
                listed = GetItem(i)->m_custoId == custoId;
            if (!listed)
                continue;
            CString id;
            Xml().ResetPos(cursor.GetId());
            if (cursor.FindChildElem("message") &&
                cursor.FindChildElemWithAttrib("item", "custo_id", XmlEscapeString(custoId)))
                id = FirstPiece(cursor.GetAttrib("id"));
            if (id.IsEmpty())
                ++unnumbered;
            else
                targets.push_back({custoId, id});
        }
    }
    for (int n = 0; n < unnumbered; ++n)
        Log("[留言]留言没有编号, 无法从网站上删除.");

    // The task that runs this holds the delete busy flag.
    PrepareHttpClient(&m_deleteClient);
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    const CString host = "http://" + WebHost();
    const CString classId = tavrin::EscapeUrl(ClassId());
    for (size_t n = 0; n < targets.size() && !m_deleteClient.IsStopped(); ++n) {
        const CString& id = targets[n].id;
        CString line;
        line.Format("[留言]开始删除留言, 编号%s...", id);
        Log(line);
        if (!Login(&m_deleteClient)) {
            Log("[留言]登录失败, 无法删除留言.");
            tavrin::ShowSignInFailure(*this);
            break;
        }
        CString path;
        path.Format("/gy5460/jsp/liuyan/deleteLiuyan.jsp?liuyanID=%s&classID=%s", tavrin::EscapeUrl(id), classId);
        CByteArray reply;
        BOOL ok = m_deleteClient.Request(host + path, "", reply, "");
        const tavrin::WriteOutcome outcome = tavrin::JudgeWrite(m_deleteClient, ok, reply, account, {kNoRight});
        const bool answered = outcome != tavrin::WriteOutcome::Unconfirmed;
        if (outcome == tavrin::WriteOutcome::Refused) {
            line.Format("[留言]无权删除该留言, 编号%s...", id);
            Log(line);
            NoteRefusedDelete(id);
            continue;
        }
        // Whatever the delete answered, the message's own page tells whether
        // it is gone: it shows its reply form while it exists. A page that
        // is none (empty, an error, the sign-in page) tells nothing, nor
        // does one cut short before the form would have come: the page of a
        // message gone shows no message and no reply, and comes to its end.
        // A member's words stand only after such markup, so no words can end
        // a page cut short in a way that reads as this one.
        bool gone = false;
        if (!m_deleteClient.IsStopped() && Login(&m_deleteClient)) {
            path.Format("/gy5460/jsp/liuyan/critique.jsp?liuyanID=%s&classID=%s", tavrin::EscapeUrl(id), classId);
            CByteArray check;
            BOOL checked = m_deleteClient.Request(host + path, "", check, "");
            const CString page = tavrin::PageText(check);
            gone = !tavrin::IsNonAnswer(m_deleteClient, checked, check, account) &&
                   !tavrin::HoldsText(check, kReplyForm) &&
                   tavrin::FirstGroup(page, kMessageOrReply, tavrin::Case::Insensitive).IsEmpty() &&
                   tavrin::ClosesWith(page, "</html>");
        }
        // Written to the file before it is told done; a write that fails says so first.
        if (gone) {
            RemoveStoredMessage(targets[n].custoId, id);
            SaveSiteChange();
        }
        if (!gone)
            line.Format("[留言]删除留言失败, 编号%s.", id);
        else if (answered)
            line.Format("[留言]成功删除留言, 编号%s...", id);
        else
            line.Format("[留言]成功删除留言, 编号%s.", id);
        Log(line);
    }

    Log("[留言]删除完成.");
    PostEvent(5);
}
