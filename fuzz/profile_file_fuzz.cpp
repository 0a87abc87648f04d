// The toolkit's profile file "tavrin.ini" on hostile bytes: the input up to
// its first 0x01 is the file, the rest a section, a key and a value (split at
// 0x02). Every section and key of the file can be read; a write that reports
// success reads back (values as the reader gives them: blanks and one pair of
// quotes around them dropped), and writing it again changes nothing.
#include "fuzz/FuzzText.h"
#include "platform/win/ProfileFile.h"
#include "platform/win/UserFolder.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> List(const char* section, const char* file)
{
    std::vector<char> buffer(1 << 16);
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()), file);
    FUZZ_CHECK(n < buffer.size());
    std::vector<std::string> names;
    for (size_t at = 0; at < n;) {
        const std::string name(buffer.data() + at);
        names.push_back(name);
        at += name.size() + 1;
    }
    return names;
}

std::string Get(const char* section, const char* key, const char* file)
{
    std::vector<char> buffer(1 << 16);
    const DWORD n = GetPrivateProfileStringA(section, key, "\x01", buffer.data(), static_cast<DWORD>(buffer.size()), file);
    FUZZ_CHECK(n < buffer.size());
    return std::string(buffer.data(), n);
}

std::string AsRead(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = fuzz::TempFolder("profile");
        tavrin::win::SetUserConfigFolder(f.string());
        return f;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\x01');
    {
        std::ofstream out(folder / "tavrin.ini", std::ios::binary | std::ios::trunc);
        out << input.substr(0, cut);
    }
    const char* file = "tavrin.ini";
    for (const std::string& section : List(nullptr, file))
        for (const std::string& key : List(section.c_str(), file))
            Get(section.c_str(), key.c_str(), file);

    if (cut == std::string_view::npos)
        return 0;
    std::vector<std::string> parts = fuzz::SplitInput(input.substr(cut + 1), '\x02');
    parts.resize(3);
    // The C interface ends every text at a NUL.
    for (std::string& part : parts)
        part = part.c_str();
    const std::string& section = parts[0];
    const std::string& key = parts[1];
    const std::string& value = parts[2];
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file))
        return 0;
    const std::string bytes = FileBytes(folder / "tavrin.ini");
    FUZZ_CHECK(Get(section.c_str(), key.c_str(), file) == AsRead(value));
    FUZZ_CHECK(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file));
    FUZZ_CHECK(FileBytes(folder / "tavrin.ini") == bytes);
    return 0;
}
