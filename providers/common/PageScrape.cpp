/*
 * Searches page text with Perl-style regular expressions and judges whether a list page arrived
 * whole. Patterns are compiled once into a shared cache. Every search runs over the text with NULs
 * turned to spaces, through a copy only when a NUL is there. Any exception from the engine becomes
 * no match or a failure rather than escaping the call. ReadToItsEnd and ListReachesItsEnd look
 * past the last matched item for the page's proper ending, and ListedItems pairs each matched item
 * with a checkbox inside it and lists the checkboxes that stand apart.
 */
#include "providers/common/PageScrape.h"

#include <algorithm>

#include <boost/regex.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tavrin {

namespace {

// Compiled once per pattern; a compiled expression may be used by several
// threads at once.
const boost::regex* Compile(const char* pattern, Case letterCase)
{
    // The map never drops an entry, so a returned pointer stays valid for the program's life; the
    // lock covers only the lookup and the compiling.
    static std::mutex lock;
    static std::map<std::pair<std::string, bool>, std::unique_ptr<boost::regex>> cache;
    const bool icase = letterCase == Case::Insensitive;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = cache[{pattern, icase}];
    // A pattern that fails to compile leaves its slot empty and gives nullptr, on this call and on
    // every later one.
    if (!slot) {
        try {
            slot = std::make_unique<boost::regex>(pattern, icase ? boost::regex::perl | boost::regex::icase
                                                                 : boost::regex::perl);
        } catch (...) {
            return nullptr;
        }
    }
    return slot.get();
}

void BlankNuls(std::string& text)
{
    for (char& c : text)
        if (c == '\0')
            c = ' ';
}

// The text to search; a copy in storage when it holds a NUL.
std::string_view ScanText(const CString& text, std::string& storage)
{
    // storage must outlive the returned view; a text without a NUL is searched in place, with no
    // copy.
    std::string_view view = text.View();
    if (view.find('\0') == std::string_view::npos)
        return view;
    storage.assign(view);
    BlankNuls(storage);
    return storage;
}

} // namespace

CString PageText(const CByteArray& reply)
{
    const char* data = reinterpret_cast<const char*>(reply.GetData());
    std::string text(data ? data : "", data ? static_cast<size_t>(reply.GetSize()) : 0);
    BlankNuls(text);
    return CString(std::move(text));
}

bool HoldsText(const CByteArray& reply, std::string_view text)
{
    const char* data = reinterpret_cast<const char*>(reply.GetData());
    // Unlike the searches, this looks at the raw bytes, NULs included.
    const std::string_view page(data ? data : "", data ? static_cast<size_t>(reply.GetSize()) : 0);
    return page.find(text) != std::string_view::npos;
}

bool HoldsText(const CString& page, std::string_view text)
{
    return page.View().find(text) != std::string_view::npos;
}

bool SearchFirst(const CString& text, const char* pattern, Case letterCase, std::vector<CString>& groups)
{
    groups.clear();
    const boost::regex* expression = Compile(pattern, letterCase);
    if (!expression)
        return false;
    std::string storage;
    std::string_view view = ScanText(text, storage);
    boost::cmatch match;
    try {
        if (!boost::regex_search(view.data(), view.data() + view.size(), match, *expression))
            return false;
    } catch (...) {
        return false;
    }
    // groups[0] is the whole match and groups[i] is capture i; a group that took no part is an
    // empty CString, as is one that matched nothing.
    for (size_t i = 0; i < match.size(); ++i)
        groups.emplace_back(match[i].matched ? CString(match[i].first, static_cast<int>(match[i].length()))
                                             : CString());
    return true;
}

CString FirstGroup(const CString& text, const char* pattern, Case letterCase)
{
    std::vector<CString> groups;
    // A pattern with no capture group yields empty, just as no match does.
    if (!SearchFirst(text, pattern, letterCase, groups) || groups.size() < 2)
        return CString();
    return groups[1];
}

namespace {

// Calls found(begin, end) for every match, each search starting at the end
// of the previous match; false when the engine gave up.
template <typename Found>
bool WalkMatches(std::string_view view, const boost::regex& expression, Found found)
{
    const char* begin = view.data();
    const char* end = begin + view.size();
    try {
        boost::cmatch match;
        while (begin < end && boost::regex_search(begin, end, match, expression)) {
            found(match[0].first, match[0].second);
            // An empty match must not stall the walk.
            begin = match[0].second > begin ? match[0].second : begin + 1;
        }
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

std::vector<CString> AllMatches(const CString& text, const char* pattern, Case letterCase)
{
    std::vector<CString> out;
    const boost::regex* expression = Compile(pattern, letterCase);
    if (!expression)
        return out;
    std::string storage;
    // A walk the engine abandons clears the matches gathered so far, so callers get all or
    // nothing.
    if (!WalkMatches(ScanText(text, storage), *expression, [&](const char* first, const char* last) {
            out.emplace_back(first, static_cast<int>(last - first));
        }))
        out.clear();
    return out;
}

bool ClosesWith(const CString& text, std::string_view closing)
{
    const std::string_view view = text.View();
    const size_t last = view.find_last_not_of(" \t\r\n\f");
    // Trailing blanks are ignored and letters are compared without case, so "...</HTML>\r\n"
    // closes with "</html>".
    const size_t end = last == std::string_view::npos ? 0 : last + 1;
    if (end < closing.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < closing.size(); ++i)
        if (lower(view[end - closing.size() + i]) != lower(closing[i]))
            return false;
    return true;
}

namespace {

// The end of the last match of pattern in view, or its start when none;
// false when the pattern or the engine failed.
bool EndOfLast(std::string_view view, const char* pattern, const char*& afterLast)
{
    const boost::regex* expression = Compile(pattern, Case::Insensitive);
    if (!expression)
        return false;
    // Starting at the view's start means a pattern with no match leaves the whole text to be
    // checked after it.
    afterLast = view.data();
    return WalkMatches(view, *expression, [&](const char*, const char* last) { afterLast = last; });
}

// Whether a match of pattern (either case) lies in [first, last); a failed
// search counts as one, so that a page the engine gives up on is no whole list.
bool AnyMatch(const char* first, const char* last, const char* pattern)
{
    const boost::regex* expression = Compile(pattern, Case::Insensitive);
    if (!expression)
        return true;
    try {
        return boost::regex_search(first, last, *expression);
    } catch (...) {
        return true;
    }
}

size_t FindNoCase(std::string_view text, std::string_view what)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto found = std::search(text.begin(), text.end(), what.begin(), what.end(),
                                   [&](char a, char b) { return lower(a) == lower(b); });
    return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

// An input tag up to its name attribute naming name (quoted or not); a
// lookahead given as tagTest stands at the tag's start.
std::string BoxUpToItsName(std::string_view name, std::string_view tagTest = {})
{
    // The name is escaped with RegexLiteral and the quote before it is optional; the lazy "[^>]*?"
    // keeps the search inside one tag.
    return "<input\\b" + std::string(tagTest) + "[^>]*?\\sname\\s*=\\s*[\"']?" + RegexLiteral(name);
}

} // namespace

bool ReadToItsEnd(const CString& text, const char* itemPattern, const char* itemStart, std::string_view closing)
{
    // A text that does not end with closing, blanks aside, was cut off somewhere.
    if (!ClosesWith(text, closing))
        return false;
    std::string storage;
    const std::string_view view = ScanText(text, storage);
    const char* afterLast = nullptr;
    if (!EndOfLast(view, itemPattern, afterLast))
        return false;
    // An item starting after the last whole one means that item was cut off.
    return !AnyMatch(afterLast, view.data() + view.size(), itemStart);
}

bool ListReachesItsEnd(const CString& text, const char* itemPattern, std::string_view boxName, const char* itemStart,
                       std::string_view listEnd)
{
    // A note's box carries its number; a box without one ("select all") names no note.
    const std::string numbered =
        BoxUpToItsName(boxName, "(?=[^>]*?\\svalue\\s*=\\s*[\"']?[0-9])") + "(?=[\"'\\s/>])[^>]*>";
    const std::string last = std::string("(?:") + itemPattern + ")|(?:" + numbered + ")";
    // A box begun and cut off with the text.
    const std::string cutBox = BoxUpToItsName(boxName) + "(?![^\"'\\s/>])[^>]*\\z";
    std::string storage;
    const std::string_view view = ScanText(text, storage);
    const char* afterLast = nullptr;
    if (!EndOfLast(view, last.c_str(), afterLast))
        return false;
    const char* end = view.data() + view.size();
    const size_t listEndAt = FindNoCase(std::string_view(afterLast, static_cast<size_t>(end - afterLast)), listEnd);
    // The list's end must follow the last item or box; between them no item may begin, and after
    // it no box may be cut off with the text.
    return listEndAt != std::string_view::npos && !AnyMatch(afterLast, afterLast + listEndAt, itemStart) &&
           !AnyMatch(afterLast, end, cutBox.c_str());
}

std::string CheckBoxPattern(std::string_view name)
{
    // Matches a whole input tag whose name attribute is exactly name: with "id" it takes <input
    // type=checkbox name="id" value="7"> but not name="ids".
    return BoxUpToItsName(name) + "(?=[\"'\\s/>])[^>]*>";
}

std::vector<ListedItem> ListedItems(const CString& text, const char* itemPattern, std::string_view boxName,
                                    BoxPlace place)
{
    std::vector<ListedItem> out;
    const std::string boxPattern = CheckBoxPattern(boxName);
    const boost::regex* items = Compile(itemPattern, Case::Insensitive);
    const boost::regex* boxes = Compile(boxPattern.c_str(), Case::Insensitive);
    if (!items || !boxes)
        return out;
    std::string storage;
    const std::string_view view = ScanText(text, storage);
    using Span = std::pair<const char*, const char*>;
    std::vector<Span> itemSpans, boxSpans;
    if (!WalkMatches(view, *items, [&](const char* first, const char* last) { itemSpans.emplace_back(first, last); }) ||
        !WalkMatches(view, *boxes, [&](const char* first, const char* last) { boxSpans.emplace_back(first, last); }))
        return out;
    // Gives the first non-empty of the double-quoted, single-quoted and bare value; a box with no
    // value, or value="", gives empty.
    auto value = [](const Span& box) {
        std::vector<CString> groups;
        const CString tag(box.first, static_cast<int>(box.second - box.first));
        if (!SearchFirst(tag, "\\svalue\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]*))", Case::Insensitive, groups))
            return CString();
        for (size_t i = 1; i < groups.size(); ++i)
            if (!groups[i].IsEmpty())
                return groups[i];
        return CString();
    };
    size_t b = 0;
    for (const Span& item : itemSpans) {
        // Both span lists are in text order, so one index b walks the boxes once; boxes before an
        // item stand alone with empty text.
        for (; b < boxSpans.size() && boxSpans[b].first < item.first; ++b)
            out.push_back({CString(), value(boxSpans[b])});
        ListedItem entry{CString(item.first, static_cast<int>(item.second - item.first)), CString()};
        bool named = false;
        std::vector<CString> astride;
        for (; b < boxSpans.size() && boxSpans[b].first < item.second; ++b) {
            // A box that runs past the item's end is not the item's.
            if (boxSpans[b].second > item.second) {
                astride.push_back(value(boxSpans[b]));
                continue;
            }
            // With BoxPlace::Last the last box wholly inside the item names it; otherwise the
            // first does.
            if (!named || place == BoxPlace::Last)
                entry.box = value(boxSpans[b]);
            named = true;
        }
        out.push_back(std::move(entry));
        // Boxes that begin in the item but end past it follow it as entries of their own. For item
        // [10,50) with boxes [20,30) and [40,60), the item takes the first box's value, then the
        // second box gets an entry of its own.
        for (CString& box : astride)
            out.push_back({CString(), std::move(box)});
    }
    for (; b < boxSpans.size(); ++b)
        out.push_back({CString(), value(boxSpans[b])});
    return out;
}

std::string RegexLiteral(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace tavrin
