#include "providers/5460/ContactStore5460.h"
#include "providers/common/StoreEvents.h"
#include "providers/common/PageScrape.h"

#include "core/model/Account.h"
#include "core/model/ModelEvents.h"
#include "core/model/SchoolClass.h"
#include "core/services/FolderUtil.h"
#include "providers/5460/RecordSplit.h"
#include "providers/5460/SignIn.h"
#include "providers/5460/TextArea.h"
#include "providers/common/PageTemplate.h"
#include "platform/win/WinMessage.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

using tavrin::p5460::FieldAt;

namespace {

const char kMemberPage[] = "/gy5460/jsp/person/person.jsp?classID=%s";
const char kVisitPage[] = "/gy5460/jsp/txlClass/visitCount.jsp?classID=%s";

void WriteChild(CXmlCursor* cursor, const char* name, const CString& value)
{
    if (cursor->FindChildElem(name, TRUE)) {
        cursor->SetData(value);
        cursor->GetFile().OutOfElem(cursor->GetId());
    }
}


// The records of a text area that yield fields.
std::vector<std::vector<CString>> Records(const CString& data)
{
    std::vector<std::vector<CString>> out;
    for (const CString& record : tavrin::p5460::SplitRecords(data)) {
        std::vector<CString> fields = tavrin::p5460::SplitFields(record);
        if (!fields.empty())
            out.push_back(std::move(fields));
    }
    return out;
}

} // namespace

void CContactItem5460::ReadXml(CContactItem5460* item, CXmlCursor* cursor)
{
    CContactItem::ReadXml(item, cursor);
    item->m_address = cursor->GetChildData("address");
    item->m_company = cursor->GetChildData("company");
    item->m_email = cursor->GetChildData("email");
    item->m_intro = cursor->GetChildData("intro");
    item->m_mobile = cursor->GetChildData("mobile");
    item->m_oicq = cursor->GetChildData("oicq");
    item->m_personIcon = cursor->GetChildData("person_icon");
    item->m_phoneNumber = cursor->GetChildData("phone_number");
}

void CContactItem5460::WriteXml(CContactItem5460* item, CXmlCursor* cursor)
{
    CContactItem::WriteXml(item, cursor);
    WriteChild(cursor, "address", item->m_address);
    WriteChild(cursor, "company", item->m_company);
    WriteChild(cursor, "email", item->m_email);
    WriteChild(cursor, "intro", item->m_intro);
    WriteChild(cursor, "mobile", item->m_mobile);
    WriteChild(cursor, "oicq", item->m_oicq);
    WriteChild(cursor, "person_icon", item->m_personIcon);
    WriteChild(cursor, "phone_number", item->m_phoneNumber);
}

CString CContactStore5460::RenderPage(CString custoId)
{
    CString page;
    if (!tavrin::ReadTemplateFile(GetAppDir() + "\\styles\\5460\\default\\contact.html", page))
        return CString();
    CContactItem5460 item;
    if (!custoId.IsEmpty()) {
        CXmlCursor cursor(Xml());
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("contact") && cursor.FindChildElemWithAttrib("item", "custo_id", custoId))
            CContactItem5460::ReadXml(&item, &cursor);
    }
    // Every value is escaped for the script string the template puts it in.
    tavrin::FillScriptDataBlock(page, "通讯录",
                                {item.m_personIcon, item.m_realName, item.m_id, item.m_phoneNumber, item.m_oicq,
                                 item.m_mobile, item.m_company, item.m_address, item.m_email, item.m_intro});
    return page;
}

void CContactStore5460::Log(const CString& text)
{
    if (CSchoolClass* schoolClass = GetSchoolClass())
        schoolClass->Log(text);
}

void CContactStore5460::Post(WPARAM code)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (account && account->GetNotifyWnd())
        PostMessage(account->GetNotifyWnd(), WM_CLASS_EVENT, code, reinterpret_cast<LPARAM>(schoolClass));
}

void CContactStore5460::Send(WPARAM code)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (account && account->GetNotifyWnd())
        SendMessage(account->GetNotifyWnd(), WM_CLASS_EVENT, code, reinterpret_cast<LPARAM>(schoolClass));
}

int CContactStore5460::Login(CHttpClient& client, CString& page)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    return account ? account->Login(&client, &page) : 0;
}

CString CContactStore5460::PageUrl(const char* format)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    CString path;
    path.Format(format, schoolClass ? schoolClass->GetId() : CString());
    return tavrin::p5460::PageUrl(account ? account->GetProvider() : CString(), path);
}

bool CContactStore5460::ReadMembers(CHttpClient& client)
{
    const bool read = UpdateMembers(client, PageUrl(kMemberPage)) == tavrin::UpdateEnd::Done;
    // The visits follow, as in the full update: the members' pass writes the
    // list anew without them.
    if (read && !client.IsStopped())
        UpdateVisits(client, PageUrl(kVisitPage));
    SaveMembers();
    LoadItems(FALSE);
    Post(23);
    Post(3);
    return read && !client.IsStopped();
}

void CContactStore5460::Update(CStringArray&, int mode)
{
    // The update task holds the busy flag from the start operation on.
    Log("[通讯录]开始更新...");
    Post(26);
    PrepareHttpClient(&m_connection);

    tavrin::UpdateEnd end = tavrin::UpdateEnd::Done;
    if (mode == 0)
        end = UpdateMembers(m_connection, PageUrl(kMemberPage));
    // A stop given during the members' pass ends the visits' pass too.
    if (end != tavrin::UpdateEnd::Stopped && !m_connection.IsStopped()) {
        const tavrin::UpdateEnd visits = UpdateVisits(m_connection, PageUrl(kVisitPage));
        if (end == tavrin::UpdateEnd::Done)
            end = visits;
    } else {
        end = tavrin::UpdateEnd::Stopped;
    }

    const bool saved = SaveMembers();
    // A failed save has logged its own line and the members wait in memory:
    // the run is not done.
    if (end != tavrin::UpdateEnd::Done || saved)
        Log(tavrin::UpdateEndLine("通讯录", end));
    Send(19);
    LoadItems(FALSE);
    Post(23);
    Post(3);
}

tavrin::UpdateEnd CContactStore5460::UpdateMembers(CHttpClient& client, const CString& url)
{
    Log("[通讯录]开始更新成员资料...");
    CString page;
    if (!Login(client, page)) {
        if (client.IsStopped())
            return tavrin::UpdateEnd::Stopped;
        Log("[通讯录]登录失败, 无法更新成员资料.");
        return tavrin::UpdateEnd::SignInFailed;
    }
    CByteArray reply;
    const BOOL ok = client.Request(url, "", reply, "");
    if (client.IsStopped())
        return tavrin::UpdateEnd::Stopped;
    if (!ok) {
        Log("[通讯录]网络错误, 更新成员资料失败.");
        return tavrin::UpdateEnd::NetworkError;
    }
    CString data;
    // A page that lists nobody is taken for a broken page: the stored
    // members stay.
    std::vector<std::vector<CString>> records;
    if (tavrin::p5460::ExtractTextArea(tavrin::PageText(reply), data))
        records = Records(data);
    if (records.empty()) {
        Log("[通讯录]读取网页错误, 更新成员资料失败.");
        return tavrin::UpdateEnd::BadPage;
    }
    Send(19);
    int counter = 0;
    {
        // The read marks are the user's: a member already listed keeps the
        // stored record (read mark, custo_id, visit information until the
        // visits' pass brings new) under the page's member data. The new
        // list is built aside and swapped in under the document's lock, so
        // a note judged meanwhile never meets a half-filled list.
        auto document = Xml().Lock();
        std::map<std::string, CContactItem5460> stored;
        long long highest = 0;
        {
            CXmlCursor cursor(Xml());
            Xml().ResetPos(cursor.GetId());
            if (cursor.FindChildElem("contact") && cursor.FindChildElem("item")) {
                do {
                    CContactItem5460 item;
                    CContactItem5460::ReadXml(&item, &cursor);
                    // Newcomers go above the numbers of members who leave
                    // too: the current contact may still name one. A number
                    // past an int is neither counted nor kept, so counting
                    // on from the highest cannot overflow.
                    const long long number = StoreTextNumber(item.m_custoId);
                    if (number > 0 && number <= INT_MAX)
                        highest = std::max(highest, number);
                    if (!item.m_id.IsEmpty())
                        stored.emplace(item.m_id.Str(), item);
                } while (Xml().FindNextElem(TRUE, cursor.GetId()));
            }
        }
        std::vector<CContactItem5460> members;
        std::vector<bool> kept;
        std::set<long long> taken;
        for (const std::vector<CString>& fields : records) {
            CContactItem5460 item;
            const auto found = stored.find(FieldAt(fields, 2).Str());
            bool keep = false;
            if (found != stored.end()) {
                item = found->second;
                stored.erase(found);
                const long long number = StoreTextNumber(item.m_custoId);
                CString canonical;
                canonical.Format("%lld", number);
                keep = number > 0 && number <= INT_MAX && canonical == item.m_custoId &&
                       taken.insert(number).second;
            } else {
                item.m_read = 0;
            }
            item.m_realName = FieldAt(fields, 0);
            item.m_personIcon = FieldAt(fields, 1);
            item.m_id = FieldAt(fields, 2);
            item.m_phoneNumber = FieldAt(fields, 3);
            item.m_oicq = FieldAt(fields, 4);
            item.m_mobile = FieldAt(fields, 5);
            item.m_company = FieldAt(fields, 6);
            item.m_address = FieldAt(fields, 7);
            item.m_email = FieldAt(fields, 8);
            item.m_intro = FieldAt(fields, 9);
            members.push_back(item);
            kept.push_back(keep);
        }
        // New members are numbered in page order above every number the
        // document held; with none held that is 1 to the member count.
        for (size_t i = 0; i < members.size(); ++i)
            if (!kept[i])
                members[i].m_custoId.Format("%lld", ++highest);

        Xml().Clear();
        CXmlCursor cursor(Xml());
        for (CContactItem5460& item : members) {
            Xml().ResetPos(cursor.GetId());
            if (!cursor.FindChildElem("contact", TRUE) || !cursor.InsertChildElemBefore("item", "item") ||
                !cursor.FindChildElem("item"))
                continue;
            ++counter;
            CContactItem5460::WriteXml(&item, &cursor);
        }
    }
    CString line;
    line.Format("[通讯录]共有%d位班级成员.", counter);
    Log(line);
    Log("[通讯录]更新成员资料完成.");
    return tavrin::UpdateEnd::Done;
}

tavrin::UpdateEnd CContactStore5460::UpdateVisits(CHttpClient& client, const CString& url)
{
    Log("[通讯录]开始更新访问信息...");
    // The client stays as Update readied it: readying it again would clear
    // a stop given meanwhile.
    CString page;
    if (!Login(client, page)) {
        if (client.IsStopped())
            return tavrin::UpdateEnd::Stopped;
        Log("[通讯录]登录失败, 无法更新访问信息.");
        return tavrin::UpdateEnd::SignInFailed;
    }
    CByteArray reply;
    const BOOL ok = client.Request(url, "", reply, "");
    if (client.IsStopped())
        return tavrin::UpdateEnd::Stopped;
    if (!ok) {
        Log("[通讯录]网络错误, 更新访问信息失败.");
        return tavrin::UpdateEnd::NetworkError;
    }
    CString data;
    if (!tavrin::p5460::ExtractTextArea(tavrin::PageText(reply), data)) {
        Log("[通讯录]读取网页错误, 更新访问信息失败.");
        return tavrin::UpdateEnd::BadPage;
    }
    CXmlCursor cursor(Xml());
    for (const std::vector<CString>& fields : Records(data)) {
        // A short record would wipe the stored visit information.
        if (fields.size() < 5)
            continue;
        Xml().ResetPos(cursor.GetId());
        if (!cursor.FindChildElem("contact") || !cursor.FindChildElem("item"))
            continue;
        bool found = false;
        do {
            found = cursor.GetChildData("real_name") == fields[0];
        } while (!found && Xml().FindNextElem(TRUE, cursor.GetId()));
        if (!found)
            continue;
        CContactItem5460 item;
        CContactItem5460::ReadXml(&item, &cursor);
        item.m_visitTime = fields[2];
        item.m_lastVisit = fields[3];
        item.m_membership = fields[4];
        CContactItem5460::WriteXml(&item, &cursor);
    }
    Log("[通讯录]更新访问信息完成.");
    return tavrin::UpdateEnd::Done;
}
