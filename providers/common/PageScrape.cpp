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
    static std::mutex lock;
    static std::map<std::pair<std::string, bool>, std::unique_ptr<boost::regex>> cache;
    const bool icase = letterCase == Case::Insensitive;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = cache[{pattern, icase}];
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
    for (size_t i = 0; i < match.size(); ++i)
        groups.emplace_back(match[i].matched ? CString(match[i].first, static_cast<int>(match[i].length()))
                                             : CString());
    return true;
}

CString FirstGroup(const CString& text, const char* pattern, Case letterCase)
{
    std::vector<CString> groups;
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
    const size_t end = last == std::string_view::npos ? 0 : last + 1;
    if (end < closing.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < closing.size(); ++i)
        if (lower(view[end - closing.size() + i]) != lower(closing[i]))
            return false;
    return true;
}

bool ReadToItsEnd(const CString& text, const char* itemPattern, const char* itemStart, std::string_view closing,
                  std::string_view listEnd)
{
    if (!ClosesWith(text, closing))
        return false;
    std::string storage;
    const std::string_view view = ScanText(text, storage);
    const boost::regex* items = Compile(itemPattern, Case::Insensitive);
    const boost::regex* start = Compile(itemStart, Case::Insensitive);
    if (!items || !start)
        return false;
    const char* afterLast = view.data();
    if (!WalkMatches(view, *items, [&](const char*, const char* last) { afterLast = last; }))
        return false;
    const std::string_view rest(afterLast, static_cast<size_t>(view.data() + view.size() - afterLast));
    if (!listEnd.empty()) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        const auto found = std::search(rest.begin(), rest.end(), listEnd.begin(), listEnd.end(),
                                       [&](char a, char b) { return lower(a) == lower(b); });
        if (found == rest.end())
            return false;
    }
    try {
        return !boost::regex_search(rest.data(), rest.data() + rest.size(), *start);
    } catch (...) {
        return false;
    }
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
