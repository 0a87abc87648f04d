// The message board update: list pages newest first, the replies of every
// message that has some, pictures made local, pinned messages, the stop mark
// "last", and the messages stored at the head of "message.xml".
#include "providers/5460/MessageStore5460.h"
#include "providers/common/PageScrape.h"
#include "providers/common/StoreEvents.h"

#include "core/model/Account.h"
#include "core/model/ModelEvents.h"
#include "core/model/SchoolClass.h"
#include "core/services/HtmlTags.h"
#include "core/services/StringTokenizer.h"
#include "core/services/XmlNode.h"
#include "core/services/XmlText.h"
#include "core/services/XmlTree.h"
#include "providers/5460/MessageText.h"
#include "providers/5460/SignIn.h"
#include "providers/5460/site.h"
#include "providers/common/Escape.h"
#include "providers/common/HtmlSanitizer.h"
#include "core/services/NumericId.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using tavrin::Case;
using tavrin::p5460::kReplySeparator;
using tavrin::p5460::FirstPiece;

namespace {

// No page total seen yet; also the page bound of the newest-first mode.
constexpr int kUnknownTotal = 3000;

void RemoveLineBreaks(CString& text)
{
    text.Remove('\r');
    text.Remove('\n');
}

void WriteChild(CXmlCursor* cursor, const char* name, const CString& value)
{
    if (cursor->FindChildElem(name, TRUE)) {
        cursor->SetData(value);
        cursor->GetFile().OutOfElem(cursor->GetId());
    }
}

// A message id as a key: equal numbers give equal keys.
std::string IdKey(const CString& id)
{
    if (!tavrin::IsNumericId(id))
        return "\x01" + id.Str();
    std::string digits = id.Str();
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

bool IsSuccessStatus(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

// ---- records

void CMessageItem5460::ReadXml(CMessageItem5460* item, CXmlCursor* cursor)
{
    CMessageItem::ReadXml(item, cursor);
    item->m_userId = cursor->GetChildData("user_id");
    item->m_content = cursor->GetChildData("content");
    item->m_id = cursor->GetAttrib("id");
    item->m_replyNumber = cursor->GetChildData("reply_number");
}

void CMessageItem5460::WriteXml(CMessageItem5460* item, CXmlCursor* cursor)
{
    CMessageItem::WriteXml(item, cursor);
    WriteChild(cursor, "user_id", item->m_userId);
    WriteChild(cursor, "content", item->m_content);
    WriteChild(cursor, "id", item->m_id);
    WriteChild(cursor, "reply_number", item->m_replyNumber);
}

CString CMessageStore5460::GetDisplayValue(const CString& text)
{
    CStringArray pieces;
    SplitString(text, kReplySeparator, pieces);
    return pieces.GetSize() >= 2 ? pieces[1] : pieces[0];
}

// ---- shared plumbing of the operations

void CMessageStore5460::Log(const CString& text)
{
    tavrin::LogToClass(*this, text);
}

void CMessageStore5460::PostEvent(WPARAM code)
{
    tavrin::PostClassEvent(*this, code);
}

void CMessageStore5460::SendEvent(WPARAM code)
{
    tavrin::SendClassEvent(*this, code);
}

int CMessageStore5460::Login(CHttpClient* client)
{
    return tavrin::SignInFor(*this, client);
}

CString CMessageStore5460::WebHost()
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    return tavrin::p5460::WebHost(account ? account->GetProvider() : CString());
}

CString CMessageStore5460::ClassId()
{
    CSchoolClass* schoolClass = GetSchoolClass();
    return schoolClass ? schoolClass->GetId() : CString();
}

// ---- the update

struct CMessageStore5460::ReadState {
    int mode = 0;
    CString host;
    CMessageItem5460 mark;
    bool keepGoing = true;
    bool firstRegular = false;
    // Newest first by the whole time text.
    std::deque<CMessageItem5460> pinned;
    // The messages to store, oldest first.
    std::deque<CMessageItem5460> kept;
    // Ids read in this run: a board that serves a page again adds nothing.
    std::set<std::string> seen;
    // Message blocks found on the page being read.
    int pageBlocks = 0;
};

namespace {

bool IsReached(const CMessageItem5460& x, const CMessageItem5460& mark)
{
    if (x == mark)
        return true;
    CString shown = CMessageStore5460::GetDisplayValue(x.m_time);
    return !shown.IsEmpty() && CompareStoreText(CMessageStore5460::GetDisplayValue(mark.m_time), shown) > 0;
}

// Board times have minute precision, and the board lists a minute's
// messages in no set order: within each run of equal times (oldest first, as
// stored) the higher id goes later, so the newer stands above.
void OrderEqualTimes(std::vector<CMessageItem5460>& messages)
{
    for (size_t begin = 0; begin < messages.size();) {
        const CString time = CMessageStore5460::GetDisplayValue(messages[begin].m_time);
        size_t end = begin + 1;
        while (end < messages.size() && CMessageStore5460::GetDisplayValue(messages[end].m_time) == time)
            ++end;
        std::stable_sort(messages.begin() + static_cast<std::ptrdiff_t>(begin),
                         messages.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const CMessageItem5460& a, const CMessageItem5460& b) {
                             return tavrin::CompareIds(FirstPiece(a.m_id), FirstPiece(b.m_id)) < 0;
                         });
        begin = end;
    }
}

} // namespace

void CMessageStore5460::Update(int count, int mode)
{
    // The task that runs this holds the update busy flag.
    Log("[留言]开始更新...");
    PostEvent(27);
    PrepareHttpClient(&m_updateClient);

    ReadState state;
    state.mode = mode;
    state.host = WebHost();
    const CString classId = ClassId();
    int page = 1;
    int total = kUnknownTotal;
    int base = 0;

    {
        CXmlCursor cursor(Xml());
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message")) {
            if (mode == 0 && cursor.FindChildElem("last")) {
                CMessageItem5460::ReadXml(&state.mark, &cursor);
                Xml().OutOfElem(cursor.GetId());
            }
            // Read in every mode: a read-all run that does not finish merges.
            if (cursor.FindChildElem("item"))
                base = atoi(cursor.GetAttrib("custo_id"));
        }
    }
    if (mode == 0)
        count = kUnknownTotal;
    m_newMessageCount = 0;
    m_newReplyCount = 0;
    Log("[留言]开始读取第1页...");

    int pagesRead = 0;
    bool complete = false;
    // A page without messages inside the board: a read-all run that met one
    // has not seen the whole board.
    bool partial = false;
    tavrin::UpdateEnd end = tavrin::UpdateEnd::Done;
    for (;;) {
        if (m_updateClient.IsStopped()) {
            end = tavrin::UpdateEnd::Stopped;
            break;
        }
        if (!state.keepGoing)
            break;
        if (page > total || page > count) {
            complete = pagesRead > 0 && !partial;
            break;
        }
        if (!Login(&m_updateClient)) {
            end = m_updateClient.IsStopped() ? tavrin::UpdateEnd::Stopped : tavrin::UpdateEnd::SignInFailed;
            break;
        }
        CString path;
        path.Format("/gy5460/jsp/liuyan/liuyan.jsp?classID=%s&PageNum=%d", tavrin::EscapeUrl(classId), page);
        CByteArray bytes;
        if (!m_updateClient.Request("http://" + state.host + path, "", bytes, "")) {
            end = m_updateClient.IsStopped() ? tavrin::UpdateEnd::Stopped : tavrin::UpdateEnd::NetworkError;
            break;
        }
        if (m_updateClient.IsStopped()) {
            Log("[留言]读取留言被中断.");
            end = tavrin::UpdateEnd::Stopped;
            break;
        }
        // A page that the board could not serve is no page: a read-all run
        // must not take it for the end of the board.
        if (!IsSuccessStatus(m_updateClient.GetStatusCode())) {
            end = tavrin::UpdateEnd::BadPage;
            break;
        }
        ++pagesRead;
        const std::string text = tavrin::PageText(bytes).Str();
        bool repeated = false;
        state.pageBlocks = 0;
        if (!text.empty()) {
            if (total == kUnknownTotal) {
                std::vector<CString> match;
                if (tavrin::SearchFirst(CString(text), "共<font color=red>([0-9]*)</font>页", Case::Insensitive,
                                        match)) {
                    total = atoi(match[1]);
                    CString line;
                    line.Format("[留言]共有%d页留言.", total);
                    Log(line);
                }
            }
            repeated = !ReadListPage(CString(text), state);
        }
        partial = partial || state.pageBlocks == 0;
        // Page end: pinned messages not placed among the page's messages.
        while (!state.pinned.empty()) {
            CMessageItem5460 first = state.pinned.front();
            state.pinned.pop_front();
            if (IsReached(first, state.mark))
                break;
            state.kept.push_back(first);
        }
        if (repeated)
            break;

        ++page;
        CString line;
        if (total != kUnknownTotal && total != 0)
            line.Format("[留言]开始读取第%d/%d页...", page, total);
        else
            line.Format("[留言]开始读取第%d页...", page);
        // Page 1 showed no page total: it is the only page.
        if (total == kUnknownTotal && page == 2)
            break;
        Log(line);
        if (m_updateClient.IsStopped()) {
            end = tavrin::UpdateEnd::Stopped;
            break;
        }
    }

    if (mode == 1) {
        while (!state.pinned.empty()) {
            state.kept.push_front(state.pinned.back());
            state.pinned.pop_back();
        }
    }
    SendEvent(17);

    // A read-all run replaces the stored board only when it read all it was
    // asked to; otherwise what it read is merged like a newest-first run.
    std::vector<CMessageItem5460> messages(state.kept.begin(), state.kept.end());
    const bool saved = StoreReadMessages(messages, base, mode == 1 && complete);
    // A failed save has logged its own line, and the items wait in memory:
    // the run is not done.
    if (end != tavrin::UpdateEnd::Done || saved)
        Log(tavrin::UpdateEndLine("留言", end));
    PostEvent(21);
    PostEvent(4);
}

bool CMessageStore5460::StoreReadMessages(std::vector<CMessageItem5460>& messages, int base, bool rebuild)
{
    {
        // The document's numbering and the list change together: whoever
        // holds the items lock finds a record under one number in both.
        ItemsLock lock = LockItems();
        // Named before the board is numbered anew.
        CurrentRecordKeeper current(*this);
        StoreMessages(messages, base, rebuild);
        ListStoredMessages();
    }
    // Saved here, as the other stores' updates do, so that a crash cannot
    // lose a finished update.
    return !Xml().IsModified() || SaveDocument();
}

bool CMessageStore5460::ReadListPage(const CString& page, ReadState& state)
{
    static const char replyCountPattern[] = "<span class=style11>([0-9]*)</span>条";
    static const char pinnedPattern[] = "<font color=green>\\(置顶\\)</font>";

    if (m_updateClient.IsStopped())
        return true;
    const std::vector<CString> blocks = tavrin::AllMatches(page, tavrin::p5460::kListBlockPattern, Case::Insensitive);
    const CString imageFolder = CString("http://") + tavrin::p5460::kImageHost + "/images/baoyue/";
    int regular = 0;
    int repeatedRegular = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        if ((b > 0 && m_updateClient.IsStopped()) || !state.keepGoing)
            break;
        const CString& block = blocks[b];
        std::vector<CString> match;
        if (!tavrin::SearchFirst(block, tavrin::p5460::kListFieldPattern, Case::Insensitive, match))
            continue;
        ++state.pageBlocks;
        CMessageItem5460 message;
        message.m_id = match[6];
        if (message.m_id.IsEmpty())
            continue;
        std::vector<CString> pinnedMatch;
        const bool pinned = tavrin::SearchFirst(block, pinnedPattern, Case::Insensitive, pinnedMatch);
        if (!pinned)
            ++regular;
        // A message this run has read already (a board serving the same page
        // again) is not read twice.
        if (!state.seen.insert(IdKey(message.m_id)).second) {
            if (!pinned)
                ++repeatedRegular;
            continue;
        }

        message.m_title = match[1];
        RemoveLineBreaks(message.m_title);
        StripHtmlTags(message.m_title);
        message.m_title.Trim();
        message.m_time = match[2];
        message.m_time.TrimRight();
        const CString rawContent = match[3];
        message.m_content = rawContent;
        RemoveHtmlTags(message.m_content, "<a>");
        RemoveLineBreaks(message.m_content);
        message.m_content = tavrin::SanitizeHtml(message.m_content);
        message.m_userId = tavrin::FirstGroup(match[4], tavrin::p5460::kMemberPattern, Case::Insensitive);
        message.m_user = match[5];
        RemoveHtmlTags(message.m_user, "<a>");
        message.m_user.Replace(imageFolder, "../../../styles/5460/default/images/");
        StripHtmlTags(message.m_user);
        RemoveLineBreaks(message.m_user);
        message.m_user.TrimRight();
        message.m_replyNumber = "0";
        std::vector<CString> replyCount;
        if (tavrin::SearchFirst(match[7], replyCountPattern, Case::Sensitive, replyCount))
            message.m_replyNumber = replyCount[1];
        if (message.m_replyNumber.IsEmpty())
            message.m_replyNumber = "0";

        if (atoi(message.m_replyNumber) > 0)
            ReadReplies(message, state.host);

        // A notice's photo links are read from the text before anything
        // stripped its anchors.
        LocalizeImages(&message, &m_updateClient, rawContent);
        // Cleaned last, after every rewrite of ours, with the page's own
        // rule: what is stored is what the page would show.
        message.m_content = tavrin::p5460::SanitizeForPage(message.m_content);

        if (pinned) {
            message.m_title.Replace("(置顶)", "");
            message.m_pinned = 1;
            auto at = state.pinned.begin();
            while (at != state.pinned.end() && CompareStoreText(at->m_time, message.m_time) >= 0)
                ++at;
            state.pinned.insert(at, message);
            continue;
        }

        if (!state.firstRegular) {
            state.firstRegular = true;
            CXmlCursor cursor(Xml());
            Xml().ResetPos(cursor.GetId());
            if (state.mode == 1 && cursor.FindChildElem("message")) {
                cursor.RemoveChildElem("top");
                Xml().ResetPos(cursor.GetId());
            }
            if (!state.pinned.empty() && cursor.FindChildElem("message", TRUE) && cursor.FindChildElem("top", TRUE)) {
                // "top" names the pinned messages by their own ids, so that a
                // pinned message with replies is listed pinned.
                std::set<std::string> wanted;
                for (const CMessageItem5460& p : state.pinned)
                    wanted.insert(IdKey(FirstPiece(p.m_id)));
                std::set<std::string> named;
                if (cursor.FindChildElem("id")) {
                    do
                        named.insert(IdKey(cursor.GetData()));
                    while (Xml().FindNextElem(TRUE, cursor.GetId()));
                    Xml().OutOfElem(cursor.GetId());
                }
                if (named != wanted) {
                    Xml().OutOfElem(cursor.GetId());
                    cursor.RemoveChildElem("top");
                    cursor.FindChildElem("top", TRUE);
                    for (const CMessageItem5460& p : state.pinned)
                        cursor.AddChildElem("id", FirstPiece(p.m_id));
                }
            }
        }

        const bool reached = IsReached(message, state.mark);
        bool skip = false;
        while (!state.pinned.empty() &&
               CompareStoreText(GetDisplayValue(message.m_time), GetDisplayValue(state.pinned.front().m_time)) <= 0) {
            if (IsReached(state.pinned.front(), state.mark)) {
                state.keepGoing = false;
                skip = true;
                break;
            }
            state.kept.push_front(state.pinned.front());
            state.pinned.pop_front();
        }
        if (skip)
            continue;
        if (reached) {
            state.keepGoing = false;
            break;
        }
        state.kept.push_front(message);
    }
    return regular == 0 || repeatedRegular < regular;
}

void CMessageStore5460::ReadReplies(CMessageItem5460& message, const CString& host)
{
    CString line;
    line.Format("[留言]开始读取No.%s条留言的回复...", message.m_id);
    Log(line);
    if (!Login(&m_updateClient))
        return;
    CString path;
    path.Format("/gy5460/jsp/liuyan/critique.jsp?liuyanID=%s&classID=%s", tavrin::EscapeUrl(message.m_id),
                tavrin::EscapeUrl(ClassId()));
    CByteArray bytes;
    if (!m_updateClient.Request("http://" + host + path, "", bytes, "") || m_updateClient.IsStopped() ||
        !IsSuccessStatus(m_updateClient.GetStatusCode()))
        return;
    std::vector<CString> area;
    if (!tavrin::SearchFirst(tavrin::PageText(bytes), tavrin::p5460::kReplyAreaPattern, Case::Insensitive, area))
        return;
    for (const CString& reply : tavrin::AllMatches(area[1], tavrin::p5460::kReplyBlockPattern, Case::Insensitive)) {
        std::vector<CString> match;
        if (!tavrin::SearchFirst(reply, tavrin::p5460::kReplyFieldPattern, Case::Insensitive, match))
            continue;
        CString content = match[2];
        RemoveLineBreaks(content);
        CString user = match[4];
        RemoveHtmlTags(user, "<a>");
        RemoveLineBreaks(user);
        user.TrimRight();
        message.m_time += kReplySeparator + match[1];
        message.m_content += kReplySeparator + tavrin::SanitizeHtml(content);
        message.m_userId += kReplySeparator + match[3];
        message.m_user += kReplySeparator + user;
        message.m_id += kReplySeparator + match[5];
    }
}

namespace {

// The key of a stored id attribute, as IdKey(FirstPiece(decoded)) gives it.
std::string StoredIdKey(std::string_view raw)
{
    std::string text;
    tavrin::AppendXmlUnescaped(text, raw);
    return IdKey(FirstPiece(CString(std::move(text))));
}

// A plain number without leading zeros (the usual stored id) is its own key:
// the view of its digits; empty for any other id, whose key takes a text.
std::string_view PlainIdKey(std::string_view raw)
{
    if (raw.empty())
        return {};
    for (char c : raw)
        if (c < '0' || c > '9')
            return {};
    const size_t first = raw.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view("0") : raw.substr(first);
}

// The keys a merge looks for among every stored id. Most ids are wanted by
// none: a table of the lengths and last two bytes of the wanted ones passes
// those over before any key is compared.
class WantedKeys {
public:
    explicit WantedKeys(const std::set<std::string>& keys) : m_keys(keys)
    {
        for (const std::string& key : keys)
            m_slots.set(Slot(key));
    }
    bool Contains(std::string_view key) const
    {
        return m_slots.test(Slot(key)) && m_keys.count(std::string(key)) != 0;
    }

private:
    static size_t Slot(std::string_view key)
    {
        const size_t n = key.size();
        const size_t last = n ? static_cast<unsigned char>(key[n - 1]) : 0;
        const size_t before = n > 1 ? static_cast<unsigned char>(key[n - 2]) : 0;
        return (n * 131 + last * 7 + before * 37) % kSlots;
    }
    static constexpr size_t kSlots = 1024;
    const std::set<std::string>& m_keys;
    std::bitset<kSlots> m_slots;
};

bool IsElementNamed(const XmlNodeStruct* node, std::string_view name)
{
    return node->type == XmlElement && node->textLength == name.size() && !name.empty() && node->text &&
           node->text[0] == name[0] && tavrin::XmlName(node) == name;
}

std::string_view RawAttribute(const XmlNodeStruct* element, std::string_view name)
{
    const uint32_t count = tavrin::XmlAttributeCount(element);
    for (uint32_t i = 0; i < count; ++i) {
        const XmlAttributeStruct* a = tavrin::XmlAttributeAt(element, i);
        if (a->name && tavrin::XmlAttributeName(a) == name)
            return tavrin::XmlAttributeValue(a);
    }
    return {};
}

// The decoded text of an element's first child of that name, as the cursor's
// GetChildData reads it.
CString ChildText(const XmlNodeStruct* element, std::string_view name)
{
    for (uint32_t i = 0; i < element->childCount; ++i) {
        XmlNodeStruct* child = tavrin::XmlChildAt(element, i);
        if (!IsElementNamed(child, name))
            continue;
        const XmlNodeStruct* text = tavrin::XmlFindFirstOfType(child, XmlPcdata);
        if (!text)
            return CString();
        std::string decoded;
        tavrin::AppendXmlUnescaped(decoded, tavrin::XmlValue(text));
        return CString(std::move(decoded));
    }
    return CString();
}

} // namespace

std::map<std::string, CMessageStore5460::StoredMessage> CMessageStore5460::FindStoredMessages(
    const std::set<std::string>* wanted)
{
    std::map<std::string, StoredMessage> stored;
    std::optional<WantedKeys> wantedKeys;
    if (wanted)
        wantedKeys.emplace(*wanted);
    Xml().ReadDocument([&](const CXmlNode& document) {
        const XmlNodeStruct* doc = document.Get();
        if (!doc)
            return;
        const XmlNodeStruct* board = nullptr;
        for (uint32_t i = 0; i < doc->childCount && !board; ++i) {
            if (IsElementNamed(tavrin::XmlChildAt(doc, i), "message"))
                board = tavrin::XmlChildAt(doc, i);
        }
        if (!board)
            return;
        for (uint32_t i = 0; i < board->childCount; ++i) {
            tavrin::XmlPrefetchChildText(board, i);
            const XmlNodeStruct* item = tavrin::XmlChildAt(board, i);
            if (!IsElementNamed(item, "item"))
                continue;
            const std::string_view raw = RawAttribute(item, "id");
            const std::string_view plain = PlainIdKey(raw);
            std::string key = plain.empty() ? StoredIdKey(raw) : std::string();
            const std::string_view view = plain.empty() ? std::string_view(key) : plain;
            // Most ids are wanted by no message: those are passed over by
            // their length and digits alone.
            if (wantedKeys && !wantedKeys->Contains(view))
                continue;
            if (key.empty())
                key.assign(view);
            if (stored.count(key))
                continue;
            std::string idText;
            tavrin::AppendXmlUnescaped(idText, raw);
            std::string read;
            tavrin::AppendXmlUnescaped(read, RawAttribute(item, "read"));
            stored[key] = {CString(std::move(idText)), atoi(ChildText(item, "reply_number")), atoi(read.c_str())};
            if (wanted && stored.size() == wanted->size())
                break;
        }
    });
    return stored;
}

void CMessageStore5460::StoreMessages(std::vector<CMessageItem5460>& messages, int base, bool rebuild)
{
    // The stop mark stays the regular message the page showed first, where
    // the next update meets it, whatever order the board is stored in.
    CString markId;
    for (auto message = messages.rbegin(); message != messages.rend() && markId.IsEmpty(); ++message)
        if (!message->m_pinned)
            markId = FirstPiece(message->m_id);
    OrderEqualTimes(messages);

    CXmlCursor cursor(Xml());
    Xml().ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("message", TRUE))
        return;
    // The stored copies of the messages read, by their own id (the first in
    // document order). A rebuild looks at every stored message; a merge only
    // for the few it read, so it builds nothing per stored message.
    std::map<std::string, StoredMessage> stored;
    if (rebuild) {
        stored = FindStoredMessages(nullptr);
    } else {
        std::set<std::string> wanted;
        for (const CMessageItem5460& message : messages)
            wanted.insert(IdKey(FirstPiece(message.m_id)));
        if (!wanted.empty())
            stored = FindStoredMessages(&wanted);
    }
    // A rebuild stores the board anew; what was stored before keeps its read
    // mark and is not new, matched by the board's own id as in a merge.
    if (rebuild) {
        CStringArray topIds;
        if (cursor.FindChildElem("top") && cursor.FindChildElem("id")) {
            do
                topIds.Add(cursor.GetData());
            while (Xml().FindNextElem(TRUE, cursor.GetId()));
        }
        Xml().Clear();
        Xml().ResetPos(cursor.GetId());
        cursor.FindChildElem("message", TRUE);
        cursor.FindChildElem("top", TRUE);
        for (INT_PTR i = 0; i < topIds.GetSize(); ++i)
            cursor.AddChildElem("id", topIds[i]);
        Xml().ResetPos(cursor.GetId());
        cursor.FindChildElem("message", TRUE);
        base = 0;
    }

    const CMessageItem5460* newest = nullptr;
    int newMessages = 0;
    int newReplies = 0;
    for (CMessageItem5460& message : messages) {
        const int replies = atoi(message.m_replyNumber);
        // Every message replaces its stored copy, with or without replies,
        // so that no message is stored twice.
        auto found = stored.find(IdKey(FirstPiece(message.m_id)));
        message.m_read = 0;
        if (found != stored.end()) {
            if (replies > found->second.replies)
                newReplies += replies - found->second.replies;
            else
                message.m_read = found->second.read;
            if (!rebuild)
                cursor.RemoveChildElemWithAttrib("item", "id", found->second.idText);
            stored.erase(found);
        } else {
            ++newMessages;
            if (replies > 0)
                newReplies += replies;
        }
        if (!cursor.InsertChildElemBefore("item", "item") || !cursor.FindChildElem("item"))
            continue;
        message.m_custoId.Format("%d", ++base);
        CMessageItem5460::WriteXml(&message, &cursor);
        Xml().OutOfElem(cursor.GetId());
        if (!message.m_pinned && !markId.IsEmpty() && FirstPiece(message.m_id) == markId)
            newest = &message;
    }
    m_newMessageCount = newMessages;
    m_newReplyCount = newReplies;

    // The stop mark is the newest regular message: a pinned one may be far
    // older than the messages around it.
    // A rebuilt board has lost its stop mark: it is written again.
    if ((newMessages > 0 || newReplies > 0 || rebuild) && newest) {
        cursor.RemoveChildElem("last");
        if (cursor.InsertChildElemBefore("item", "last") && cursor.FindChildElem("last")) {
            CMessageItem5460 mark = *newest;
            mark.m_custoId.Format("%d", base + 1);
            mark.m_read = 0;
            mark.m_pinned = 0;
            CMessageItem5460::WriteXml(&mark, &cursor);
            Xml().OutOfElem(cursor.GetId());
        }
    }
}
