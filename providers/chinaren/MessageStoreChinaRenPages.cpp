// The message pages: the selected message and the stored ones below it,
// with the words of the last search marked, the class vote, and the preview
// of the compose text.
#include "providers/chinaren/MessageStoreChinaRen.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/FolderUtil.h"
#include "core/services/XmlCursor.h"
#include "platform/base/Time.h"
#include "providers/common/Escape.h"
#include "providers/common/Highlight.h"
#include "providers/common/HtmlSanitizer.h"
#include "providers/common/MessagePictures.h"
#include "providers/common/MessageSearch.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/Session.h"
#include "providers/common/StoreEvents.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Returned when no message is selected or a template cannot be read: a page with an empty body,
// one-pixel margins and no scrollbars.
const char kEmptyPage[] =
    "<html><head><title>Tavrin</title><style type=text/css><!--body {font-size: 12px;margin-bottom: 1px;"
    "margin-left: 1px;margin-right: 1px;margin-top: 1px;border: 0px;overflow-x:hidden;overflow-y:hidden;}--></style>"
    "</head><body></body></html>";

// A template's whole text (page), the data block inside the item template whose placeholders take
// the values (data), the item template (item), and the text set between two filled items
// (separator).
struct Blocks {
    CString page;
    CString data;
    CString item;
    CString separator;
};

// A template with its data block, item template and separator; false when
// it cannot be read or lacks one of them.
bool ReadBlocks(const char* file, const char* label, Blocks& blocks)
{
    // All four markers are built from the label, so the message template and the vote template
    // each carry their own start and end comments around the item and the separator.
    const CString start = CString("<!--") + label + "模板开始-->";
    const CString end = CString("<!--") + label + "模板结束-->";
    const CString separatorStart = CString("<!--") + label + "分割开始-->";
    const CString separatorEnd = CString("<!--") + label + "分割结束-->";
    // The steps run in order and stop at the first failure; an empty data block or item template
    // counts as a failure, while the separator only has to be found.
    return tavrin::ReadTemplateFile(GetAppDir() + "\\styles\\chinaren\\default\\" + file, blocks.page) &&
           tavrin::FindDataBlock(blocks.page, label, blocks.data) && !blocks.data.IsEmpty() &&
           tavrin::FindMarkedBlock(blocks.page, start, end, blocks.item) && !blocks.item.IsEmpty() &&
           tavrin::FindSeparator(blocks.page, separatorStart, separatorEnd, blocks.separator);
}

// The item template with its data block filled, every value escaped for
// the script string that holds it.
CString FillItem(const Blocks& blocks, const std::vector<CString>& values)
{
    // Values are escaped one by one before FillFormat places them, so a quote or backslash in a
    // message is written as content of the script string.
    std::vector<CString> escaped;
    for (const CString& value : values)
        escaped.push_back(tavrin::EscapeScriptString(value));
    CString filled = blocks.item;
    // Only the data block inside this copy of the item template is replaced; the item text around
    // it stays as the template has it.
    filled.Replace(blocks.data, tavrin::FillFormat(blocks.data, escaped));
    return filled;
}

// Remote HTML cleaned as the last step, after the marking of the search
// words: the notice's photo links are the program's own.
CString CleanContent(const CString& html)
{
    return tavrin::SanitizeHtml(html, &tavrin::IsPhotoLinkAddress);
}

} // namespace

bool CMessageStoreChinaRen::ReadStoredItem(const CString& custoId, CMessageItemChinaRen& item)
{
    return tavrin::ReadStoredMessage(Xml(), custoId, item);
}

// Joins the filled items of the shown ids with the separator. When none of them has a stored
// message, the id is looked for as the stored vote's. When it is not that either, the item
// template is replaced by an empty text.
CString CMessageStoreChinaRen::RenderMessages(CString custoId, int limit)
{
    Blocks blocks;
    if (custoId.IsEmpty() || !ReadBlocks("message.html", "留言", blocks))
        return kEmptyPage;

    // The last search's words are marked on every render, so the marks stay while the selection
    // changes.
    const std::vector<CString> words = tavrin::SplitWords(GetLastSearch());
    int count = 0;
    CString joined;
    for (const CString& current : ShownCustoIds(custoId, limit)) {
        CMessageItemChinaRen item;
        if (ReadStoredItem(current, item)) {
            ++count;
            const CString content = CleanContent(tavrin::HighlightWords(item.m_content, words, false));
            if (!joined.IsEmpty())
                joined += blocks.separator;
            // The values go in the order content, user, time, which the data block's placeholders
            // follow.
            joined += FillItem(blocks, {content, item.m_user, item.m_time});
        }
    }

    // No shown id had a stored message: the vote is stored under message/vote with custo_id
    // "-10000" (see ReadVote), so that id is looked for there.
    if (count == 0) {
        CXmlCursor cursor(Xml());
        // Moves the cursor back to the document's root, so the finds below do not start from where
        // it last stood.
        Xml().ResetPos(cursor.GetId());
        CMessageItemChinaRen vote;
        if (cursor.FindChildElem("message") && cursor.FindChildElem("vote") &&
            cursor.FindChildElemWithAttrib("item", "custo_id", custoId)) {
            CMessageItemChinaRen::ReadXml(&vote, &cursor);
            Blocks voteBlocks;
            if (!ReadBlocks("vote.html", "投票", voteBlocks))
                return kEmptyPage;
            // The ballot goes through CleanBallotHtml, not CleanContent, so its form, choices and
            // button stay; the vote page takes a fourth value, the reason.
            const CString ballot = tavrin::chinaren::CleanBallotHtml(vote.m_content);
            voteBlocks.page.Replace(voteBlocks.item,
                                    FillItem(voteBlocks, {ballot, vote.m_user, vote.m_time, vote.m_voteReason}));
            return voteBlocks.page;
        }
    }
    blocks.page.Replace(blocks.item, joined);
    return blocks.page;
}

bool CMessageStoreChinaRen::ReadCurrentItem(CString& custoId, CMessageItemChinaRen& item)
{
    ItemsLock lock = LockItems();
    custoId = GetCurrentCustoId();
    // An empty custo_id returns false without a read.
    return !custoId.IsEmpty() && ReadStoredItem(custoId, item);
}

// Builds the same prefix that Reply puts before the text, so the preview and the counted length
// match what is sent.
CString CMessageStoreChinaRen::ReplyHeader(int mode)
{
    if (mode == 0)
        return CString();
    CString current;
    CMessageItemChinaRen item;
    ReadCurrentItem(current, item);
    // With no current message, Reply sends the text without a prefix, so none is shown.
    if (current.IsEmpty())
        return CString();
    return "To " + item.m_user + ": ";
}

CString CMessageStoreChinaRen::RenderPreview(CString, CString text, int mode)
{
    CString page;
    if (!tavrin::ReadTemplateFile(GetAppDir() + "\\styles\\chinaren\\default\\message.html", page))
        return CString();
    const CTime now = CTime::GetCurrentTime();
    CString time;
    // The time is zero-padded into year-month-day hour:minute:second, the form of the stored
    // times.
    time.Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                now.GetMinute(), now.GetSecond());
    // Line breaks become spaces, so "a\r\nb" is shown as "a  b", with two spaces.
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    // The compose text is the user's plain text: shown as text, whatever it holds.
    const CString shown = tavrin::EscapeHtml(ReplyHeader(mode) + text);
    // The author is the account's real name, its user name when that is empty, or empty without an
    // account.
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    CString author = account ? account->GetRealName() : CString();
    if (author.IsEmpty() && account)
        author = account->GetUserName();
    tavrin::FillScriptDataBlock(page, "留言", {shown, author, time});
    return page;
}

int CMessageStoreChinaRen::GetContentLength()
{
    // Only compose mode 1 counts the prefix: replying to user "ab" with "hi" counts "To ab: hi",
    // nine characters.
    return tavrin::CharacterCount(ReplyHeader(GetComposeMode() == 1 ? 1 : 0) + GetComposeContent());
}

tavrin::MessageSearchHooks CMessageStoreChinaRen::SearchHooks()
{
    // The hooks route events through this store and take hasSubject from the account, FALSE when
    // there is none.
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    tavrin::MessageSearchHooks hooks;
    hooks.send = [this](WPARAM code) { SendEvent(code); };
    hooks.post = [this](WPARAM code) { PostEvent(code); };
    hooks.insertVote = [this](CXmlCursor& cursor) { InsertVoteItem(cursor); };
    hooks.hasSubject = account ? account->HasMessageSubject() : FALSE;
    return hooks;
}

void CMessageStoreChinaRen::Search(CString text, int within)
{
    // Search and ListStoredMessages use the same hooks, so they report and list in the same way.
    tavrin::SearchMessages<CMessageItemChinaRen>(*this, text, within, SearchHooks());
}

void CMessageStoreChinaRen::ListStoredMessages()
{
    tavrin::ListMessages<CMessageItemChinaRen>(*this, SearchHooks());
}
