// Sending, answering and deleting 5460 notes, and the page of one note.
#include "providers/5460/PrivateStore5460.h"
#include "providers/common/PageScrape.h"

#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/FolderUtil.h"
#include "core/services/TextUtil.h"
#include "core/services/XmlText.h"
#include "platform/base/CodePage.h"
#include "platform/win/MessageBox.h"
#include "providers/common/HtmlSanitizer.h"
#include "core/services/NumericId.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/StoreEvents.h"
#include "providers/common/WriteAnswer.h"

namespace {

const char kSentText[] = "同学悄悄话发送成功！";
const int kMaxSubject = 60;
const int kMaxContent = 2000;

} // namespace

bool CPrivateStore5460::RefuseNote(const CString& subject, const CString& content)
{
    const int subjectChars = tavrin::GbkCharCount(subject.View());
    const int contentChars = tavrin::GbkCharCount(content.View());
    const char* refusal = nullptr;
    if (subjectChars == 0 || contentChars == 0)
        refusal = "请输入想要发送的主题和信息！";
    else if (contentChars > kMaxContent)
        refusal = "输入的悄悄话内容长度不能大于2000个字！";
    else if (subjectChars > kMaxSubject)
        refusal = "输入的悄悄话主题长度不能大于60个字！";
    if (!refusal)
        return false;
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    MessageBox(account ? account->GetNotifyWnd() : nullptr, refusal, "错误", MB_OK | MB_ICONHAND);
    return true;
}

CPrivateStore5460::PostResult CPrivateStore5460::PostNote(CHttpClient& client, const CString& subject,
                                                          const CString& content, const CString& receiverId,
                                                          const CString& receiverName)
{
    PrepareHttpClient(&client);
    client.SetRetryCount(1);
    CSchoolClass* schoolClass = GetSchoolClass();
    // Every value is encoded: a "&" in a subject or a name would cut the form.
    CString form;
    form.Format("Title=%s&Info=%s&classID=%s&Operation=1&ReceiverID=%s&ReceiverName=%s", UrlEncode(subject),
                UrlEncode(content), UrlEncode(schoolClass ? schoolClass->GetId() : CString()), UrlEncode(receiverId),
                UrlEncode(receiverName));
    if (!Login(client))
        return PostResult::NotSignedIn;
    CByteArray reply;
    const BOOL ok = client.Request(SubmitUrl(), form, reply, "");
    return tavrin::JudgeWrite(client, ok, reply, schoolClass ? schoolClass->GetAccount() : nullptr, {},
                              tavrin::HoldsText(reply, kSentText) ? tavrin::DoneSign::Shown
                                                                  : tavrin::DoneSign::Missing) ==
                   tavrin::WriteOutcome::Done
               ? PostResult::Sent
               : PostResult::Failed;
}

void CPrivateStore5460::Send(CString subject, CString content, CString realName, CString, CString receiverId, int)
{
    Log("[悄悄话]开始发送...");
    bool sent = false;
    if (!RefuseNote(subject, content)) {
        switch (PostNote(m_sendClient, subject, content, receiverId, realName)) {
        case PostResult::NotSignedIn:
            Log("[悄悄话]登录失败, 无法发送.");
            tavrin::ShowSignInFailure(*this);
            break;
        case PostResult::Failed:
            Log("[悄悄话]发送失败.");
            break;
        case PostResult::Sent:
            Log("[悄悄话]发送成功.");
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
        Log("[悄悄话]发送完成.");
    Post(12);
}

void CPrivateStore5460::Reply(CString subject, CString content, CString realName, CString, CString userId,
                              int noteNumber)
{
    Log("[悄悄话]开始回复...");
    bool sent = false;
    if (!RefuseNote(subject, content)) {
        // The answer goes to the sender by the name the note was stored with.
        switch (PostNote(m_replyClient, subject, content, userId, realName)) {
        case PostResult::NotSignedIn:
            Log("[悄悄话]登录失败, 无法回复.");
            tavrin::ShowSignInFailure(*this);
            break;
        case PostResult::Failed:
            Log("[悄悄话]回复失败.");
            break;
        case PostResult::Sent: {
            Log("[悄悄话]回复成功.");
            sent = true;
            SetComposeContent(CString());
            SetComposeSubject(CString());
            tavrin::MarkNoteReplied(*this, noteNumber);
            break;
        }
        }
    }
    if (sent)
        Log("[悄悄话]回复完成.");
    Post(12);
}

void CPrivateStore5460::Delete(CStringArray& custoIds, int)
{
    Log("[悄悄话]开始删除...");

    // A note stays until the site has answered its delete with a page of
    // its own; a failed request, an error, an empty answer or the sign-in
    // page is none, and then the list page tells whether the note is gone.
    // A note without a number of the site cannot be asked about.
    const std::vector<tavrin::SiteDeleteTarget> targets = tavrin::ListedDeleteTargets(*this, custoIds);

    PrepareHttpClient(&m_deleteClient);
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    const CString classId = schoolClass ? schoolClass->GetId() : CString();
    for (size_t n = 0; n < targets.size() && !m_deleteClient.IsStopped(); ++n) {
        const CString& id = targets[n].id;
        if (id.IsEmpty()) {
            Log("[悄悄话]悄悄话没有编号, 无法从网站上删除.");
            continue;
        }
        CString line;
        line.Format("[悄悄话]开始删除悄悄话, 编号%s...", id);
        Log(line);
        if (!Login(m_deleteClient)) {
            Log("[悄悄话]登录失败, 无法删除悄悄话.");
            tavrin::ShowSignInFailure(*this);
            break;
        }
        CString form;
        form.Format("classID=%s&Operation=2&isDelete=%s", UrlEncode(classId), UrlEncode(id));
        CByteArray reply;
        const BOOL sent = m_deleteClient.Request(SubmitUrl(), form, reply, "");
        if (tavrin::JudgeWrite(m_deleteClient, sent, reply, account) == tavrin::WriteOutcome::Done) {
            // Written to the file before it is told done; a write that fails says so first.
            tavrin::RemoveDeletedRecord(*this, targets[n].key);
            line.Format("[悄悄话]成功删除留言, 编号%s...", id);
            Log(line);
            continue;
        }
        // No answer of the site: the whole list page tells whether the note is
        // gone; a page that is not the list, or one cut short, tells nothing.
        bool deleted = false;
        CByteArray list;
        if (!m_deleteClient.IsStopped()) {
            const BOOL read = m_deleteClient.Request(ListUrl(), "", list, "");
            const CString page = tavrin::PageText(list);
            if (!tavrin::IsNonAnswer(m_deleteClient, read, list, account) && tavrin::p5460::IsWholeNoteList(page)) {
                deleted = !tavrin::p5460::ListsNote(page, id);
            }
        }
        if (deleted)
            tavrin::RemoveDeletedRecord(*this, targets[n].key);
        line.Format(deleted ? "[悄悄话]删除悄悄话成功, 编号%s." : "[悄悄话]删除悄悄话失败, 编号%s.", id);
        Log(line);
    }

    Log("[悄悄话]删除完成.");
    Post(6);
}

CString CPrivateStore5460::RenderPage(CString custoId)
{
    CString page;
    if (!tavrin::ReadTemplateFile(GetAppDir() + "\\styles\\5460\\default\\private.html", page))
        return CString();
    CPrivateItem5460 item;
    if (!custoId.IsEmpty()) {
        CXmlCursor cursor(Xml());
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("private", FALSE) &&
            cursor.FindChildElemWithAttrib("item", "custo_id", XmlEscapeString(custoId)))
            CPrivateItem5460::ReadXml(&item, &cursor);
    }
    // The body is remote HTML and goes into the page as HTML: it is cleaned
    // first. Every value is escaped for its script string.
    tavrin::FillScriptDataBlock(page, "在线信息",
                                {item.m_title, tavrin::SanitizeHtml(item.m_content), item.m_realName, item.m_userId,
                                 item.m_time, item.m_replyStatus == "yes" ? CString("是") : CString("否")});
    return page;
}
