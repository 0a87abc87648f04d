// The message pages: a selected message and the ones below it, with the words
// of the last search highlighted, and the preview of the compose text, both
// from "message.html".
#include "providers/5460/MessageStore5460.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/FolderUtil.h"
#include "providers/5460/MessageText.h"
#include "providers/common/Escape.h"
#include "providers/common/Highlight.h"
#include "providers/common/HtmlSanitizer.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/StoreEvents.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using tavrin::p5460::kReplySeparator;

namespace {

// The blank page returned when the template can't be read, names no message, or lacks any of the
// blocks RenderMessages needs.
const char kEmptyPage[] =
    "<html><head><title>Tavrin</title><style type=text/css><!--body {font-size: 12px;margin-bottom: 1px;"
    "margin-left: 1px;margin-right: 1px;margin-top: 1px;border: 0px;overflow-x:hidden;overflow-y:hidden;}--></style>"
    "</head><body></body></html>";
// Names the template's data block, which RenderMessages fills once per shown message and
// RenderPreview fills once.
const char kLabel[] = "留言";
// The template text between these markers is copied once per shown message, and the text between
// the separator markers is put between copies.
const char kItemStart[] = "<!--留言模板开始-->";
const char kItemEnd[] = "<!--留言模板结束-->";
const char kSeparatorStart[] = "<!--留言分割开始-->";
const char kSeparatorEnd[] = "<!--留言分割结束-->";

// The template is read from disk on every render, so edits to the file show at the next render.
CString TemplatePath()
{
    return GetAppDir() + "\\styles\\5460\\default\\message.html";
}

// Used for a reply preview, where the title is the stored board text, unlike a new message's typed
// subject, which is escaped instead.
CString TitleHtml(const CString& title)
{
    return tavrin::HighlightWords(title, {}, true);
}

// Inserts value as the first reply of a joined field.
void InsertFirstReply(CString& field, const CString& value)
{
    // The value goes just before the first separator, so it becomes the first reply: "A`|B" with
    // "C" gives "A`|C`|B", and "A" alone gives "A`|C".
    int at = field.Find(kReplySeparator);
    if (at >= 0)
        field.Insert(at, CString(kReplySeparator) + value);
    else
        field += CString(kReplySeparator) + value;
}

} // namespace

bool CMessageStore5460::ReadStoredItem(const CString& custoId, CMessageItem5460& item)
{
    return tavrin::ReadStoredMessage(Xml(), custoId, item);
}

CString CMessageStore5460::RenderMessages(CString custoId, int limit)
{
    CString page;
    // An empty custoId means nothing is selected, so the blank page is shown.
    if (!tavrin::ReadTemplateFile(TemplatePath(), page) || custoId.IsEmpty())
        return kEmptyPage;
    CString block, itemTemplate, separator;
    if (!tavrin::FindDataBlock(page, kLabel, block) || block.IsEmpty() ||
        !tavrin::FindMarkedBlock(page, kItemStart, kItemEnd, itemTemplate) || itemTemplate.IsEmpty() ||
        !tavrin::FindSeparator(page, kSeparatorStart, kSeparatorEnd, separator))
        return kEmptyPage;

    // The words of the last search, so the highlights match what the list was searched for.
    const std::vector<CString> words = tavrin::SplitWords(GetLastSearch());
    CString joined;
    // The selected message and those below it, up to limit; an id not found in the document is
    // skipped and adds no separator.
    for (const CString& current : ShownCustoIds(custoId, limit)) {
        CMessageItem5460 item;
        if (ReadStoredItem(current, item)) {
            // The title is the board's text and the content cleaned HTML; both
            // arrive as HTML, with the search words marked outside tags, and
            // are cleaned once more after every rewrite of ours.
            const CString title = tavrin::SanitizeHtml(tavrin::HighlightWords(item.m_title, words, true));
            const CString content = tavrin::p5460::SanitizeForPage(tavrin::HighlightWords(item.m_content, words, false));
            CString filled = itemTemplate;
            // The block is filled with six values in this order: title, content, user, user id,
            // time and reply count, each escaped as a script string.
            filled.Replace(block, tavrin::FillFormat(block, {tavrin::EscapeScriptString(title),
                                                              tavrin::EscapeScriptString(content),
                                                              tavrin::EscapeScriptString(item.m_user),
                                                              tavrin::EscapeScriptString(item.m_userId),
                                                              tavrin::EscapeScriptString(item.m_time),
                                                              tavrin::EscapeScriptString(item.m_replyNumber)}));
            // The separator goes only between filled copies, never before the first.
            if (!joined.IsEmpty())
                joined += separator;
            joined += filled;
        }
    }
    // The one template copy is swapped for all filled copies; when none was found it is simply
    // removed.
    page.Replace(itemTemplate, joined);
    return page;
}

CString CMessageStore5460::RenderPreview(CString subject, CString text, int mode)
{
    CString page;
    if (!tavrin::ReadTemplateFile(TemplatePath(), page))
        return CString();
    const CTime now = CTime::GetCurrentTime();
    CString time;
    // Gives "YYYY/MM/DD HH:MM" with zero padding, matching how stored times read.
    time.Format("%.4d/%.2d/%.2d %.2d:%.2d", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                now.GetMinute());
    // Line breaks typed in the compose box become HTML breaks.
    text.Replace("\r\n", "<BR>");

    CSchoolClass* schoolClass = GetSchoolClass();
    // Without a class or an account, the name and user id stay empty.
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    const CString realName = account ? account->GetRealName() : CString();
    const CString userId = account ? account->GetUserId() : CString();

    CMessageItem5460 item;
    CString title;
    const CString currentCustoId = GetCurrentCustoId();
    // A nonzero mode with a current message previews a reply; otherwise a new message. If the
    // stored item can't be read, the reply goes into empty fields, so content "" becomes "`|text".
    if (mode != 0 && !currentCustoId.IsEmpty()) {
        ReadStoredItem(currentCustoId, item);
        title = TitleHtml(item.m_title);
        InsertFirstReply(item.m_content, text);
        InsertFirstReply(item.m_user, realName);
        InsertFirstReply(item.m_userId, userId);
        InsertFirstReply(item.m_time, time);
        // The count goes up by one for the new reply; an empty count reads as 0 and gives "1".
        item.m_replyNumber.Format("%d", atoi(item.m_replyNumber) + 1);
    } else {
        // The subject is what the user typed: plain text.
        title = tavrin::EscapeHtml(subject);
        item.m_content = text;
        item.m_user = realName;
        item.m_userId = userId;
        item.m_time = time;
        item.m_replyNumber = "0";
    }
    // Shown as the board would show it, cleaned as the last step.
    tavrin::FillScriptDataBlock(page, kLabel,
                                {tavrin::SanitizeHtml(title), tavrin::p5460::SanitizeForPage(item.m_content), item.m_user, item.m_userId,
                                 item.m_time, item.m_replyNumber});
    return page;
}
