#include "providers/5460/PrivateStore5460.h"
#include "providers/common/StoreEvents.h"

#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/SchoolClass.h"
#include "core/services/XmlText.h"
#include "platform/win/WinMessage.h"
#include "providers/common/PageScrape.h"
#include "providers/5460/SignIn.h"
#include "providers/common/Escape.h"
#include "core/services/NumericId.h"
#include "providers/common/NoteSenders.h"
#include "providers/common/StoredNotes.h"

#include <algorithm>

namespace tavrin::p5460 {

namespace {

const char kBlockPattern[] = "(<td width=\"320\" nowrap>主题：.*?<input type=\"checkbox\" name=\"isDelete\".*?</td>)";
const char kFieldPattern[] = "<td width=\"320\" nowrap>主题：(.*?)<br>(.*?)</td>.*?<a [^>]*ReceiverID=([0-9]*)"
                             "&ReceiverName=(.*?)&[^>]*>.*?</a>.*?<td  align=\"center\" nowrap>(.*?)</td>.*?"
                             "value=\"([0-9]*)\">.*?";
// A note's block begins with its subject cell, however the page writes the
// cell's attributes.
const char kBlockStart[] = "<td[^>]*>\\s*主题：";
// The list's checkboxes belong to the form that deletes notes.
const char kDeleteForm[] = "privacySubmit.jsp";
// Each note's check box, which closes its block, carries its number.
const char kBoxName[] = "isDelete";
const char kSkipMarker[] = "-><a href=\"#\" title='发送' ";

} // namespace

std::vector<NoteBlock> ReadNoteBlocks(const CString& page)
{
    std::vector<NoteBlock> out;
    for (const ListedItem& listed : ListedItems(page, kBlockPattern, kBoxName, BoxPlace::Last)) {
        NoteBlock block;
        block.block = !listed.text.IsEmpty();
        block.id = listed.box;
        block.skip = listed.text.Find(kSkipMarker) >= 0;
        std::vector<CString> groups;
        if (!listed.text.IsEmpty() && SearchFirst(listed.text, kFieldPattern, Case::Insensitive, groups) &&
            groups.size() == 7) {
            block.hasFields = true;
            block.title = groups[1];
            block.content = groups[2];
            block.userId = groups[3];
            block.realName = groups[4];
            block.time = groups[5];
            block.id = groups[6];
        }
        out.push_back(std::move(block));
    }
    return out;
}

bool IsWholeNoteList(const CString& page)
{
    return HoldsText(page, kDeleteForm) && ListReachesItsEnd(page, kBlockPattern, kBoxName, kBlockStart, "</form>");
}

bool ListsNote(const CString& page, const CString& id)
{
    for (const NoteBlock& block : ReadNoteBlocks(page))
        if (IdsEqual(block.id, id))
            return true;
    return false;
}

} // namespace tavrin::p5460

void CPrivateItem5460::ReadXml(CPrivateItem5460* item, CXmlCursor* cursor)
{
    CPrivateItem::ReadXml(item, cursor);
    item->m_content = cursor->GetChildData("content");
}

void CPrivateItem5460::WriteXml(CPrivateItem5460* item, CXmlCursor* cursor)
{
    CPrivateItem::WriteXml(item, cursor);
    if (cursor->FindChildElem("content", TRUE)) {
        cursor->SetData(item->m_content);
        cursor->GetFile().OutOfElem(cursor->GetId());
    }
}

void CPrivateStore5460::Log(const CString& text)
{
    if (CSchoolClass* schoolClass = GetSchoolClass())
        schoolClass->Log(text);
}

void CPrivateStore5460::Post(WPARAM code)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (account && account->GetNotifyWnd())
        PostMessage(account->GetNotifyWnd(), WM_CLASS_EVENT, code, reinterpret_cast<LPARAM>(schoolClass));
}

void CPrivateStore5460::SendEvent(WPARAM code)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (account && account->GetNotifyWnd())
        SendMessage(account->GetNotifyWnd(), WM_CLASS_EVENT, code, reinterpret_cast<LPARAM>(schoolClass));
}

int CPrivateStore5460::Login(CHttpClient& client)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    CString page;
    return account ? account->Login(&client, &page) : 0;
}

static CString ClassPageUrl(CSchoolClass* schoolClass, const char* path, bool withClassId)
{
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    CString url = tavrin::p5460::PageUrl(account ? account->GetProvider() : CString(), path);
    if (withClassId)
        url += tavrin::EscapeUrl(schoolClass ? schoolClass->GetId() : CString());
    return url;
}

CString CPrivateStore5460::ListUrl()
{
    return ClassPageUrl(GetSchoolClass(), "/gy5460/jsp/privacy/privacyDisplay.jsp?classID=", true);
}

CString CPrivateStore5460::SubmitUrl()
{
    return ClassPageUrl(GetSchoolClass(), "/gy5460/jsp/privacy/privacySubmit.jsp", false);
}

void CPrivateStore5460::Update(int mode)
{
    Log("[悄悄话]开始更新...");
    Post(25);
    // Deletes the site does from here on are newer than the page read below.
    ForgetGoneAtSite();
    m_newNoteCount.store(0);
    PrepareHttpClient(&m_updateClient);

    // Mode 1 stops at the newest note of the last update and numbers the new
    // notes above every stored one.
    long long base = 0;
    CPrivateItem5460 last;
    if (mode == 1) {
        CXmlCursor cursor(Xml());
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("private", FALSE)) {
            if (cursor.FindChildElem("last", FALSE)) {
                CPrivateItem5460::ReadXml(&last, &cursor);
                Xml().OutOfElem(cursor.GetId());
            }
            if (cursor.FindChildElem("item", FALSE)) {
                do {
                    base = std::max(base, StoreTextNumber(cursor.GetAttrib("custo_id")));
                } while (Xml().FindNextElem(TRUE, cursor.GetId()));
            }
        }
    }
    const bool haveLast = tavrin::IsNumericId(last.m_id);

    // The notes the page lists, the last one on the page first.
    std::vector<tavrin::PageNote<CPrivateItem5460>> fresh;
    bool parsed = false;
    // The closing line of a pass that failed: its failure, not "更新完成".
    CString failure;
    tavrin::NoteSenders senders(*this, m_updateClient, m_strangers);
    if (!Login(m_updateClient)) {
        Log("[悄悄话]登录失败, 无法更新.");
        failure = tavrin::UpdateEndLine("悄悄话", m_updateClient.IsStopped() ? tavrin::UpdateEnd::Stopped
                                                                           : tavrin::UpdateEnd::SignInFailed);
    } else {
        CByteArray reply;
        // An error status answers with the site's error page, not the list.
        const BOOL ok = m_updateClient.Request(ListUrl(), "", reply, "") && m_updateClient.GetStatusCode() < 400;
        if (m_updateClient.IsStopped()) {
            failure = tavrin::UpdateEndLine("悄悄话", tavrin::UpdateEnd::Stopped);
        } else if (!ok) {
            failure = "[悄悄话]网络错误, 更新失败.";
        } else if (reply.GetSize() == 0 || !tavrin::p5460::IsWholeNoteList(tavrin::PageText(reply))) {
            // A page cut short lists only some notes: a read-all would drop
            // the rest, and a newest-first run would set its mark above
            // notes it never reached.
            failure = "[悄悄话]读取网页错误, 更新失败.";
        } else {
            const std::vector<tavrin::p5460::NoteBlock> blocks =
                tavrin::p5460::ReadNoteBlocks(tavrin::PageText(reply));
            // The whole list, its delete form reached: one that shows no
            // note says the site keeps none; one whose notes all fail to
            // read, or carry no number, says nothing of them.
            bool shown = false;
            bool read = false;
            for (const tavrin::p5460::NoteBlock& block : blocks) {
                shown = shown || block.block || tavrin::IsNumericId(block.id);
                read = read || (block.hasFields && tavrin::IsNumericId(block.id));
            }
            parsed = read || !shown;
            if (!parsed)
                failure = "[悄悄话]读取网页错误, 更新失败.";
            std::vector<CString> unreadable;
            for (const tavrin::p5460::NoteBlock& block : blocks) {
                if (!parsed)
                    break;
                // A note without a number can be neither compared nor deleted.
                if (!tavrin::IsNumericId(block.id))
                    continue;
                const bool known = haveLast && tavrin::CompareIds(last.m_id, block.id) >= 0;
                if (block.hasFields && known)
                    break;
                tavrin::PageNote<CPrivateItem5460> entry;
                entry.id = block.id;
                if (!block.hasFields || block.skip) {
                    // Passed over, as a block without its fields is; a
                    // read-all keeps the note if it holds it.
                    if (!block.hasFields && !block.skip && !known)
                        unreadable.push_back(block.id);
                    fresh.insert(fresh.begin(), entry);
                    continue;
                }
                // Only members' notes are kept. One whose sender the list
                // could not tell ends the run before anything is stored: a
                // newer note kept would set the mark above it.
                CString listedName;
                const tavrin::NoteSenders::Sender sender = senders.Find(block.userId, block.id, listedName);
                if (sender == tavrin::NoteSenders::Sender::Unknown) {
                    fresh.clear();
                    unreadable.clear();
                    parsed = false;
                    failure = senders.FailureLine("悄悄话");
                    break;
                }
                if (sender == tavrin::NoteSenders::Sender::Member) {
                    CPrivateItem5460 note;
                    note.m_title = block.title;
                    note.m_content = block.content;
                    note.m_userId = block.userId;
                    note.m_realName = block.realName;
                    if (note.m_realName.IsEmpty())
                        note.m_realName = listedName;
                    note.m_time = block.time;
                    note.m_id = block.id;
                    note.m_replyStatus = "no";
                    entry.note = note;
                }
                fresh.insert(fresh.begin(), std::move(entry));
            }
            for (const CString& id : unreadable)
                Log(tavrin::UnreadNoteLine("悄悄话", id));
        }
    }

    SendEvent(20);

    const bool replace = mode == 0 && parsed;
    int count = 0;
    {
        // The marks are read and the notes written anew under one hold of
        // the items lock: a read mark the window sets or an answer a reply
        // records lands before, and is carried over, or after, on the new list.
        ItemsLock lock = LockItems();
        // Named before the notes are numbered anew.
        CurrentRecordKeeper current(*this);
        count = tavrin::WriteReadNotes(*this, fresh, replace, base);
        m_newNoteCount.store(count);
        LoadItems(FALSE);
    }

    CString line;
    line.Format("[悄悄话]更新完成, %d条新信息.", count);

    // Saved here, so that a crash after the run loses nothing it wrote.
    bool saved = true;
    CXmlCursor cursor(Xml());
    Xml().ResetPos(cursor.GetId());
    if (Xml().IsModified() && cursor.FindChildElem("private", FALSE)) {
        bool hasNotes = cursor.FindChildElem("item", FALSE);
        if (!hasNotes)
            hasNotes = cursor.FindChildElem("last", FALSE);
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

    Post(24);
    Post(2);
}
