/*
 * Reduces site HTML to its bare characters and tells whether a shown poster is this account.
 */
#include "providers/5460/PostedText.h"

#include "core/model/Account.h"
#include "core/services/HtmlTags.h"

namespace tavrin::p5460 {

std::string ShownText(CString html)
{
    StripHtmlTags(html);
    html.Replace("&nbsp;", " ");
    html.Replace("&lt;", "<");
    html.Replace("&gt;", ">");
    html.Replace("&quot;", "\"");
    // Decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
    html.Replace("&amp;", "&");
    std::string out;
    // None of these bytes is a trail byte of a double-byte character.
    for (char c : html.Str())
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
    return out;
}

bool IsOwnPost(CAccount* account, const CString& memberId, const CString& name)
{
    if (!account)
        return false;
    if (!account->GetUserId().IsEmpty())
        return memberId == account->GetUserId();
    // An account with no real name counts every poster as its own.
    return account->GetRealName().IsEmpty() || ShownText(name) == ShownText(account->GetRealName());
}

} // namespace tavrin::p5460
