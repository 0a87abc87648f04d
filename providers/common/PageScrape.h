// Pattern searches over the providers' pages. A NUL byte in a page counts as
// a blank, so a stray one never hides the rest of the page. Patterns are
// Perl-style with "." matching line ends; a search that the regex engine
// gives up on (a hostile page making it too complex) counts as no match.
#pragma once

#include "platform/base/Array.h"
#include "platform/base/String.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

enum class Case { Sensitive, Insensitive };

// A reply's bytes as the text of a page, every NUL a blank.
CString PageText(const CByteArray& reply);

// Whether the answer holds the site's fixed text, found by its bytes alone.
// Never by characters: a stray byte before it (a broken double-byte
// character) would pair with its first byte and hide it, and a refusal
// missed is a refused post taken for done.
bool HoldsText(const CByteArray& reply, std::string_view text);
bool HoldsText(const CString& page, std::string_view text);

// Groups 0 (the whole match) to n of the first match; false when none.
bool SearchFirst(const CString& text, const char* pattern, Case letterCase, std::vector<CString>& groups);
// Group 1 of the first match, or an empty text.
CString FirstGroup(const CString& text, const char* pattern, Case letterCase);
// The whole text of every match, in order, each search starting at the end
// of the previous match.
std::vector<CString> AllMatches(const CString& text, const char* pattern, Case letterCase);

// Whether the text ends with closing (letters in either case), blanks after
// it aside.
bool ClosesWith(const CString& text, std::string_view closing);

// Whether a list was read to its end, judged by its own markup: the text
// closes with closing (letters in either case, blanks after it aside), and
// no item begins (a match of itemStart) after the last whole item (a match
// of itemPattern). A list cut short inside an item or between two fails;
// an empty list that closes passes. Both patterns are matched in either
// case.
bool ReadToItsEnd(const CString& text, const char* itemPattern, const char* itemStart, std::string_view closing);

// Whether a list of notes reached its own end, judged by markup a member's
// text cannot carry after the last note: the list's end tag (listEnd, any
// case) stands after the last whole item (itemPattern) and the last check
// box named boxName that carries a number, with no item begun (itemStart)
// between them, and the text does not end inside a box so named. A page
// cut at an item's end and closed anyway lacks the list's end; what stands
// after the list's end (a form, a "select all" box, a server's trailer) is
// none of the list's. Patterns match in either case.
bool ListReachesItsEnd(const CString& text, const char* itemPattern, std::string_view boxName, const char* itemStart,
                       std::string_view listEnd);

// A pattern matching a whole check box tag named name ("<input ... name=x
// ...>", the name quoted or not, letters in either case when matched so).
std::string CheckBoxPattern(std::string_view name);

// Where a list's item holds the check box that names it.
enum class BoxPlace { First, Last };

// One entry of a list page: an item (a match of itemPattern) with the value
// of the check box that names it, or a check box standing outside every item.
struct ListedItem {
    CString text;  // the item; empty for a box outside every item
    CString box;   // the box's value; empty when the item holds no box
};
// The items and the check boxes named boxName of a list page, in page
// order: each item once, with the first or last box inside it (place), and
// each box outside every item on its own. Patterns match in either case.
std::vector<ListedItem> ListedItems(const CString& text, const char* itemPattern, std::string_view boxName,
                                    BoxPlace place);

// Text to be matched literally inside a pattern.
std::string RegexLiteral(std::string_view text);

} // namespace tavrin
