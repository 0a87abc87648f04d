// The short notes: the class's note page read into "private.xml", and the
// page of one note.
#include "providers/chinaren/PrivateStoreChinaRen.h"

#include "core/model/ContactStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/FolderUtil.h"
#include "core/services/HttpClient.h"
#include "core/services/XmlFile.h"
#include "core/services/XmlText.h"
#include "providers/chinaren/site.h"
#include "providers/common/Escape.h"
#include "providers/common/HtmlSanitizer.h"
#include "core/services/NumericId.h"
#include "providers/common/NoteSenders.h"
#include "providers/common/PageScrape.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/StoreEvents.h"
#include "providers/common/StoredNotes.h"

#include <algorithm>
#include <cstdlib>

using tavrin::Case;

namespace tavrin::chinaren {

namespace {

const char kNoteRow[] = "(<tr bgcolor=#.*?>.*?</tr>)";
// Each note's check box, at the start of its row, carries its number.
const char kBoxName[] = "msgid";
const char kNoteFields[] = "<td .*?><input .*? value=\"([0-9]*)\" .*?></td>.*?<td .*?>(.*?)</td>.*?<td .*?>(.*?)</td>"
                           ".*?<td .*?>.*?addURLLink\\(\"(.*?)\"\\)\\)</script></td>.*?<td .*?><a .*?towho=(.*?)&.*?</tr>";

} // namespace

CString DecodeLinkValue(const CString& value)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const std::string in = value.Str();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+') {
            out += ' ';
        } else if (in[i] == '%' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            out += static_cast<char>(hex(in[i + 1]) * 16 + hex(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return CString(out.c_str(), static_cast<int>(out.size()));
}

bool NotePageWhole(const CString& page)
{
    return ListReachesItsEnd(page, kNoteRow, kBoxName, "<tr bgcolor=#", "</table>");
}

std::vector<NoteRow> ReadNoteRows(const CString& page)
{
    std::vector<NoteRow> out;
    for (const ListedItem& listed : ListedItems(page, kNoteRow, kBoxName, BoxPlace::First)) {
        NoteRow note;
        std::vector<CString> groups;
        if (!listed.text.IsEmpty() && SearchFirst(listed.text, kNoteFields, Case::Insensitive, groups) &&
            groups.size() >= 6) {
            note.read = true;
            note.id = groups[1];
            note.time = groups[2];
            note.realName = groups[3];
            note.content = groups[4];
            note.content.Replace("\r", "");
            note.content.Replace("\n", "");
            note.userName = groups[5];
        } else if (IsNumericId(listed.box) || HoldsText(listed.text, "addURLLink(")) {
            // A note's row that does not read (its text carried a row's
            // end, or it has no reply link): known by its box alone, if
            // the box carries a number.
            note.id = IsNumericId(listed.box) ? listed.box : CString();
        } else {
            continue;
        }
        out.push_back(note);
    }
    return out;
}

} // namespace tavrin::chinaren

void CPrivateStoreChinaRen::Log(const CString& text)
{
    tavrin::LogToClass(*this, text);
}

void CPrivateStoreChinaRen::Update(int mode)
{
    // The update task holds the busy flag from the start operation on.
    Log("[小纸条]开始更新...");
    tavrin::PostClassEvent(*this, 25);
    // Deletes the site does from here on are newer than the page read below.
    ForgetGoneAtSite();
    PrepareHttpClient(&m_updateClient);
    CSchoolClass* schoolClass = GetSchoolClass();
    CString url;
    url.Format("http://%s/online/online_msg.jsp?classuuid=%s", tavrin::chinaren::kClassHost,
               tavrin::EscapeUrl(schoolClass ? schoolClass->GetId() : CString()));

    long long counter = 0;
    CPrivateItemChinaRen mark;
    CXmlCursor cursor(Xml());
    if (mode == 1) {
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("private") && cursor.FindChildElem("last"))
            CPrivateItemChinaRen::ReadXml(&mark, &cursor);
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("private") && cursor.FindChildElem("item"))
            counter = std::atoll(cursor.GetAttrib("custo_id"));
    }

    // The notes the page lists, in page order.
    std::vector<tavrin::PageNote<CPrivateItemChinaRen>> kept;
    bool listed = false;
    CString page;
    // The closing line of a pass that failed: its failure, not "更新完成".
    CString failure;
    tavrin::NoteSenders senders(*this, m_updateClient, m_strangers);
    if (!tavrin::SignInFor(*this, &m_updateClient)) {
        Log("[小纸条]登录失败, 无法更新.");
        failure = tavrin::UpdateEndLine("小纸条", m_updateClient.IsStopped() ? tavrin::UpdateEnd::Stopped
                                                                           : tavrin::UpdateEnd::SignInFailed);
    } else {
        CByteArray reply;
        bool ok = true;
        for (int i = 0; i < 2 && ok; ++i)
            ok = m_updateClient.Request(url, "", reply, "") && !m_updateClient.IsStopped() &&
                 m_updateClient.GetStatusCode() < 400;
        if (m_updateClient.IsStopped()) {
            failure = tavrin::UpdateEndLine("小纸条", tavrin::UpdateEnd::Stopped);
        } else if (!ok) {
            failure = "[小纸条]网络错误, 更新失败.";
        } else if (reply.GetSize() == 0 || !tavrin::chinaren::NotePageWhole(tavrin::PageText(reply))) {
            // A page cut short lists only some notes: a read-all would drop
            // the rest, and a newest-first run would set its mark above
            // notes it never reached.
            failure = "[小纸条]读取网页错误, 更新失败.";
        } else {
            const std::vector<tavrin::chinaren::NoteRow> rows =
                tavrin::chinaren::ReadNoteRows(tavrin::PageText(reply));
            // A page without a single note is not taken for the list: a
            // broken or foreign page must not empty the store. One whose
            // notes all fail to read, or carry no number, says nothing of them.
            listed = std::any_of(rows.begin(), rows.end(),
                                 [](const auto& row) { return row.read && tavrin::IsNumericId(row.id); });
            if (!listed && !rows.empty())
                failure = "[小纸条]读取网页错误, 更新失败.";
            std::vector<CString> unreadable;
            for (const tavrin::chinaren::NoteRow& row : rows) {
                if (!failure.IsEmpty())
                    break;
                // A note without a number is never newer than the mark, so
                // it ends a newest-first run; a read-all passes it by and
                // reads on, or the notes after it would be dropped. The mark
                // itself is taken only when it has one.
                if (row.id.IsEmpty()) {
                    if (mode == 1 && row.read)
                        break;
                    continue;
                }
                const bool known = !mark.m_id.IsEmpty() && tavrin::CompareIds(mark.m_id, row.id) >= 0;
                tavrin::PageNote<CPrivateItemChinaRen> entry;
                entry.id = row.id;
                if (!row.read) {
                    // Passed over, as a row that does not read is; a
                    // read-all keeps the note if it holds it.
                    if (!known)
                        unreadable.push_back(row.id);
                    kept.push_back(entry);
                    continue;
                }
                if (known)
                    break;
                // Only members' notes are kept. One whose sender the list
                // could not tell ends the run before anything is stored: a
                // newer note kept would set the mark above it. The link
                // carries the user name encoded; the list holds it as text.
                CString listedName;
                const tavrin::NoteSenders::Sender sender =
                    senders.Find(tavrin::chinaren::DecodeLinkValue(row.userName), row.id, listedName);
                if (sender == tavrin::NoteSenders::Sender::Unknown) {
                    kept.clear();
                    unreadable.clear();
                    listed = false;
                    failure = senders.FailureLine("小纸条");
                    break;
                }
                if (sender == tavrin::NoteSenders::Sender::Member) {
                    CPrivateItemChinaRen note;
                    note.m_id = row.id;
                    note.m_time = row.time;
                    note.m_realName = row.realName;
                    if (note.m_realName.IsEmpty())
                        note.m_realName = listedName;
                    note.m_content = row.content;
                    note.m_userName = row.userName;
                    note.m_replyStatus = "no";
                    entry.note = note;
                }
                kept.push_back(std::move(entry));
            }
            for (const CString& id : unreadable)
                Log(tavrin::UnreadNoteLine("小纸条", id));
        }
    }

    tavrin::SendClassEvent(*this, 20);

    const bool replace = mode == 0 && listed;
    m_newNoteCount.store(0);
    int count = 0;
    {
        // The marks are read and the notes written anew under one hold of
        // the items lock: a read mark the window sets or an answer a reply
        // records lands before, and is carried over, or after, on the new list.
        ItemsLock lock = LockItems();
        // Named before the notes are numbered anew.
        CurrentRecordKeeper current(*this);
        std::vector<tavrin::PageNote<CPrivateItemChinaRen>> lastFirst(kept.rbegin(), kept.rend());
        count = tavrin::WriteReadNotes(*this, lastFirst, replace, counter);
        m_newNoteCount.store(count);
        LoadItems(FALSE);
    }
    CString line;
    line.Format("[小纸条]更新完成, %d条新信息.", count);

    // Saved here, so that a crash after the run loses nothing it wrote.
    bool saved = true;
    Xml().ResetPos(cursor.GetId());
    if (Xml().IsModified() && cursor.FindChildElem("private")) {
        bool hasNotes = cursor.FindChildElem("item");
        if (!hasNotes)
            hasNotes = cursor.FindChildElem("last");
        // A replaced list is written also when it is empty now.
        if (hasNotes || replace)
            saved = SaveDocument() != FALSE;
    }
    // A failed save has logged its own line and the notes wait in memory:
    // the run is not done.
    if (!failure.IsEmpty())
        Log(failure);
    else if (saved)
        Log(line);
    tavrin::PostClassEvent(*this, 24);
    tavrin::PostClassEvent(*this, 2);
}

CString CPrivateStoreChinaRen::RenderPage(CString custoId)
{
    CString page;
    if (!tavrin::ReadTemplateFile(GetAppDir() + "\\styles\\chinaren\\default\\private.html", page))
        return CString();
    CPrivateItemChinaRen item;
    if (!custoId.IsEmpty()) {
        CXmlCursor cursor(Xml());
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("private") &&
            cursor.FindChildElemWithAttrib("item", "custo_id", XmlEscapeString(custoId, TRUE)))
            CPrivateItemChinaRen::ReadXml(&item, &cursor);
    }
    // The content is the site's HTML: cleaned, then every value escaped for
    // its script string.
    tavrin::FillScriptDataBlock(page, "在线信息",
                                {tavrin::SanitizeHtml(item.m_content), item.m_realName, item.m_time,
                                 item.m_replyStatus == "yes" ? CString("是") : CString("否")});
    return page;
}
