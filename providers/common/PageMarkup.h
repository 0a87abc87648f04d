// The markup of a provider's answer, read as a browser would read its tags:
// what a member wrote cannot pass for the site's own page. Members' words
// reach a page escaped in its text, or raw inside scripts and in answers
// that are no HTML at all (the album's data scripts, pictures); neither is
// markup here. Byte-wise and GBK-safe: every byte looked at is below 0x40.
#pragma once

#include "platform/base/String.h"

#include <functional>
#include <string>
#include <string_view>

namespace tavrin {

// Whether an answer is an HTML page: after blanks, a byte-order mark,
// comments and declarations its first thing is a tag. A script, a picture or
// plain text is not.
bool IsHtmlPage(const CString& page);

// The title of an HTML page's head, which stands before anything a member
// wrote: the text of a title element met before any text, body element or
// end of the head. Empty when there is none, and for any other answer.
CString PageTitle(const CString& page);

// Calls visit for every start tag of an HTML page with the tag's name in
// lower case and its attribute text, until visit returns true; whether it
// did. Tags inside comments and in the raw text of script, style, textarea,
// title and xmp elements are not markup and are not visited.
bool FindTag(const CString& page, const std::function<bool(std::string_view name, std::string_view attributes)>& visit);

// The value of the attribute name (lower case) in a tag's attribute text,
// its quotes removed; false when the tag has no such attribute.
bool TagAttribute(std::string_view attributes, std::string_view name, std::string& value);

} // namespace tavrin
