// The message board update: the three listings of the board newest first,
// the pinned messages, the stop mark "last" and the class vote, stored at
// the head of "message.xml".
#include "providers/chinaren/MessageStoreChinaRen.h"

#include "core/model/Account.h"
#include "core/model/ModelEvents.h"
#include "core/model/SchoolClass.h"
#include "core/services/HtmlTags.h"
#include "core/services/XmlCursor.h"
#include "core/services/XmlFile.h"
#include "platform/win/WinMessage.h"
#include "providers/chinaren/ClassPageChinaRen.h"
#include "providers/chinaren/site.h"
#include "providers/common/HtmlSanitizer.h"
#include "providers/common/MessagePictures.h"
#include "providers/common/PageScrape.h"
#include "providers/common/StoreEvents.h"
#include "providers/common/UpdateEnd.h"

#include <cstdlib>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using tavrin::Case;
using tavrin::chinaren::kVoteButton;

namespace {

// The three listings in the order they are read, indexed by kind 0 to 2; %s takes the class id and
// %d the page, counted from 1 within each listing.
const char* const kListPaths[] = {
    "/class/class_leaveword.jsp?classuuid=%s&p=%d",
    "/class/class_leaveword2.jsp?classuuid=%s&p=%d&msgtype=1&type=3",
    "/class/class_leaveword2.jsp?classuuid=%s&p=%d&msgtype=1&type=4",
};
// A page is taken only when it holds one of these two titles; any other page ends the run as a bad
// page.
const char kBoardTitle[] = "<title>ChinaRen校友录 班级留言</title>";
const char kHistoryTitle[] = "<title>ChinaRen校友录 历史留言</title>";
// One match per message row, from its coloured row start to the script call that carries the text;
// ReadRow takes the match apart.
const char kRow[] = "(<tr bgcolor=F3F3F3>.*?<font color=46A718>[^<]*</font>.*?<script>(doFlatTxt|doStr)\\('(.*?)'\\)</script>)";
// This text on a page ends the current listing, as an empty page does.
const char kClosing[] = "由于系统资源有限，校友录留言只显示";
// The flat-text call is tried first; its group leaves out the trailing "&nbsp;" and the second
// argument, and kText is used when it finds nothing.
const char kFlatText[] = "doFlatTxt\\('(.*?) &nbsp;', '[0-9]*'\\)</script>";
const char kText[] = "doStr\\('(.*?)'\\)</script>";
const char kTime[] = "<font color=46A718>(.*?)</font>";
// The member link is tried first; the guest form has four groups, and the name is the third.
const char kMember[] = "<a [^>]*class=cr4>([^<]*)</a>";
const char kGuest[] = "<(a|font) [^>]*class=(\"green1\"|green1)>([^<]*)<(/a|/font)>";
// The first group, the first number of the delmsg call, becomes m_id, the number the delete and
// edit pages are asked with.
const char kDelete[] = "<a href=\".*?delmsg\\('([0-9]*?)', '([0-9]*?)', [0-9]*?\\)\">";
const char kPinned[] = "本条是置顶留言,管理员可以置顶五条留言";
// Two forms of the class vote: kVoteShown is matched first, with groups creator, reason, table and
// title; kVoteBallot's groups are table, creator, reason and title.
const char kVoteShown[] = "<script> var voteTip = new Array.*?创建人\\:(.*?)<br>理　由:(.*?)\".*?</script>"
                          "(.*?班级投票\\: (.*?)　总票数\\:.*?<td width=200>比例</td>.*?</table>)";
const char kVoteBallot[] = "(<table  class=cla1 cellspacing=0 cellpadding=0 width=width border=0 cellpadding=2 "
                           "cellspacing=2>.*?var voteTip = new Array.*?创建人\\:(.*?)<br>理　由:(.*?)\".*?"
                           "班级投票\\: (.*?)</font>.*?</table>)";
// Links to the vote page, removed from the vote as shown.
const char kVoteLink[] = "(<a href=class_vote\\.jsp\\?classuuid=[0-9]*>.*?</a>)";
// The ballot's scripts and its "view" button, removed from the ballot.
const char kBallotScripts[] =
    "(<script language=\"JavaScript\">.*?</script>)|(<input class=txtbtn type=\"button\" value=\"查看\" "
    "onclick=\"doView\\(\\)\">)";
const char kNoticeTexts[][20] = {"对该图片发表新评论", "上传新图片", "转贴新图片"};

// How a page loop ended.
enum class Ending { Reached, Limit, Exhausted, Failed };

// True for the stop mark itself and anything whose time sorts below it. With a mark at
// "…12:00:00", a row at "…11:59:59" is older, while a row at "…12:00:00" with other content is
// not.
bool Older(const CMessageItemChinaRen& item, const CMessageItemChinaRen& mark)
{
    return item == mark || CompareStoreText(item.m_time, mark.m_time) < 0;
}

// Joins the same three fields that operator== compares, with \x01 between them so two fields
// cannot run together; the seen sets and equality therefore agree.
std::string Key(const CMessageItemChinaRen& item)
{
    return item.m_time.Str() + '\x01' + item.m_user.Str() + '\x01' + item.m_content.Str();
}

// Every match of pattern removed from text.
void RemoveMatches(CString& text, const char* pattern)
{
    // The matches are all collected first, and each Replace removes every copy of its match.
    for (const CString& match : tavrin::AllMatches(text, pattern, Case::Insensitive))
        text.Replace(match, "");
}

// The ballot's own markup: its form posting to the program, its choices and
// hidden fields, and the one vote button.
bool IsBallotElement(std::string_view tag)
{
    // Only these two tags pass as the ballot's own; the attributes of each are checked by
    // IsBallotAttribute.
    return tag == "form" || tag == "input";
}

// A form passes only with method post or get written all lower or all upper case and the action
// "tavrin:投票" that ReadVote writes; an input passes with the listed types, any name, a value
// without angle brackets, class txtbtn and onclick doSubmit(). Anything else is refused, so "Post"
// fails.
bool IsBallotAttribute(std::string_view tag, std::string_view attribute, std::string_view value)
{
    if (tag == "form")
        return (attribute == "method" && (value == "post" || value == "POST" || value == "get" || value == "GET")) ||
               (attribute == "action" && value == "tavrin:投票");
    if (tag == "input")
        return (attribute == "type" &&
                (value == "radio" || value == "checkbox" || value == "hidden" || value == "button")) ||
               attribute == "name" || (attribute == "value" && value.find_first_of("<>") == std::string_view::npos) ||
               (attribute == "class" && value == "txtbtn") || (attribute == "onclick" && value == "doSubmit()");
    return false;
}

} // namespace

// The sanitiser takes the two checks as the markup it admits on top of its own rules.
CString tavrin::chinaren::CleanBallotHtml(const CString& html)
{
    tavrin::OwnMarkup own;
    own.element = &IsBallotElement;
    own.attribute = &IsBallotAttribute;
    return tavrin::SanitizeHtml(html, own);
}

// The state of one Update pass: ReadRow fills it page by page, the page loop reads keepGoing, rows
// and repeated, and Write takes taken. last is the stop mark, left empty in mode 1; keepGoing
// turns false once a row at or before the mark is met.
struct CMessageStoreChinaRen::Run {
    CMessageItemChinaRen last;
    bool keepGoing = true;
    bool ordinarySeen = false;
    // Newest first.
    std::vector<CMessageItemChinaRen> pinned;
    // Oldest at the front.
    std::deque<CMessageItemChinaRen> taken;
    std::set<std::string> seen;
    // Pinned rows taken; the board may show them on every page.
    std::set<std::string> seenPinned;
    // Rows of the current page, pinned ones too, and those the run had.
    int repeated = 0;
    // Both counters are set to zero before each page, so a repeating page is judged on its own
    // rows.
    int rows = 0;
};

void CMessageStoreChinaRen::Log(const CString& text)
{
    tavrin::LogToClass(*this, text);
}

void CMessageStoreChinaRen::PostEvent(WPARAM code)
{
    tavrin::PostClassEvent(*this, code);
}

void CMessageStoreChinaRen::SendEvent(WPARAM code)
{
    tavrin::SendClassEvent(*this, code);
}

int CMessageStoreChinaRen::Login()
{
    // The result is used as a truth value: zero ends the update as a failed sign-in and makes
    // ReadVote give nothing.
    return tavrin::SignInFor(*this, &m_updateClient);
}

void CMessageStoreChinaRen::LocalizeImages(CMessageItemChinaRen& item, CHttpClient& client, const CString& raw)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    const CString id = schoolClass ? schoolClass->GetId() : CString();
    CString referer;
    // Picture fetches are sent with the class board page as referer.
    referer.Format("http://%s/class/class_leaveword.jsp?classuuid=%s", tavrin::chinaren::kClassHost, id);
    client.SetReferer(referer);
    bool notice = false;
    // A notice is content holding any of the three notice texts; only then are the album links
    // read from the raw row and the pictures linked.
    for (const char* text : kNoticeTexts)
        notice = notice || item.m_content.Find(text) >= 0;
    CString albumLink;
    // The album host is escaped for the pattern; group 1 is the photo id and group 2 the link
    // text.
    albumLink.Format("<a href=http://%s/album/classpic_index\\.jsp\\?classuuid=[0-9]*&picid=([0-9]*) "
                     "target=_blank>(.*?)</a>",
                     tavrin::RegexLiteral(tavrin::chinaren::kAlbumHost).c_str());
    const tavrin::NoticeLinks links = notice ? tavrin::ReadNoticeLinks(raw, albumLink) : tavrin::NoticeLinks();
    // The provider's links go once, before any picture is linked.
    RemoveHtmlTags(item.m_content, "<a>");
    const tavrin::PictureSite site{GetClassFolder() + "\\images", tavrin::chinaren::kMissingPicture,
                                   &tavrin::chinaren::IsChinaRenUrl};
    const std::vector<tavrin::LocalPicture> pictures = tavrin::LocalizePictures(item.m_content, client, site);
    // The remote text is cleaned before our photo links go in, so that
    // nothing in it can pass for one of them.
    item.m_content = tavrin::SanitizeHtml(item.m_content);
    if (notice)
        tavrin::LinkNoticePictures(item.m_content, pictures, links);
}

// Builds an item from one row in a fixed order: text, unescaping, title, time, user, id, local
// pictures and cleaning. The item then goes to the pinned list or, as an ordinary row, is weighed
// against the pinned list and the stop mark.
void CMessageStoreChinaRen::ReadRow(const CString& row, Run& run, CXmlCursor& cursor, int mode)
{
    CMessageItemChinaRen item;
    // The flat-text form first, then the plain one; a row matching neither gives empty content.
    CString content = tavrin::FirstGroup(row, kFlatText, Case::Insensitive);
    if (content.IsEmpty())
        content = tavrin::FirstGroup(row, kText, Case::Insensitive);
    RemoveHtmlElements(content, "<SCRIPT>");
    const struct {
        const char* host;
        const char* folder;
    } prefixes[] = {{tavrin::chinaren::kImageHost, "/product/tavrin3/images/"},
                    {tavrin::chinaren::kSohuImageHost, "/cs/sms/tavrin3/images/"},
                    {tavrin::chinaren::kSohuImageHost, "/cs/sms/tavrin3/icon/"}};
    // The three site prefixes of style pictures all become kStyleImages.
    for (const auto& prefix : prefixes) {
        CString address;
        address.Format("http://%s%s", prefix.host, prefix.folder);
        content.Replace(address, tavrin::chinaren::kStyleImages);
    }
    // The script string's escapes are undone: \" and \' first, then a doubled backslash, so \"hi\"
    // becomes "hi".
    content.Replace("\\\"", "\"");
    content.Replace("\\'", "'");
    content.Replace("\\\\", "\\");
    item.m_content = content;
    // The title is the content with its tags stripped and trimmed.
    item.m_title = content;
    StripHtmlTags(item.m_title);
    item.m_title.Trim();
    // Nineteen characters keep the date and time, e.g. "%.4d-%.2d-%.2d %.2d:%.2d:%.2d" filled.
    item.m_time = tavrin::FirstGroup(row, kTime, Case::Insensitive).Left(19);
    std::vector<CString> groups;
    if (tavrin::SearchFirst(row, kMember, Case::Insensitive, groups))
        item.m_user = groups[1];
    else if (tavrin::SearchFirst(row, kGuest, Case::Insensitive, groups))
        item.m_user = groups[3];
    StripHtmlTags(item.m_user);
    item.m_id = tavrin::FirstGroup(row, kDelete, Case::Insensitive);
    LocalizeImages(item, m_updateClient, row);
    // Stored clean, with the photo links made above; the page cleans it again
    // as its last step.
    item.m_content = tavrin::SanitizeHtml(item.m_content, &tavrin::IsPhotoLinkAddress);

    std::vector<CString> pinnedMark;
    // A pinned row counts as a row; a second sight of it counts as repeated. A new one is inserted
    // after every pinned item whose time is not older, keeping the list newest first: times 10, 8
    // and a new 9 give 10, 9, 8.
    if (tavrin::SearchFirst(row, kPinned, Case::Insensitive, pinnedMark)) {
        item.m_pinned = 1;
        ++run.rows;
        if (!run.seenPinned.insert(Key(item)).second) {
            ++run.repeated;
            return;
        }
        auto at = run.pinned.begin();
        while (at != run.pinned.end() && CompareStoreText(at->m_time, item.m_time) >= 0)
            ++at;
        run.pinned.insert(at, item);
        return;
    }

    // Runs once, at the first ordinary row, after the first page's pinned rows are known. Mode 1
    // first drops the stored pinned block; then the pinned rows are compared with the stored ones
    // as a multiset, and the block is written again only when they differ or none are stored.
    if (!run.ordinarySeen) {
        run.ordinarySeen = true;
        Xml().ResetPos(cursor.GetId());
        if (mode == 1 && cursor.FindChildElem("message")) {
            cursor.RemoveChildElem("top");
            Xml().ResetPos(cursor.GetId());
        }
        if (!run.pinned.empty()) {
            Xml().ResetPos(cursor.GetId());
            cursor.FindChildElem("message", TRUE);
            cursor.FindChildElem("top", TRUE);
            bool differ = false;
            // Each match is erased from the copy, so counts matter: two stored copies of A against
            // one run copy of A differ.
            std::vector<CMessageItemChinaRen> copy = run.pinned;
            bool any = cursor.FindChildElem("item");
            if (any) {
                do {
                    CMessageItemChinaRen stored;
                    CMessageItemChinaRen::ReadXml(&stored, &cursor);
                    auto equal = copy.begin();
                    while (equal != copy.end() && !(*equal == stored))
                        ++equal;
                    if (equal == copy.end()) {
                        differ = true;
                        break;
                    }
                    copy.erase(equal);
                } while (Xml().FindNextElem(TRUE, cursor.GetId()));
                differ = differ || !copy.empty();
            }
            Xml().ResetPos(cursor.GetId());
            cursor.FindChildElem("message", TRUE);
            if (differ)
                cursor.RemoveChildElem("top");
            if (differ || !any) {
                cursor.FindChildElem("top", TRUE);
                for (CMessageItemChinaRen entry : run.pinned) {
                    cursor.InsertChildElemBefore("item", "item");
                    cursor.FindChildElem("item");
                    // Pinned entries are stored with custo_id "-1" and unread.
                    entry.m_custoId = "-1";
                    entry.m_read = 0;
                    CMessageItemChinaRen::WriteXml(&entry, &cursor);
                    Xml().OutOfElem(cursor.GetId());
                }
            }
        }
    }

    item.m_pinned = 0;
    ++run.rows;
    // A row this run has taken already: the board served a page again.
    if (!run.seen.insert(Key(item)).second) {
        ++run.repeated;
        return;
    }
    // Pinned messages not older than this row come before it: with a pinned one at 10:00 and the
    // row at 09:00, the pinned one is pushed first and the row in front of it, as the older.
    while (!run.pinned.empty()) {
        const CMessageItemChinaRen& newest = run.pinned.front();
        if (CompareStoreText(item.m_time, newest.m_time) > 0)
            break;
        // A pinned message at or before the mark ends the run as an ordinary one does.
        if (Older(newest, run.last)) {
            run.keepGoing = false;
            return;
        }
        run.taken.push_front(newest);
        run.pinned.erase(run.pinned.begin());
    }
    if (!run.keepGoing)
        return;
    // The mark itself is not taken again; the run stops at it.
    if (Older(item, run.last)) {
        run.keepGoing = false;
        return;
    }
    run.taken.push_front(item);
}

// Gives nothing when the class page could not be read, an empty item when the page shows no vote,
// and otherwise the vote with fixed ids.
std::optional<CMessageItemChinaRen> CMessageStoreChinaRen::ReadVote()
{
    CMessageItemChinaRen vote;
    CSchoolClass* schoolClass = GetSchoolClass();
    CString url;
    url.Format("http://%s/class/class_index.jsp?classuuid=%s", tavrin::chinaren::kClassHost,
               schoolClass ? schoolClass->GetId() : CString());
    Log("[留言]开始读取班级投票...");
    CByteArray bytes;
    // A stopped client, a status of 400 or more, or an empty body all count as an unreadable page.
    if (!Login() || !m_updateClient.Request(url, "", bytes, "") || m_updateClient.IsStopped() ||
        m_updateClient.GetStatusCode() >= 400 || bytes.GetSize() == 0) {
        // Its failure line ends the pass: "完成" would read as read.
        Log("[留言]无法读取班级投票信息.");
        return std::nullopt;
    }
    const CString page = tavrin::PageText(bytes);
    CString stylePrefix;
    stylePrefix.Format("http://%s/cs/sms/tavrin3/images/", tavrin::chinaren::kImageHost);
    std::vector<CString> groups;
    if (tavrin::SearchFirst(page, kVoteShown, Case::Insensitive, groups)) {
        vote.m_content = groups[3];
        vote.m_user = groups[1];
        vote.m_title = groups[4];
        vote.m_voteReason = groups[2];
        vote.m_content.Remove('\r');
        vote.m_content.Remove('\n');
        vote.m_content.Replace(stylePrefix, tavrin::chinaren::kStyleImages);
        RemoveMatches(vote.m_content, kVoteLink);
        vote.m_content = tavrin::SanitizeHtml(vote.m_content);
    } else if (tavrin::SearchFirst(page, kVoteBallot, Case::Insensitive, groups)) {
        // The ballot's form is pointed at "tavrin:投票", its target is dropped, its scripts and view
        // button are removed, and each vote button becomes kVoteButton, the exact text Vote later
        // removes.
        vote.m_content = groups[1];
        vote.m_user = groups[2];
        vote.m_title = groups[4];
        vote.m_voteReason = groups[3];
        vote.m_content.Remove('\r');
        vote.m_content.Remove('\n');
        vote.m_content.Replace(stylePrefix, tavrin::chinaren::kStyleImages);
        vote.m_content.Replace("class_vote.jsp?action=VOTE", "tavrin:投票");
        vote.m_content.Replace(" target=_blank", "");
        RemoveMatches(vote.m_content, kBallotScripts);
        // The ballot's vote button in the one form the page and the vote
        // operation know.
        for (const CString& button : tavrin::AllMatches(vote.m_content, "<input[^>]*value=(\"|')?投票(\"|')?[^>]*>",
                                                        Case::Insensitive))
            vote.m_content.Replace(button, kVoteButton);
        vote.m_content = tavrin::chinaren::CleanBallotHtml(vote.m_content);
    }
    // custo_id "-10000" is the id RenderMessages looks for under the vote; the time "-" stands for
    // no time.
    if (!vote.m_content.IsEmpty()) {
        vote.m_pinned = 1;
        vote.m_read = 1;
        vote.m_custoId = "-10000";
        vote.m_id = "-1";
        vote.m_time = "-";
    }
    // Also logged when the page shows no vote, which is a read page.
    Log("[留言]读取班级投票完成.");
    return vote;
}

// Writes a run into the document: the vote kept or replaced, then the run's messages, numbered,
// either merged above the stored ones or into a rebuilt document, and finally the new stop mark.
void CMessageStoreChinaRen::Write(Run& run, CXmlCursor& cursor, const std::optional<CMessageItemChinaRen>& vote,
                                  bool rebuild)
{
    Xml().ResetPos(cursor.GetId());
    cursor.FindChildElem("message", TRUE);
    // A class page that could not be read leaves the stored vote as it is;
    // a page read without a vote removes it.
    std::optional<CMessageItemChinaRen> storedVote;
    // Only when the class page gave nothing is the stored vote read back, so that it can be
    // written again below.
    if (!vote && cursor.FindChildElem("vote")) {
        if (cursor.FindChildElem("item")) {
            storedVote.emplace();
            CMessageItemChinaRen::ReadXml(&*storedVote, &cursor);
            Xml().OutOfElem(cursor.GetId());
        }
        Xml().OutOfElem(cursor.GetId());
    }
    const std::optional<CMessageItemChinaRen>& kept = vote ? vote : storedVote;
    // The old vote element always goes; the vote kept is inserted afresh further down.
    cursor.RemoveChildElem("vote");

    // The stored messages: their read marks survive a rebuild, and a run
    // that merges takes none of them twice.
    std::vector<CMessageItemChinaRen> stored;
    if (cursor.FindChildElem("item")) {
        do {
            CMessageItemChinaRen item;
            CMessageItemChinaRen::ReadXml(&item, &cursor);
            stored.push_back(item);
        } while (Xml().FindNextElem(TRUE, cursor.GetId()));
        Xml().OutOfElem(cursor.GetId());
    }
    auto storedEqual = [&stored](const CMessageItemChinaRen& item) -> const CMessageItemChinaRen* {
        for (const CMessageItemChinaRen& s : stored)
            if (s == item)
                return &s;
        return nullptr;
    };

    // A merge numbers on from the first stored message's custo_id, a rebuild from zero: with 120
    // stored first and three fresh messages, they get 121, 122 and 123, and the mark 124.
    int base = 0;
    if (rebuild) {
        std::vector<CMessageItemChinaRen> pinned;
        if (cursor.FindChildElem("top")) {
            if (cursor.FindChildElem("item")) {
                do {
                    CMessageItemChinaRen item;
                    CMessageItemChinaRen::ReadXml(&item, &cursor);
                    pinned.push_back(item);
                } while (Xml().FindNextElem(TRUE, cursor.GetId()));
            }
        }
        // The whole document is cleared: only the pinned block is written back, and the stored
        // messages serve only to carry their read marks.
        Xml().Clear();
        Xml().ResetPos(cursor.GetId());
        cursor.FindChildElem("message", TRUE);
        cursor.FindChildElem("top", TRUE);
        for (CMessageItemChinaRen item : pinned) {
            cursor.InsertChildElemBefore("item", "item");
            cursor.FindChildElem("item");
            item.m_custoId = "-1";
            item.m_read = 0;
            CMessageItemChinaRen::WriteXml(&item, &cursor);
            Xml().OutOfElem(cursor.GetId());
        }
        Xml().ResetPos(cursor.GetId());
        cursor.FindChildElem("message", TRUE);
    } else {
        if (!stored.empty())
            base = static_cast<int>(StoreTextNumber(stored.front().m_custoId));
        // Only what is not stored yet goes on top.
        std::deque<CMessageItemChinaRen> fresh;
        // A merge drops run messages already stored, comparing time, user and content.
        for (const CMessageItemChinaRen& item : run.taken)
            if (!storedEqual(item))
                fresh.push_back(item);
        run.taken.swap(fresh);
    }

    if (kept && !kept->m_content.IsEmpty()) {
        CMessageItemChinaRen copy = *kept;
        cursor.InsertChildElemBefore("item", "vote");
        cursor.FindChildElem("vote");
        cursor.FindChildElem("item", TRUE);
        CMessageItemChinaRen::WriteXml(&copy, &cursor);
        Xml().OutOfElem(cursor.GetId());
        Xml().OutOfElem(cursor.GetId());
    }

    int newMessages = 0;
    CMessageItemChinaRen newest;
    for (CMessageItemChinaRen item : run.taken) {
        ++newMessages;
        // A rebuild keeps the read mark of an equal stored message; a merge writes each message
        // unread.
        const CMessageItemChinaRen* before = rebuild ? storedEqual(item) : nullptr;
        cursor.InsertChildElemBefore("item", "item");
        cursor.FindChildElem("item");
        item.m_custoId.Format("%d", ++base);
        item.m_read = before ? before->m_read : 0;
        CMessageItemChinaRen::WriteXml(&item, &cursor);
        Xml().OutOfElem(cursor.GetId());
        newest = item;
    }
    // A rebuild stores the board again: only messages that were not stored
    // before count as new.
    int counted = newMessages;
    // In a rebuild, messages that were stored before are subtracted from the count of new
    // messages.
    if (rebuild)
        for (const CMessageItemChinaRen& item : run.taken)
            counted -= storedEqual(item) ? 1 : 0;
    m_newMessageCount = counted;
    // The mark is the newest message written, as taken holds the oldest first; it is numbered one
    // past the messages and replaced only when something was written, so a run with nothing new
    // keeps the old mark.
    if (newMessages > 0) {
        cursor.RemoveChildElem("last");
        cursor.InsertChildElemBefore("item", "last");
        cursor.FindChildElem("last");
        newest.m_custoId.Format("%d", ++base);
        newest.m_read = 0;
        CMessageItemChinaRen::WriteXml(&newest, &cursor);
        Xml().OutOfElem(cursor.GetId());
    }
}

// Mode 0 reads up to 3000 pages and stops at the stored mark; mode 1 reads up to count pages with
// an empty mark. Each listing is read until it ends, then the next; the vote, the writing, the
// list and the save follow.
void CMessageStoreChinaRen::Update(int count, int mode)
{
    Log("[留言]开始更新...");
    PostEvent(27);
    PrepareHttpClient(&m_updateClient);
    CXmlCursor cursor(Xml());
    Run run;
    if (mode == 0) {
        count = 3000;
        Xml().ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message") && cursor.FindChildElem("last"))
            CMessageItemChinaRen::ReadXml(&run.last, &cursor);
    }
    m_newMessageCount = 0;
    m_newReplyCount = 0;
    const CString classId = GetSchoolClass() ? GetSchoolClass()->GetId() : CString();

    int kind = 0;
    int kindPage = 1;
    // The number of the page about to be read: with count 2, pages 1 and 2 are read, counted
    // becomes 3 and the loop ends at the limit.
    int counted = 1;
    int pagesRead = 0;
    Ending ending = Ending::Failed;
    tavrin::UpdateEnd end = tavrin::UpdateEnd::Done;
    CString url;
    url.Format(CString("http://") + tavrin::chinaren::kClassHost + kListPaths[0], classId, 1);
    Log("[留言]开始读取第1页...");
    while (!m_updateClient.IsStopped()) {
        if (!run.keepGoing) {
            ending = Ending::Reached;
            break;
        }
        if (counted > count) {
            ending = Ending::Limit;
            break;
        }
        CByteArray bytes;
        if (!Login()) {
            end = tavrin::UpdateEnd::SignInFailed;
            break;
        }
        if (!m_updateClient.Request(url, "", bytes, "")) {
            end = tavrin::UpdateEnd::NetworkError;
            break;
        }
        if (m_updateClient.IsStopped()) {
            Log("[留言]读取留言被中断.");
            break;
        }
        const CString page = tavrin::PageText(bytes);
        if (page.Find(kBoardTitle) < 0 && page.Find(kHistoryTitle) < 0) {
            Log("[留言]读取网页错误, 退出.");
            end = tavrin::UpdateEnd::BadPage;
            break;
        }
        ++pagesRead;
        const std::vector<CString> rows = tavrin::AllMatches(page, kRow, Case::Insensitive);
        ++kindPage;
        ++counted;
        run.rows = 0;
        run.repeated = 0;
        for (const CString& row : rows) {
            ReadRow(row, run, cursor, mode);
            if (!run.keepGoing)
                break;
        }
        // A page that shows nothing new, pinned rows included (the board
        // repeating its last page), ends its listing like the closing text.
        const bool repeating = run.rows > 0 && run.repeated == run.rows;
        // An empty page, the closing text or a repeated page ends the listing without using up a
        // page number, and the next listing starts at its first page; after the third, the board
        // is read to its end.
        if (rows.empty() || page.Find(kClosing) >= 0 || repeating) {
            --counted;
            ++kind;
            kindPage = 1;
            if (kind > 2) {
                // The pinned messages newer than the mark precede every row.
                while (!run.pinned.empty()) {
                    CMessageItemChinaRen first = run.pinned.front();
                    run.pinned.erase(run.pinned.begin());
                    if (Older(first, run.last))
                        break;
                    run.taken.push_front(first);
                }
                ending = Ending::Exhausted;
                break;
            }
        }
        // Built even after the last listing; the loop ends before using it.
        url.Format(CString("http://") + tavrin::chinaren::kClassHost + kListPaths[kind], classId, kindPage);
        if (!m_updateClient.IsStopped() && run.keepGoing && counted <= count) {
            CString line;
            line.Format("[留言]开始读取第%d页...", counted);
            Log(line);
        }
    }
    if (m_updateClient.IsStopped())
        end = tavrin::UpdateEnd::Stopped;
    // In mode 1 every pinned message left over goes in front of taken, with the oldest first.
    if (mode == 1)
        for (const CMessageItemChinaRen& entry : run.pinned)
            run.taken.push_front(entry);

    // The vote is read after the pages, however they ended.
    const std::optional<CMessageItemChinaRen> vote = ReadVote();
    SendEvent(17);
    // Only a run that read the board to its end or its page limit rebuilds;
    // any other merges, so that no stored message is lost.
    const bool rebuild = mode == 1 && pagesRead > 0 && (ending == Ending::Exhausted || ending == Ending::Limit);
    {
        // The document's numbering and the list change together: whoever
        // holds the items lock finds a record under one number in both.
        ItemsLock lock = LockItems();
        // Named before the board is numbered anew.
        CurrentRecordKeeper current(*this);
        // Write and the list rebuild run under the items lock, with the current record's identity
        // kept across the new numbering.
        Write(run, cursor, vote, rebuild);
        ListStoredMessages();
    }
    // The document is saved only when it changed; an unchanged one counts as saved.
    const bool saved = !Xml().IsModified() || SaveDocument();
    // A failed save has logged its own line, and the items wait in memory:
    // the run is not done.
    if (end != tavrin::UpdateEnd::Done || saved)
        Log(tavrin::UpdateEndLine("留言", end));
    PostEvent(21);
    PostEvent(4);
}
