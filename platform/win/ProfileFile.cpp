/*
 * Emulates the ANSI private-profile calls over a text file of sections and key lines. Each call
 * takes the one lock, loads the whole file into a Profile of parsed lines, answers from those
 * lines or edits them, and writes a change back whole through Save; nothing is kept between calls.
 * Lines keep their text, so comments and blank lines survive a rewrite, and section and key names
 * are matched with SameName.
 */
#include "platform/win/ProfileFile.h"

#include "platform/base/AtomicWrite.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/win/NameFold.h"
#include "platform/win/UserFolder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

// Profile files are small; anything bigger is not one of ours.
constexpr size_t kMaxProfileFile = 16u << 20;

// One lock for every profile file: a read-modify-write must not interleave
// with another thread's.
std::mutex g_lock;

// Strips only spaces and tabs from both ends, returning a view into the caller's storage; "  a
// b\t" becomes "a b".
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// One line of the file with its line ending removed; its text is written back unchanged unless the
// line is replaced.
struct Line {
    std::string text;
    // A header line's section name, or a key line's key; empty otherwise.
    bool header = false;
    std::string name;
};

// The path is resolved once by Load and reused by Save, so a change is written to the file that
// was read.
struct Profile {
    std::string path; // native
    std::vector<Line> lines;
};

// A name with no slash or backslash goes in the user configuration folder after GbkToUtf8, so
// "app.ini" becomes that folder plus "/app.ini"; any other name goes through NativePath.
std::string NativeProfilePath(LPCSTR fileName)
{
    const std::string_view name(fileName);
    if (name.find('\\') == std::string_view::npos && name.find('/') == std::string_view::npos)
        return tavrin::win::GetUserConfigFolder() + "/" + tavrin::GbkToUtf8(name);
    return tavrin::NativePath(name);
}

// Classifies the trimmed text. A leading '[' makes a header named by what lies before the first
// ']' (the rest when there is none), trimmed, so "  [ Main ] ; x" names "Main". Otherwise the text
// before the first '=' is the key, so "Key = v" names "Key", and a line without '=' has no name.
Line ParseLine(std::string text)
{
    Line line;
    const std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '[') {
        const size_t close = t.find(']');
        line.header = true;
        line.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (const size_t eq = t.find('='); eq != std::string_view::npos) {
        line.name = std::string(Trim(t.substr(0, eq)));
    }
    line.text = std::move(text);
    return line;
}

// Reads the file; a missing file is an empty profile, an unreadable one fails.
bool Load(LPCSTR fileName, Profile& profile)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    profile.path = NativeProfilePath(fileName);
    std::ifstream in(profile.path, std::ios::binary);
    // Open failed: if stat still finds the path, the file exists but cannot be read, and the call
    // fails so no write replaces it with an empty profile; otherwise the file is missing and reads
    // as empty.
    if (!in) {
        struct stat st{};
        if (stat(profile.path.c_str(), &st) == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        return true;
    }
    std::string bytes;
    char buffer[16384];
    // The gcount test keeps the final partial block; the 16 MiB cap is checked as bytes arrive, so
    // an oversized file fails without being read whole.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > kMaxProfileFile) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
    }
    if (in.bad()) {
        SetLastError(ERROR_READ_FAULT);
        return false;
    }
    size_t start = 0;
    // Splits on LF and drops one CR before it, so CRLF and LF files both parse; a final newline
    // adds no empty line, and "a\r\nb\n" gives "a" and "b".
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string text = bytes.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        profile.lines.push_back(ParseLine(std::move(text)));
        start = end + 1;
    }
    return true;
}

bool Save(const Profile& profile)
{
    std::string bytes;
    for (const Line& line : profile.lines) {
        bytes += line.text;
        bytes += "\r\n";
    }
    // A bare name's folder may not exist yet.
    const std::string folder = tavrin::win::GetUserConfigFolder() + "/";
    // Only a path inside the user configuration folder has that folder created first.
    if (profile.path.compare(0, folder.size(), folder) == 0 && !tavrin::win::EnsureUserConfigFolder())
        return false;
    tavrin::AtomicFile file;
    if (!file.OpenNative(profile.path) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        file.Abort();
        return false;
    }
    return true;
}

// The lines [first, end) of each occurrence of the section, header included.
std::vector<std::pair<size_t, size_t>> SectionRanges(const Profile& p, std::string_view section)
{
    // Each range runs from a matching header to the next header of any name, or to the end; the
    // loop then resumes at the range end. With headers at 0 and 4 in six lines, both matching,
    // this gives [0,4) and [4,6).
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        if (!p.lines[i].header || !tavrin::win::SameName(p.lines[i].name, section))
            continue;
        size_t end = i + 1;
        while (end < p.lines.size() && !p.lines[end].header)
            ++end;
        ranges.emplace_back(i, end);
        i = end - 1;
    }
    return ranges;
}

// Only the first occurrence of the section is searched, and the first matching key line in it
// wins.
std::optional<std::string> FindValue(const Profile& p, std::string_view section, std::string_view key)
{
    const auto ranges = SectionRanges(p, section);
    if (ranges.empty())
        return std::nullopt;
    const auto [first, end] = ranges.front();
    for (size_t i = first + 1; i < end; ++i) {
        const Line& line = p.lines[i];
        if (line.name.empty() || !tavrin::win::SameName(line.name, key))
            continue;
        // The value is everything after the first '=', trimmed. One pair of matching quotes is
        // removed, so "a b" in quotes gives a b, while a value opening with " and closing with '
        // keeps both marks.
        std::string_view value = Trim(std::string_view(line.text).substr(line.text.find('=') + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

// With a nonzero size, copies at most size - 1 bytes and always adds the zero; returns the count
// without it. With size 4, "hello" gives "hel" and 3.
DWORD CopyText(std::string_view text, LPSTR out, DWORD size)
{
    if (size == 0)
        return 0;
    const size_t n = std::min<size_t>(text.size(), size - 1);
    memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

// Names each ended by a zero and the list by one more; cut to fit.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size)
{
    // With size 6 and names "ab" and "cd": "ab" and its zero take 3 bytes; "cd" would need 6 of
    // the 5 usable, so only "c" is copied, the last two bytes become zeros and 4 is returned.
    if (size == 0)
        return 0;
    if (size == 1) {
        out[0] = 0;
        return 0;
    }
    size_t used = 0;
    for (const std::string& name : names) {
        if (used + name.size() + 1 > size - 1) {
            // Cut: as much as fits, then two zeros.
            const size_t room = size - 2 - used;
            memcpy(out + used, name.data(), room);
            out[size - 2] = 0;
            out[size - 1] = 0;
            return size - 2;
        }
        memcpy(out + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    out[used] = 0;
    return static_cast<DWORD>(used);
}

bool BreaksLine(LPCSTR text, const char* also)
{
    return text && strpbrk(text, also) != nullptr;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR fileName)
{
    // The names become trimmed copies, and the pointers are redirected only when non-null, because
    // a null section or key still asks for a list of names.
    if (!out)
        return 0;
    const std::string sectionName(section ? Trim(section) : std::string_view());
    const std::string keyName(key ? Trim(key) : std::string_view());
    if (section)
        section = sectionName.c_str();
    if (key)
        key = keyName.c_str();
    std::lock_guard<std::mutex> guard(g_lock);
    Profile p;
    const bool loaded = Load(fileName, p);
    // A null section lists every header name in file order, repeats included; after a failed load
    // the list is empty.
    if (!section) {
        std::vector<std::string> names;
        for (const Line& line : p.lines)
            if (line.header)
                names.push_back(line.name);
        return CopyList(names, out, size);
    }
    // A null key lists the named lines of the section's first occurrence only.
    if (!key) {
        std::vector<std::string> names;
        const auto ranges = SectionRanges(p, section);
        if (!ranges.empty())
            for (size_t i = ranges.front().first + 1; i < ranges.front().second; ++i)
                if (!p.lines[i].name.empty())
                    names.push_back(p.lines[i].name);
        return CopyList(names, out, size);
    }
    if (loaded)
        if (auto value = FindValue(p, section, key))
            return CopyText(*value, out, size);
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    return CopyText(fallback, out, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    // A CR or LF anywhere, a ']' in the section or an '=' in the key would change how the stored
    // line parses back, so such input is refused before the file is read.
    if (!section || BreaksLine(section, "\r\n]") || BreaksLine(key, "\r\n=") || BreaksLine(value, "\r\n")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The file keeps no blanks around a name: it is stored as it reads back.
    const std::string sectionName(section ? Trim(section) : std::string_view());
    const std::string keyName(key ? Trim(key) : std::string_view());
    section = sectionName.c_str();
    if (key)
        key = keyName.c_str();
    // A key line that starts with '[' would read back as a section header,
    // and one without a name is never found again.
    if (key && (keyName.empty() || keyName.front() == '[')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    Profile p;
    if (!Load(fileName, p))
        return FALSE;
    auto ranges = SectionRanges(p, section);
    // A null key deletes every occurrence of the section, erased from last to first so the indices
    // of earlier ranges stay valid.
    if (!key) {
        if (ranges.empty())
            return TRUE;
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            p.lines.erase(p.lines.begin() + static_cast<long>(it->first), p.lines.begin() + static_cast<long>(it->second));
        return Save(p) ? TRUE : FALSE;
    }
    std::string text = std::string(key) + "=" + (value ? value : "");
    // Missing section: deleting a key there is already done; otherwise a blank line separates it
    // from a non-blank last line, then the header and key line follow.
    if (ranges.empty()) {
        if (!value)
            return TRUE;
        if (!p.lines.empty() && !Trim(p.lines.back().text).empty())
            p.lines.push_back(ParseLine(""));
        p.lines.push_back(ParseLine("[" + std::string(section) + "]"));
        p.lines.push_back(ParseLine(std::move(text)));
        return Save(p) ? TRUE : FALSE;
    }
    const auto [first, end] = ranges.front();
    // Only the first occurrence is edited: a matching key line is replaced in place, keeping its
    // position, or removed when value is null.
    for (size_t i = first + 1; i < end; ++i) {
        if (p.lines[i].name.empty() || !tavrin::win::SameName(p.lines[i].name, key))
            continue;
        if (value)
            p.lines[i] = ParseLine(std::move(text));
        else
            p.lines.erase(p.lines.begin() + static_cast<long>(i));
        return Save(p) ? TRUE : FALSE;
    }
    if (!value)
        return TRUE;
    // After the section's last non-blank line.
    size_t at = end;
    while (at > first + 1 && Trim(p.lines[at - 1].text).empty())
        --at;
    p.lines.insert(p.lines.begin() + static_cast<long>(at), ParseLine(std::move(text)));
    return Save(p) ? TRUE : FALSE;
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    std::optional<std::string> value;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        Profile p;
        if (Load(fileName, p))
            value = FindValue(p, section, key);
    }
    if (!value)
        return static_cast<UINT>(defaultValue);
    // Reads leading decimal digits and stops at any other byte: "42abc" gives 42 and "abc" gives
    // 0, while a number above 4294967295 returns that maximum once it is passed.
    uint64_t n = 0;
    for (char c : *value) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<UINT>(n);
}
