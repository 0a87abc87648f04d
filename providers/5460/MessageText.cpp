/*
 * Holds the message board's page shapes as regular expressions, which the update and the posting
 * read, and cleans a stored joined field before it enters a page. The cleaning sanitises each
 * separated value of the field on its own and puts the separators back between them unchanged.
 */
#include "providers/5460/MessageText.h"

#include "providers/common/HtmlSanitizer.h"

namespace tavrin::p5460 {

const char kListBlockPattern[] =
    "(<span class=\"style7\">主题\\:</span>.*?<td height=\"1\" bgcolor=\"DFDFDF\"></td>)";
// Seven capture groups, in the order the header's comment lists them; a page whose markup differs
// anywhere along this chain yields no match for that block.
const char kListFieldPattern[] =
    "<span class=\"style7\">主题\\:</span></span><span class=\"style53\">(.*?)</span></span>.*?"
    "<span class=\"style59\">(.*?)</span>.*?<td style=\"font-size\\: 14px;color\\: #333333;\">(.*?)</td>.*?"
    "留言者：</span>(.*?)<span class=\"style11\">(.*?)</span>.*?liuyanID=([0-9]*).*?"
    "【回复</span>(.*?)<span class=\"style53\">";
const char kMemberPattern[] = ".*?memberID=([0-9]*).*?";
const char kReplyAreaPattern[] = "<!---回复开始时-->(.*?)<!--回复留言结束-->";
const char kReplyBlockPattern[] = "(<span class=\"style59\">.*?<span class=\"style53\">【举报】</span>)";
const char kReplyFieldPattern[] =
    "<span class=\"style59\">(.*?)</span>.*?<span class=\"style49\">(.*?)</span>.*?回复者：</span>.*?"
    "memberID=([0-9]*).*?<span class=\"style11\">(.*?)</span>.*?openwin\\(([0-9]*),";

} // namespace tavrin::p5460


namespace tavrin::p5460 {

// Walks the separators left to right. For example, "a" sep "b" becomes SanitizeHtml("a") + sep +
// SanitizeHtml("b"). An empty input still passes one empty piece through the sanitiser.
CString SanitizeForPage(const CString& joined)
{
    CString out;
    int from = 0;
    for (;;) {
        const int at = joined.Find(kReplySeparator, from);
        const int end = at < 0 ? joined.GetLength() : at;
        // The separator is never handed to the sanitiser, so it cannot be altered, and markup in
        // one value cannot reach into the next.
        out += SanitizeHtml(joined.Mid(from, end - from), IsPhotoLinkAddress);
        if (at < 0)
            break;
        out += kReplySeparator;
        // Resume the search after the separator just copied, so the same one is not found again.
        from = at + static_cast<int>(sizeof(kReplySeparator) - 1);
    }
    return out;
}

} // namespace tavrin::p5460
