// Small stored files on hostile bytes, as the program reads and rewrites
// them; the first input byte picks the file, the rest is its text.
// - "config.xml": every key reads (the password deciphered, numbers as the
//   update timer takes them); a setting then changed reads back, and a file
//   that could not be read whole is kept as "config.xml.damaged" first and
//   written back as the known settings only.
// - "search.xml": the history reads; a save either keeps the file byte for
//   byte (it could not be read) or writes the new entry first and reads back.
// - "message.xml.unread": a count kept beside a store's file is taken only
//   when it is whole and names this very file; any other answers the count
//   the file itself gives, and the store's file is never written.
#include "app/SearchHistory.h"
#include "app/UpdateRules.h"
#include "core/services/Config.h"
#include "fuzz/FuzzText.h"
#include "platform/base/Path.h"
#include "providers/5460/MessageStore5460.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const fs::path& Folder()
{
    static const fs::path folder = [] {
        fs::path made = fuzz::TempFolder("tavrin-fuzz-values");
        tavrin::SetProgramFolder(tavrin::ProgramPath(made.string()));
        return made;
    }();
    return folder;
}

void CheckConfig(std::string_view text)
{
    std::error_code error;
    fs::remove(Folder() / "config.xml.damaged", error);
    for (int i = 1; i <= 3; ++i)
        fs::remove(Folder() / ("config.xml.damaged." + std::to_string(i)), error);
    WriteFile(Folder() / "config.xml", text);
    tavrin::ReloadConfig();
    for (int id = 0; id < CFG_KEY_COUNT; ++id) {
        const CString value = GetConfig(id);
        UINT ms = 0;
        const long long minutes = tavrin::app::ConfigNumber64(value);
        if (tavrin::app::UpdatePeriodMs(minutes, ms))
            FUZZ_CHECK(ms >= 60000 && ms / 60000 == minutes);
    }
    FUZZ_CHECK(GetConfig(CFG_KEY_COUNT).IsEmpty() && GetConfig(-1).IsEmpty());
    SetConfig(CFG_PROXY_HOST, "10.0.0.1");
    SetConfig(CFG_PROXY_PASSWORD, "se\"cr<et");
    FUZZ_CHECK(GetConfig(CFG_PROXY_HOST) == "10.0.0.1");
    FUZZ_CHECK(GetConfig(CFG_PROXY_PASSWORD) == "se\"cr<et");
    // What was written is what the next start reads.
    tavrin::ReloadConfig();
    FUZZ_CHECK(GetConfig(CFG_PROXY_HOST) == "10.0.0.1");
    FUZZ_CHECK(GetConfig(CFG_PROXY_PASSWORD) == "se\"cr<et");
    // A copy kept aside is the damaged file as it was, and what is written
    // in its place holds the known settings only: nothing the damage made up.
    if (fs::exists(Folder() / "config.xml.damaged")) {
        FUZZ_CHECK(ReadFile(Folder() / "config.xml.damaged") == text);
        const std::string written = ReadFile(Folder() / "config.xml");
        for (size_t at = written.find('<'); at != std::string::npos; at = written.find('<', at + 1)) {
            size_t end = at + 1;
            if (end < written.size() && written[end] == '/')
                ++end;
            const size_t nameEnd = written.find_first_of(" />", end);
            FUZZ_CHECK(nameEnd != std::string::npos);
            const std::string name = written.substr(end, nameEnd - end);
            bool known = name == "config";
            for (int id = 0; id < CFG_KEY_COUNT && !known; ++id)
                known = name == tavrin::GetConfigKey(id)->section || name == tavrin::GetConfigKey(id)->key;
            FUZZ_CHECK(known);
        }
    }
}

void CheckSearchHistory(std::string_view text)
{
    const fs::path file = Folder() / "search.xml";
    WriteFile(file, text);
    const std::string name = tavrin::ProgramPath(file.string()).Str();
    std::vector<CString> entries = tavrin::app::LoadSearchHistory(name.c_str());
    entries.insert(entries.begin(), CString("新的 & <搜索>"));
    if (tavrin::app::SaveSearchHistory(name.c_str(), entries)) {
        std::vector<CString> again = tavrin::app::LoadSearchHistory(name.c_str());
        FUZZ_CHECK(!again.empty() && again.front() == entries.front());
        FUZZ_CHECK(again.size() <= static_cast<size_t>(tavrin::app::kSearchHistoryLimit));
    } else {
        FUZZ_CHECK(ReadFile(file) == text);
    }
}

// A store file of three messages, two of them unread, and the header of
// the count kept for it (file version and load key).
struct UnreadFixture {
    fs::path folder;
    std::string xml;
    std::string header;
    int unread = -1;
};

const UnreadFixture& Unread()
{
    static const UnreadFixture fixture = [] {
        UnreadFixture f;
        f.folder = Folder() / "class";
        fs::create_directories(f.folder);
        f.xml = "<message>\n";
        for (int n = 3; n >= 1; --n)
            f.xml += "\t<item read=\"" + std::to_string(n == 2) + "\" custo_id=\"" + std::to_string(n) + "\" id=\"" +
                     std::to_string(n) + "\">\n\t\t<title>t" + std::to_string(n) +
                     "</title>\n\t\t<time>2005-01-01</time>\n\t\t<user>u</user>\n\t</item>\n";
        f.xml += "</message>\n";
        WriteFile(f.folder / "message.xml", f.xml);
        CMessageStore5460 store;
        store.SetClassFolder(tavrin::ProgramPath(f.folder.string()));
        store.LoadItems(TRUE);
        f.unread = store.GetUnreadCount();
        // A save keeps the count beside the file.
        FUZZ_CHECK(store.SaveDocument());
        store.Close();
        f.xml = ReadFile(f.folder / "message.xml");
        const std::string kept = ReadFile(f.folder / "message.xml.unread");
        size_t end = 0;
        for (int line = 0; line < 3; ++line) {
            const size_t at = kept.find('\n', end);
            FUZZ_CHECK(at != std::string::npos);
            end = at + 1;
        }
        f.header = kept.substr(0, end);
        return f;
    }();
    return fixture;
}

void CheckUnreadCount(std::string_view text, bool withHeader)
{
    const UnreadFixture& f = Unread();
    const std::string kept = (withHeader ? f.header : std::string()) + std::string(text);
    WriteFile(f.folder / "message.xml.unread", kept);
    {
        CMessageStore5460 store;
        store.SetClassFolder(tavrin::ProgramPath(f.folder.string()));
        store.DeferLoad();
        const int count = store.GetUnreadCount();
        FUZZ_CHECK(count >= 0);
        if (count != f.unread)
            FUZZ_CHECK(withHeader && std::strtol(std::string(text).c_str(), nullptr, 10) == count);
        store.Close();
    }
    FUZZ_CHECK(ReadFile(f.folder / "message.xml") == f.xml);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Folder();
    switch (data[0] % 4) {
    case 0:
        CheckConfig(text);
        break;
    case 1:
        CheckSearchHistory(text);
        break;
    case 2:
        CheckUnreadCount(text, true);
        break;
    case 3:
        CheckUnreadCount(text, false);
        break;
    }
    return 0;
}
