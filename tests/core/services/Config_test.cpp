/*
 * Checks the settings store through its free functions. It covers every key's section, name and
 * default, and the XML text written to config.xml. It also covers how damaged, empty or unreadable
 * files are read, set aside and written back, the notices that report damage, the file's
 * permission bits and concurrent access. Each test runs against a fresh temporary program folder,
 * so GetConfig and SetConfig touch only that folder's config.xml. ReloadConfig stands for a new
 * start: values written before it must come back from the file.
 */
#include "core/services/Config.h"

#include "core/services/DamageNotices.h"
#include "core/services/Password.h"
#include "platform/base/Path.h"
#include "platform/win/SystemMetrics.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>
#include <vector>

using tavrin::test::TempDir;

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is set before ReloadConfig so that the reload drops any settings held from
        // the previous test and the next read looks in this folder.
        tavrin::SetProgramFolder(tavrin::ProgramPath(m_dir.Path().string()));
        tavrin::ReloadConfig();
        // The placement width and height defaults come from these metrics, so the tests can expect
        // "1366" and "768" whatever the real screen is.
        tavrin::win::SetSystemMetric(SM_CXSCREEN, 1366);
        tavrin::win::SetSystemMetric(SM_CYSCREEN, 768);
    }
    void TearDown() override
    {
        // Drops the settings read from this test's folder before the folder is unset and the
        // TempDir is removed.
        tavrin::ReloadConfig();
        tavrin::SetProgramFolder(CString());
    }
    std::filesystem::path File() const { return m_dir.Path() / "config.xml"; }
    std::string FileText() const { return TempDir::Read(File()); }

    // Owns the temporary folder; it is both the program folder and where config.xml is written and
    // read.
    TempDir m_dir;
};

// Walks the whole key table, checking each id's section, key name and the value GetConfig gives
// when no file exists, then probes ids outside the table.
TEST_F(ConfigTest, EveryKeyWithItsDefault)
{
    // One row per key id; section and key are compared as C strings against the ConfigKey that
    // GetConfigKey returns.
    struct Row {
        int id;
        const char* section;
        const char* key;
        const char* value; // what GetConfig gives without a file
    } rows[] = {
        {CFG_STYLE_CUR_STYLE, "style", "cur_style", "Office XP"},
        {CFG_PLACEMENT_X, "placement", "x", "0"},
        {CFG_PLACEMENT_Y, "Placement", "y", "0"},
        {CFG_PLACEMENT_CX, "placement", "cx", "1366"},
        {CFG_PLACEMENT_CY, "placement", "cy", "768"},
        {CFG_PLACEMENT_PANE_1_W, "placement", "pane_1_w", "0"},
        {CFG_PLACEMENT_PANE_1_1_H, "placement", "pane_1_1_h", "0"},
        {CFG_PLACEMENT_PANE_1_2_VISIBLE, "placement", "pane_1_2_visible", "1"},
        {CFG_PLACEMENT_PANE_2_2_H, "placement", "pane_2_2_h", "0"},
        {CFG_PLACEMENT_PANE_2_2_VISIBLE, "placement", "pane_2_2_visible", "1"},
        {CFG_PLACEMENT_PANE_2_1_1_H, "placement", "pane_2_1_1_h", "0"},
        {CFG_MESSAGE_LIST_DISPALY_NUMBER, "message_list", "dispaly_number", "5000"},
        {CFG_PROXY_HOST, "proxy", "host", ""},
        {CFG_PROXY_PORT, "proxy", "port", ""},
        {CFG_PROXY_USERNAME, "proxy", "username", ""},
        {CFG_PROXY_PASSWORD, "proxy", "password", ""},
        {CFG_MISC_CUR_VISIBLE, "misc", "cur_visible", "0"},
        {CFG_READ_TIMEOUT, "read", "timeout", "3"},
        {CFG_UPDATE_PERIOD, "update", "period", "30"},
        {CFG_UPDATE_MESSAGE, "update", "message", "1"},
        {CFG_UPDATE_PICTURE, "update", "picture", "2"},
        {CFG_UPDATE_CONTACT, "update", "contact", "1"},
        {CFG_UPDATE_PRIVATE_MESSAGE, "update", "private_message", "1"},
        {CFG_UPDATE_OTHER_INFO, "update", "other_info", "1"},
        {CFG_UPDATE_AFTER_STARTUP, "update", "after_startup", "1"},
        {CFG_UPDATE_NEW_INFO_POPUP, "update", "new_info_popup", "1"},
        {CFG_COMPOSE_PREVIEW, "compose", "preview", "1"},
        {CFG_STYLE_VIEW_MESSAGE_NUMBER, "style", "view_message_number", "1"},
        {CFG_STARTUP_MINIMIZED, "startup", "minimized", "0"},
        {CFG_APP_UPDATE_STARTUP, "app_update", "startup", "1"},
        {CFG_APP_UPDATE_STABLE_ONLY, "app_update", "stable_only", "0"},
        {CFG_OTHER_MINIMIZE_HIDDEN, "other", "minimize_hidden", "1"},
        {CFG_OTHER_SINGLE_TAVRIN, "other", "single_tavrin", "0"},
        {CFG_OTHER_TIME_ZONE, "other", "time_zone", "0"},
    };
    // Both counts must be 34, so a key added to the table without a row here fails before the loop
    // runs.
    ASSERT_EQ(std::size(rows), 34u);
    ASSERT_EQ(CFG_KEY_COUNT, 34);
    for (const auto& r : rows) {
        const tavrin::ConfigKey* key = tavrin::GetConfigKey(r.id);
        ASSERT_NE(key, nullptr) << r.id;
        EXPECT_STREQ(key->section, r.section) << r.id;
        EXPECT_STREQ(key->key, r.key) << r.id;
        EXPECT_EQ(GetConfig(r.id), r.value) << r.id;
    }
    // -1 and 34 sit just outside the valid range 0..33, and 1000 is far outside; lookups give null
    // and "", and SetConfig on them must not create the file.
    for (int id : {-1, 34, 1000}) {
        EXPECT_EQ(tavrin::GetConfigKey(id), nullptr);
        EXPECT_EQ(GetConfig(id), "");
        SetConfig(id, "x");
    }
    EXPECT_FALSE(std::filesystem::exists(File())); // reading never writes
}

// Each first store of a key appends its section and element at the end of the file, and a later
// store of the same key changes the value in place.
TEST_F(ConfigTest, FileBytesInTheOrderValuesWereStored)
{
    // SetConfigInt stores 45 as text; the later SetConfig of "46" replaces it without moving
    // update to the end, which is why update still comes first.
    SetConfigInt(CFG_UPDATE_PERIOD, 45);
    SetConfig(CFG_PLACEMENT_Y, "10");
    SetConfig(CFG_PLACEMENT_X, "20");
    SetConfig(CFG_APP_UPDATE_STARTUP, "0");
    SetConfig(CFG_STARTUP_MINIMIZED, "1");
    // The expected file below shows the escaping: '<' becomes &lt;, '&' becomes &amp;, each space
    // becomes &nbsp;, and the double quotes are written as they are.
    SetConfig(CFG_STYLE_CUR_STYLE, "a<b & \"c\"");
    SetConfig(CFG_UPDATE_PERIOD, "46");
    // CFG_PLACEMENT_Y's section is "Placement" with a capital letter, so it gets its own section
    // element, separate from the "placement" that holds x.
    EXPECT_EQ(FileText(), "<config>\n"
                          "\t<update>\n"
                          "\t\t<period>46</period>\n"
                          "\t</update>\n"
                          "\t<Placement>\n"
                          "\t\t<y>10</y>\n"
                          "\t</Placement>\n"
                          "\t<placement>\n"
                          "\t\t<x>20</x>\n"
                          "\t</placement>\n"
                          "\t<app_update>\n"
                          "\t\t<startup>0</startup>\n"
                          "\t</app_update>\n"
                          "\t<startup>\n"
                          "\t\t<minimized>1</minimized>\n"
                          "\t</startup>\n"
                          "\t<style>\n"
                          "\t\t<cur_style>a&lt;b&nbsp;&amp;&nbsp;\"c\"</cur_style>\n"
                          "\t</style>\n"
                          "</config>\n");
    EXPECT_EQ(GetConfig(CFG_STARTUP_MINIMIZED), "1");
    EXPECT_EQ(GetConfig(CFG_APP_UPDATE_STARTUP), "0");
    EXPECT_EQ(GetConfig(CFG_PLACEMENT_Y), "10");
    EXPECT_EQ(GetConfig(CFG_STYLE_CUR_STYLE), "a<b & \"c\"");

    // A new process reads back what this one stored.
    tavrin::ReloadConfig();
    // Keys never stored, such as CFG_UPDATE_MESSAGE, still read as their defaults after the
    // reload.
    EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), "46");
    EXPECT_EQ(GetConfig(CFG_PLACEMENT_X), "20");
    EXPECT_EQ(GetConfig(CFG_STYLE_CUR_STYLE), "a<b & \"c\"");
    EXPECT_EQ(GetConfig(CFG_UPDATE_MESSAGE), "1");
}

TEST_F(ConfigTest, ProxyPasswordIsStoredEnciphered)
{
    SetConfig(CFG_PROXY_PASSWORD, "s3cret");
    CString cipher = EncryptPassword("s3cret");
    ASSERT_FALSE(cipher.IsEmpty());
    // The password element must hold exactly what EncryptPassword gives for the same text, and the
    // plain text must appear nowhere in the file.
    EXPECT_NE(FileText().find("<password>" + cipher.Str() + "</password>"), std::string::npos);
    EXPECT_EQ(FileText().find("s3cret"), std::string::npos);
    EXPECT_EQ(GetConfig(CFG_PROXY_PASSWORD), "s3cret");
}

// A stored zero for the window width or height reads as the screen size set in SetUp.
TEST_F(ConfigTest, ScreenSizeStandsInForZero)
{
    m_dir.Write("config.xml", "<config>\n\t<placement>\n\t\t<cx>1024</cx>\n\t\t<cy>0</cy>\n\t\t<x/>\n"
                              "\t</placement>\n</config>\n");
    EXPECT_EQ(GetConfig(CFG_PLACEMENT_CX), "1024");
    // cy is 0 in the file, so it reads as the 768 screen height; cx keeps its stored 1024.
    EXPECT_EQ(GetConfig(CFG_PLACEMENT_CY), "768");
    EXPECT_EQ(GetConfig(CFG_PLACEMENT_X), ""); // an element without text is empty, not the default
    // Zero passed through SetConfig is replaced in the same way, so cx reads back as 1366.
    SetConfig(CFG_PLACEMENT_CX, "0");
    EXPECT_EQ(GetConfig(CFG_PLACEMENT_CX), "1366");
}

TEST_F(ConfigTest, DamagedFileKeepsWhatCanBeRead)
{
    // The file is cut off inside an open style element; the proxy host before the cut is still
    // read.
    m_dir.Write("config.xml", "<config><proxy><host>proxy.lan</host></proxy><style>");
    EXPECT_EQ(GetConfig(CFG_PROXY_HOST), "proxy.lan");
    // Keys after the cut, or not present at all, fall back to their defaults.
    EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), "30");
    // Writing over the damaged file and reloading keeps both the value that survived and the new
    // one.
    SetConfig(CFG_READ_TIMEOUT, "5");
    tavrin::ReloadConfig();
    EXPECT_EQ(GetConfig(CFG_PROXY_HOST), "proxy.lan");
    EXPECT_EQ(GetConfig(CFG_READ_TIMEOUT), "5");
}

// A directory named config.xml can neither be read nor replaced, so reads give defaults and writes
// fail.
TEST_F(ConfigTest, UnreadableFileIsNeverReplaced)
{
    // Something that exists under the name but cannot be read as a file.
    std::filesystem::create_directory(File());
    EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), "30");
    CString path;
    // Before any write has been tried there is no failure to report.
    EXPECT_FALSE(tavrin::TakeConfigWriteFailure(path));
    // The failed write still updates the value held in memory, as the next line shows.
    SetConfig(CFG_UPDATE_PERIOD, "15");
    EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), "15"); // kept for this run
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    // The failure is handed out once, for the user to be told.
    ASSERT_TRUE(tavrin::TakeConfigWriteFailure(path));
    EXPECT_NE(path.Find("config.xml"), -1);
    SetConfig(CFG_UPDATE_PERIOD, "20");
    // A second failed write after the failure was taken does not raise it again.
    EXPECT_FALSE(tavrin::TakeConfigWriteFailure(path));
}

// Whatever damage the file has, its bytes are kept as config.xml.damaged
// before the first change writes config.xml again; what could be read stays.
TEST_F(ConfigTest, DamagedFileIsKeptAsideBeforeItIsReplaced)
{
    // Holds a readable prefix that the cut-off case keeps; the other cases give nothing readable,
    // so their expected host is empty.
    const std::string good = "<config><proxy><host>proxy.lan</host></proxy>";
    const struct {
        const char* what;
        std::string bytes;
        const char* host;  // what is read of it
    } cases[] = {
        {"cut off", good + "<style><cur", "proxy.lan"},
        {"random bytes", "\x8a\x13zq&;\xff\x01 junk", ""},
        {"UTF-16", std::string("\xff\xfe<\0c\0>\0", 8), ""},
        {"over a megabyte", good + "</config>" + std::string(1024 * 1024, ' '), ""},
        // Declarations and no element: a setting changed must still read back.
        {"declarations only, then a NUL",
         std::string("\xef\xef<!DOCTYPE\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff" "fig>\n<!proxy\x1e\nconfig>\n<!proxy><\0<\xf0%onG\"0\xff<chosuu\x90ho",
                     74),
         ""},
    };
    // Each case must leave config.xml.damaged holding exactly its own bytes, both after the read
    // and after the first write.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy from the previous case is removed first, so each check sees only this case's
        // copy.
        std::filesystem::remove(m_dir.Path() / "config.xml.damaged");
        m_dir.Write("config.xml", c.bytes);
        // The copy is expected to exist right after the reload and the read that follows it,
        // before any SetConfig.
        tavrin::ReloadConfig();
        EXPECT_EQ(GetConfig(CFG_PROXY_HOST), c.host);
        EXPECT_EQ(TempDir::Read(m_dir.Path() / "config.xml.damaged"), c.bytes);
        SetConfig(CFG_UPDATE_PERIOD, "15");
        // The first write must not overwrite the kept copy with the new file.
        EXPECT_EQ(TempDir::Read(m_dir.Path() / "config.xml.damaged"), c.bytes);
        tavrin::ReloadConfig();
        EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), "15");
        EXPECT_EQ(GetConfig(CFG_PROXY_HOST), c.host);
        // The rewritten file holds only known settings, so the megabyte of padding in one case is
        // not carried over; 2000 bytes is well above a full settings file.
        EXPECT_LT(FileText().size(), 2000u);
    }
}

// A damaged file is written back as the settings the program knows: the
// values that survived, the defaults for the rest. Nothing the damage made up is written back, and the user is told
// once, with the paths as the file system names them.
TEST_F(ConfigTest, DamagedFileIsWrittenBackAsTheKnownSettingsOnly)
{
    // Each case is a damaged file: what survives of host and period, and a fragment from the
    // damage that must be absent once the file is written back.
    const struct {
        const char* what;
        std::string bytes;
        const char* host;    // the proxy host read from it
        const char* period;  // the update period read from it
        const char* gone;    // not in the file written back
    } cases[] = {
        {"junk element with garbage attributes",
         "<config><proxy><host>h1</host></proxy><\xb0\xa1x a\x01=\"\xff\xfe\" b>\x8a\x13zq</\xb0\xa1x><update><period>15</period>",
         "h1", "15", "zq"},
        {"unknown elements", "<config><proxy><host>h1</host><agent>x</agent></proxy><skin><c>1</c></skin><update",
         "h1", "30", "agent"},
        {"known elements with damaged values",
         "<config><proxy><host>h\x01x</host><port><b>8</b>0</port></proxy><update><period>\xff\xff</period><read",
         "", "30", "<b>"},
        {"a declaration inside an element",
         "<config><proxy><host><!ENTITY c>10.0.0.1</host></proxy><update><period>15</period></update><cut",
         "10.0.0.1", "15", "ENTITY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dir.Write("config.xml", c.bytes);
        tavrin::ReloadConfig();
        // Drains notices left by earlier cases. The one notice expected below then comes from the
        // read that GetConfig makes after this reload.
        tavrin::TakeDamageNotices();
        EXPECT_EQ(GetConfig(CFG_PROXY_HOST), c.host);
        EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), c.period);
        const std::vector<CString> notices = tavrin::TakeDamageNotices();
        ASSERT_EQ(notices.size(), 1u);
        // The notice must name the kept copy by the path ShownPath gives for config.xml, with
        // ".damaged" appended.
        const CString shown = tavrin::ShownPath(tavrin::ProgramPath(File().string()));
        EXPECT_NE(notices[0].Find(shown + ".damaged"), -1) << notices[0].GetString();
        // A path joined with a backslash before "config" must not appear in the notice.
        EXPECT_EQ(notices[0].Find("\\config"), -1) << notices[0].GetString();
        // The first write after damage writes every known key, not only the one set.
        SetConfig(CFG_READ_TIMEOUT, "5");
        const std::string text = FileText();
        // For example, in the first case the junk element's text "zq" must not be written back.
        EXPECT_EQ(text.find(c.gone), std::string::npos) << text;
        // Every key of the table, and nothing else.
        for (int id = 0; id < CFG_KEY_COUNT; ++id) {
            const std::string key = std::string("<") + tavrin::GetConfigKey(id)->key;
            EXPECT_NE(text.find(key), std::string::npos) << key << " in\n" << text;
        }
        // Counts opening tags, that is each '<' not followed by '/'.
        size_t elements = 0;
        for (size_t p = text.find('<'); p != std::string::npos; p = text.find('<', p + 1))
            elements += text[p + 1] != '/';
        // The table's sections are style, placement, Placement, message_list, proxy, misc, read,
        // update, compose, startup, app_update and other. That makes 12, so 1 + 12 + 34 = 47
        // opening tags.
        EXPECT_EQ(elements, 1u + 12u + CFG_KEY_COUNT) << text;  // config, its sections, the keys
        tavrin::ReloadConfig();
        EXPECT_EQ(GetConfig(CFG_PROXY_HOST), c.host);
        EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), c.period);
        EXPECT_EQ(GetConfig(CFG_READ_TIMEOUT), "5");
        // The written-back file must read without damage, so no notice follows this reload.
        EXPECT_TRUE(tavrin::TakeDamageNotices().empty()) << "the file written back is whole";
    }
}

// A proxy host set over a file whose host holds a declaration is the host
// read at the next start, wherever the declaration stood among its texts.
TEST_F(ConfigTest, AValueSetOverADeclarationReadsBack)
{
    // Four placements of a declaration within the host's text; in each, only the text before the
    // declaration, or the text after a leading one, is read.
    const struct {
        const char* host;  // the host element's content
        const char* read;  // what is read of it
    } cases[] = {
        {"<!ENTITY c>10.0.0.1", "10.0.0.1"},
        {"10.0.0.1<!ENTITY c>junk", "10.0.0.1"},
        {"10.0.0.1<!ENTITY c>", "10.0.0.1"},
        {"10.0.0.1<!ENTITY c>\n\t\t\t8<!>9", "10.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        m_dir.Write("config.xml",
                    std::string("<config>\n\t<proxy>\n\t\t<host>") + c.host + "</host>\n\t</proxy>\n</config>\n");
        tavrin::ReloadConfig();
        EXPECT_EQ(GetConfig(CFG_PROXY_HOST), c.read);
        SetConfig(CFG_PROXY_HOST, "10.0.0.2");
        // Setting the host writes the whole file anew, with no trace of the declaration or of the
        // text after it.
        EXPECT_EQ(FileText(), "<config>\n\t<proxy>\n\t\t<host>10.0.0.2</host>\n\t</proxy>\n</config>\n");
        tavrin::ReloadConfig();
        EXPECT_EQ(GetConfig(CFG_PROXY_HOST), "10.0.0.2");
        // A file the damage wrote adjacent texts into reads back as it was.
        SetConfig(CFG_PROXY_PORT, "8080");
        // A second write and reload over the rewritten file keeps the host just set as well as the
        // new port.
        tavrin::ReloadConfig();
        EXPECT_EQ(GetConfig(CFG_PROXY_HOST), "10.0.0.2");
        EXPECT_EQ(GetConfig(CFG_PROXY_PORT), "8080");
    }
}

// The box about a damaged file names the defaults only when settings fell
// back to them, and the proxy only when it was among them.
TEST_F(ConfigTest, DamageNoticeNamesOnlyWhatFellBack)
{
    // Every key under its one section element.
    std::map<std::string, std::string> sections;
    // Builds a file in which every key of the table holds "1", grouped under its section.
    for (int id = 0; id < CFG_KEY_COUNT; ++id) {
        const tavrin::ConfigKey* row = tavrin::GetConfigKey(id);
        sections[row->section] += std::string("<") + row->key + ">1</" + row->key + ">";
    }
    // The map orders sections alphabetically, not in table order. The "every setting read" case
    // then adds a cut after them, so the file is damaged although nothing falls back.
    std::string all = "<config>";
    for (const auto& [section, keys] : sections)
        all += "<" + section + ">" + keys + "</" + section + ">";
    // The proxy section with all four keys. The empty password element counts as read, so this
    // case expects no mention of the proxy.
    const std::string proxy = "<proxy><host>h</host><port>8</port><username>u</username><password></password></proxy>";
    const struct {
        const char* what;
        std::string bytes;
        bool defaults;  // some settings fell back
        bool proxy;     // the proxy among them
    } cases[] = {
        {"proxy read back, the rest cut off", "<config>" + proxy + "<update><period>15</period></update><cut", true, false},
        {"the proxy cut off", "<config><update><period>15</period></update><proxy><host>h</host><po", true, true},
        {"a proxy value damaged", "<config><proxy><host>h</host><port>8\x01</port></proxy><x", true, true},
        {"no proxy", "<config><update><period>15</period></update><cut", true, true},
        {"every setting read", all + "<cut", false, false},
        {"nothing read", "\x8a\x13zq&;\xff\x01 junk", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dir.Write("config.xml", c.bytes);
        tavrin::ReloadConfig();
        tavrin::TakeDamageNotices();
        // Triggers the read of the reloaded file, which produces the notice.
        GetConfig(CFG_UPDATE_PERIOD);
        const std::vector<CString> notices = tavrin::TakeDamageNotices();
        ASSERT_EQ(notices.size(), 1u);
        const CString& line = notices[0];
        EXPECT_NE(line.Find(".damaged"), -1) << line.GetString();
        // Each notice must hold the text naming the defaults exactly when c.defaults is set, and
        // the text naming the proxy exactly when c.proxy is set.
        EXPECT_EQ(line.Find("默认值") != -1, c.defaults) << line.GetString();
        EXPECT_EQ(line.Find("代理服务器") != -1, c.proxy) << line.GetString();
    }
}

// config.xml holds the proxy password: written owner-only, and a file an
// older build left readable by everyone is tightened when it is read.
TEST_F(ConfigTest, FileIsTheOwnersOnly)
{
    // Reads config.xml's permission bits only, masking out every other bit of the file's status.
    auto mode = [this] { return static_cast<int>(std::filesystem::status(File()).permissions() & std::filesystem::perms::mask); };
    SetConfig(CFG_PROXY_PASSWORD, "secret");
    EXPECT_EQ(mode(), 0600);
    // The file is widened to 0644 by hand before a write, to see that the replace does not keep
    // the wider mode.
    std::filesystem::permissions(File(), std::filesystem::perms(0644));
    SetConfig(CFG_PROXY_HOST, "proxy.lan");
    EXPECT_EQ(mode(), 0600) << "kept through the atomic replace";
    // The file is widened again, this time followed only by a reload and a read.
    std::filesystem::permissions(File(), std::filesystem::perms(0644));
    tavrin::ReloadConfig();
    EXPECT_EQ(GetConfig(CFG_PROXY_HOST), "proxy.lan");
    EXPECT_EQ(mode(), 0600) << "tightened when read";
}

// An empty file holds no settings to keep: it is replaced like a missing one.
TEST_F(ConfigTest, EmptyFileIsReplaced)
{
    // A zero-byte file yields defaults and is overwritten without being reported as damaged, as
    // the expected file below shows.
    m_dir.Write("config.xml", "");
    EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), "30");
    SetConfig(CFG_UPDATE_PERIOD, "15");
    EXPECT_EQ(FileText(), "<config>\n\t<update>\n\t\t<period>15</period>\n\t</update>\n</config>\n");
    tavrin::ReloadConfig();
    EXPECT_EQ(GetConfig(CFG_UPDATE_PERIOD), "15");
}

TEST_F(ConfigTest, ConcurrentReadsAndWrites)
{
    // Six distinct keys, one per thread, so each thread's read of its own key must see its latest
    // write.
    const int ids[] = {CFG_UPDATE_PERIOD, CFG_READ_TIMEOUT, CFG_PROXY_PORT, CFG_PROXY_PASSWORD,
                       CFG_OTHER_TIME_ZONE, CFG_PLACEMENT_X};
    std::vector<std::thread> threads;
    // Each thread writes t*100+i for i from 0 to 9 and also reads its neighbour's key, so reads
    // and writes of different keys overlap.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &ids] {
            for (int i = 0; i < 10; ++i) {
                SetConfigInt(ids[t], t * 100 + i);
                CString value = GetConfig(ids[t]);
                EXPECT_EQ(atoi(value), t * 100 + i);
                (void)GetConfig(ids[(t + 1) % 6]);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // After the reload every key holds its thread's last value, t*100+9, showing no write was lost
    // from the file.
    tavrin::ReloadConfig();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(GetConfig(ids[t]), std::to_string(t * 100 + 9).c_str()) << t;
}

} // namespace
