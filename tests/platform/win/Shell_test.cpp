/*
 * Tests the shell calls ShellExecuteA, ShellExecuteTold and SplitParameters, the user locale's
 * language name, PlaySoundA and DrawAnimatedRects. ShellTest installs a RecordingLauncher as the
 * process-wide launcher, so each ShellExecuteA decision (launch kind, target, arguments) is
 * captured without starting anything; tests that clear the launcher go through the real desktop
 * path with scripts in temporary folders and PATH pointed at them. Files are passed in the
 * program's backslash form built by GbkPath and expected back as native slash paths. The sound
 * tests install a RecordingPlayer the same way, and each hook is cleared at the end.
 */
#include "platform/win/AnimatedRects.h"
#include "platform/win/Locale.h"
#include "platform/win/Shell.h"
#include "platform/win/Sound.h"
#include "platform/win/WindowPos.h"
#include "tests/support/TempDir.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

using tavrin::test::TempDir;
using tavrin::win::ShellLaunch;

namespace {

// Records each request and returns succeed, so a test sees what ShellExecuteA would have started
// and can make the start fail.
class RecordingLauncher : public tavrin::win::ShellLauncher {
public:
    bool Launch(const ShellLaunch& launch) override
    {
        launches.push_back(launch);
        return succeed;
    }
    std::vector<ShellLaunch> launches;
    bool succeed = true;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { tavrin::win::SetShellLauncher(&m_launcher); }
    // The launcher hook is process-wide; clearing it keeps later calls from reaching this
    // fixture's launcher after the fixture is destroyed.
    void TearDown() override { tavrin::win::SetShellLauncher(nullptr); }

    // The program path of a file in the temporary folder.
    std::string GbkPath(const std::string& name) const
    {
        // Joins the name onto the temporary folder and turns each '/' into '\\'; an empty name
        // gives the folder itself with a trailing separator.
        std::string p = (m_dir.Path() / name).string();
        for (char& c : p)
            if (c == '/')
                c = '\\';
        return p;
    }
    std::string Make(const std::string& name, const std::string& bytes, mode_t mode = 0644)
    {
        // The mode is set after writing so a test can give or withhold the execute bit; the
        // returned path is the backslash form ShellExecuteA is handed.
        const auto path = m_dir.Write(name, bytes);
        chmod(path.c_str(), mode);
        return GbkPath(name);
    }

    RecordingLauncher m_launcher;
    TempDir m_dir;
};

// Monotonic milliseconds, unaffected by clock changes, used to show a call returned without
// waiting.
long long NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// ShellExecuteA's result is a handle whose value is the status code; values above 32 mean it
// launched.
int Code(HINSTANCE result)
{
    return static_cast<int>(reinterpret_cast<ULONG_PTR>(result));
}

} // namespace

TEST_F(ShellTest, OpenCases)
{
    const std::string page = Make("index.htm", "<html></html>");
    const std::string program = Make("Updater", "#!/bin/sh\nexit 0\n", 0755);
    const std::string foreign = Make("Updater.exe", "MZ\x90\x00", 0644);
    const std::string executableText = Make("notes.txt", "text", 0755);
    // The folder for the relative file in the "document by folder" case, so "index.htm" resolves
    // inside it.
    const std::string folder = GbkPath("");
    struct Case {
        const char* label;
        const char* verb;
        std::string file;
        const char* parameters;
        std::string folder;
        int code;                 // > 32: launched
        ShellLaunch::Kind kind;
        std::string target;
        std::vector<std::string> arguments;
    };
    // Expected targets use this native form with '/' separators rather than the backslash form
    // passed in.
    const std::string native = m_dir.Path().string();
    const Case cases[] = {
        {"web address", "open", "http://www.example.com/guest?a=1", nullptr, "", 42, ShellLaunch::Kind::OpenWithDesktop,
         "http://www.example.com/guest?a=1", {}},
        {"bare www address", nullptr, "www.example.com", nullptr, "", 42, ShellLaunch::Kind::OpenWithDesktop,
         "http://www.example.com", {}},
        {"document", "open", page, nullptr, "", 42, ShellLaunch::Kind::OpenWithDesktop, native + "/index.htm", {}},
        {"document by folder", "open", "index.htm", nullptr, folder, 42, ShellLaunch::Kind::OpenWithDesktop,
         native + "/index.htm", {}},
        {"document with the execute bit", "open", executableText, nullptr, "", 42,
         ShellLaunch::Kind::OpenWithDesktop, native + "/notes.txt", {}},
        {"program with parameters", "open", program, "\"C:\\Program Files\\Tavrin\" -x", "", 42,
         ShellLaunch::Kind::StartProgram, native + "/Updater", {"C:\\Program Files\\Tavrin", "-x"}},
        {"program of another system", "open", foreign, "silience-C:\\", "", ERROR_BAD_FORMAT,
         ShellLaunch::Kind::StartProgram, "", {}},
        {"missing file", "open", GbkPath("missing.htm"), nullptr, "", SE_ERR_FNF, ShellLaunch::Kind::OpenWithDesktop,
         "", {}},
        {"missing folder", "open", GbkPath("none\\missing.htm"), nullptr, "", SE_ERR_PNF,
         ShellLaunch::Kind::OpenWithDesktop, "", {}},
        {"no file", "open", "", nullptr, "", SE_ERR_FNF, ShellLaunch::Kind::OpenWithDesktop, "", {}},
        {"other verb", "print", page, nullptr, "", SE_ERR_NOASSOC, ShellLaunch::Kind::OpenWithDesktop, "", {}},
        {"broken address", "open", "http://a b/\r\nx", nullptr, "", SE_ERR_FNF, ShellLaunch::Kind::OpenWithDesktop,
         "", {}},
    };
    for (const Case& c : cases) {
        m_launcher.launches.clear();
        const int code = Code(ShellExecuteA(nullptr, c.verb, c.file.c_str(), c.parameters,
                                            c.folder.empty() ? nullptr : c.folder.c_str(), SW_SHOWNORMAL));
        EXPECT_EQ(code, c.code) << c.label;
        // Only a successful code may reach the launcher, and then exactly once; every failure must
        // leave it untouched.
        if (c.code > 32) {
            ASSERT_EQ(m_launcher.launches.size(), 1u) << c.label;
            EXPECT_EQ(m_launcher.launches[0].kind, c.kind) << c.label;
            EXPECT_EQ(m_launcher.launches[0].target, c.target) << c.label;
            EXPECT_EQ(m_launcher.launches[0].arguments, c.arguments) << c.label;
        } else {
            EXPECT_TRUE(m_launcher.launches.empty()) << c.label;
        }
    }
}

TEST_F(ShellTest, FailedLaunchIsReported)
{
    m_launcher.succeed = false;
    // A launcher that reports failure turns a web address into SE_ERR_NOASSOC. The split shows
    // runs of spaces separating, quotes grouping, a doubled quote inside quotes giving one literal
    // quote, and empty quotes giving an empty argument.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "https://example.com", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
    EXPECT_EQ(tavrin::win::SplitParameters("a  \"b c\" \"d\"\"e\" \"\""),
              (std::vector<std::string>{"a", "b c", "d\"e", ""}));
}

// The desktop's opener, found on PATH, is never waited for: the call returns
// at once, and an opener that then finds no program to open with (its exit
// status) is told on a thread of its own, with what was tried and why. One
// that cannot be started at all is told at once, on the calling thread.
TEST_F(ShellTest, TheDesktopOpenerSaysWhatItTriedAndWhyWithoutBeingWaitedFor)
{
    // With no hook the real desktop opener runs, and PATH holds only the empty bin folder, so
    // "xdg-open" is found only once a case writes it there.
    tavrin::win::SetShellLauncher(nullptr);
    const std::string page = Make("index.htm", "<html></html>");
    TempDir bin;
    const std::string opener = (bin.Path() / "xdg-open").string();
    const char* oldPath = getenv("PATH");
    // A copy is kept because setenv may invalidate the pointer getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", bin.Path().c_str(), 1);
    // State shared with the callback, held by shared_ptr because the callback may run on another
    // thread after wait_for has given up on this case.
    struct Told {
        std::mutex lock;
        std::condition_variable changed;
        bool told = false;
        int code = 0;
        bool here = false;
        tavrin::win::ShellAttempt attempt;
    };
    // Order matters: the first case relies on nothing yet written to bin, and each later script
    // overwrites the one before.
    const struct {
        const char* label;
        const char* script; // null: no opener installed
        int code;           // what ShellExecute returns, 42 for success
        bool told;          // a failure is told, with this reason
        std::string program, reason;
        bool here;          // told on the calling thread
    } cases[] = {
        {"none installed", nullptr, SE_ERR_NOASSOC, true, "xdg-open", "not installed", true},
        {"finds no browser", "#!/bin/sh\nexit 3\n", 42, true, opener, "exit status 3", false},
        {"slow, then finds no browser", "#!/bin/sh\n/bin/sleep 2\nexit 4\n", 42, true, opener, "exit status 4", false},
        {"runs the browser in the foreground", "#!/bin/sh\n/bin/sleep 2\nexit 0\n", 42, false, "", "", false},
        {"opens it", "#!/bin/sh\nexit 0\n", 42, false, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.script) {
            bin.Write("xdg-open", c.script);
            chmod(opener.c_str(), 0755);
        }
        const long long started = NowMs();
        // Only a missing opener fails at once; otherwise 42 comes back as soon as the opener is
        // started, even for the scripts that sleep two seconds.
        EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", page.c_str(), nullptr, nullptr, 1)), c.code);
        // 500 ms is well under the two-second sleep, so waiting for the opener would fail this
        // check.
        EXPECT_LT(NowMs() - started, 500) << "not waited for";
        auto told = std::make_shared<Told>();
        const std::thread::id caller = std::this_thread::get_id();
        // The callback is expected only on failure: on the calling thread when the opener cannot
        // be started, otherwise on a thread of its own once the opener exits non-zero;
        // LastShellAttempt read inside it gives the program and reason.
        tavrin::win::ShellExecuteTold(nullptr, "open", page.c_str(), nullptr, nullptr, 1, [told, caller](HINSTANCE r) {
            std::lock_guard<std::mutex> lock(told->lock);
            told->told = true;
            told->code = Code(r);
            told->here = std::this_thread::get_id() == caller;
            told->attempt = tavrin::win::LastShellAttempt();
            told->changed.notify_all();
        });
        EXPECT_LT(NowMs() - started, 1000) << "not waited for";
        std::unique_lock<std::mutex> lock(told->lock);
        // Long enough for the slow opener to end either way.
        told->changed.wait_for(lock, std::chrono::seconds(c.told ? 8 : 4), [&] { return told->told; });
        EXPECT_EQ(told->told, c.told);
        // When no report was expected, or the expected one never came and the check above already
        // failed, the remaining fields are not checked.
        if (!c.told || !told->told)
            continue;
        EXPECT_EQ(told->code, SE_ERR_NOASSOC);
        EXPECT_EQ(told->here, c.here);
        EXPECT_EQ(told->attempt.program, c.program);
        EXPECT_EQ(told->attempt.reason, c.reason);
    }
    // A file that is not there is named as the file system names it.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", GbkPath("gone.htm").c_str(), nullptr, nullptr, 1)), SE_ERR_FNF);
    // For a missing file the attempt names the native path, not the backslash form passed in.
    EXPECT_EQ(tavrin::win::LastShellAttempt().program, (m_dir.Path() / "gone.htm").string());
    setenv("PATH", savedPath.c_str(), 1);
}

// A setting the program chose for itself alone stays out of the environment
// of what it starts; the rest of the environment, and a value the user set,
// go along.
TEST_F(ShellTest, AStartedProgramGetsTheUsersEnvironmentWithoutOurOwnSettings)
{
    tavrin::win::SetShellLauncher(nullptr);
    const std::string dump = (m_dir.Path() / "env.txt").string();
    // The script writes to a ".part" file and renames it, so the wait loop sees the dump only once
    // complete.
    const std::string program =
        Make("dump-env", "#!/bin/sh\nenv > \"$1.part\" && mv \"$1.part\" \"$1\"\n", 0755);
    setenv("TAVRIN_TEST_OWN_SETTING", "memory", 1);
    setenv("TAVRIN_TEST_USER_SETTING", "dconf", 1);
    // The named variable is kept out of started programs' environments while this process keeps
    // its value.
    tavrin::win::KeepFromStartedPrograms("TAVRIN_TEST_OWN_SETTING");
    const std::string parameters = "\"" + dump + "\"";
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), nullptr, 1)), 42);
    // Polls up to 500 × 10 ms, about five seconds, since the program runs without being waited
    // for.
    for (int i = 0; i < 500 && !std::filesystem::exists(dump); ++i)
        usleep(10000);
    const std::string env = TempDir::Read(dump);
    EXPECT_NE(env.find("TAVRIN_TEST_USER_SETTING=dconf\n"), std::string::npos) << env;
    EXPECT_NE(env.find("PATH="), std::string::npos) << env;
    EXPECT_EQ(env.find("TAVRIN_TEST_OWN_SETTING"), std::string::npos) << env;
    // Ours still holds it.
    EXPECT_STREQ(getenv("TAVRIN_TEST_OWN_SETTING"), "memory");
    unsetenv("TAVRIN_TEST_OWN_SETTING");
    unsetenv("TAVRIN_TEST_USER_SETTING");
}

TEST(Locale, EnglishLanguageNameOfInjectedLocales)
{
    struct Case {
        const char* locale;
        const char* name;
    };
    const Case cases[] = {{"zh_CN.UTF-8", "Chinese"}, {"zh_TW.Big5", "Chinese"}, {"en_US.UTF-8", "English"},
                          {"C", "English"},           {"POSIX", "English"},      {"de_DE@euro", "German"},
                          {"ja_JP", "Japanese"},      {"eo", "eo"}};
    // The language is taken from the locale's leading code whatever its region, code set or "@"
    // suffix; "C" and "POSIX" give English and an unknown code comes back unchanged; the count
    // includes the terminating null.
    for (const Case& c : cases) {
        tavrin::win::SetUserLocaleName(c.locale);
        char name[32] = {};
        const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.locale;
        EXPECT_EQ(n, static_cast<int>(strlen(c.name)) + 1) << c.locale;
    }
    tavrin::win::SetUserLocaleName("zh_CN.GBK");
    // A null buffer with size 0 returns the size needed: "Chinese" is 7 characters plus the null,
    // 8.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, nullptr, 0), 8);
    char tiny[4];
    // A buffer too small for the name returns 0 and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, tiny, sizeof tiny), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char name[32];
    // An explicit locale id is answered as English although the injected user locale is Chinese.
    EXPECT_GT(GetLocaleInfoA(0x0409, LOCALE_SENGLANGUAGE, name, sizeof name), 0);
    EXPECT_STREQ(name, "English");
    tavrin::win::SetUserLocaleName("");
}

namespace {

// Records each request and always reports success, so PlaySoundA's result reflects only its own
// decisions.
class RecordingPlayer : public tavrin::win::SoundPlayer {
public:
    bool Play(const tavrin::win::SoundRequest& request) override
    {
        played.push_back(request);
        return true;
    }
    std::vector<tavrin::win::SoundRequest> played;
};

} // namespace

TEST(Sound, AliasesFilesAndDefaults)
{
    RecordingPlayer player;
    tavrin::win::SetSoundPlayer(&player);
    TempDir dir;
    const auto wave = dir.Write("ding.wav", "RIFF");
    std::string gbkWave = wave.string();
    for (char& c : gbkWave)
        if (c == '/')
            c = '\\';
    using Kind = tavrin::win::SoundRequest::Kind;
    struct Case {
        const char* sound;
        DWORD flags;
        BOOL result;
        Kind kind;
        std::string name;
        bool async;
    };
    // Aliases match regardless of case and map to event names; an unknown alias fails under
    // SND_NODEFAULT and plays "bell" otherwise; an existing file plays by native path with or
    // without SND_FILENAME; a missing file fails; a null sound makes a Stop request and succeeds;
    // SND_MEMORY fails; async follows SND_ASYNC only, not SND_NOWAIT.
    const Case cases[] = {
        {"MenuPopup", SND_ALIAS | SND_NOWAIT | SND_NODEFAULT, TRUE, Kind::Event, "menu-popup", false},
        {"menucommand", SND_ALIAS | SND_ASYNC, TRUE, Kind::Event, "menu-click", true},
        {"NoSuchAlias", SND_ALIAS | SND_NODEFAULT, FALSE, Kind::Stop, "", false},
        {"NoSuchAlias", SND_ALIAS | SND_ASYNC, TRUE, Kind::Event, "bell", true},
        {gbkWave.c_str(), SND_FILENAME | SND_ASYNC, TRUE, Kind::File, wave.string(), true},
        {gbkWave.c_str(), SND_ASYNC, TRUE, Kind::File, wave.string(), true},
        {"C:\\missing.wav", SND_FILENAME | SND_NODEFAULT, FALSE, Kind::Stop, "", false},
        {nullptr, 0, TRUE, Kind::Stop, "", false},
        {"x", SND_MEMORY, FALSE, Kind::Stop, "", false},
    };
    for (const Case& c : cases) {
        player.played.clear();
        EXPECT_EQ(PlaySoundA(c.sound, nullptr, c.flags), c.result) << (c.sound ? c.sound : "null");
        // A failed call must reach no player at all.
        if (c.result) {
            ASSERT_EQ(player.played.size(), 1u);
            EXPECT_EQ(player.played[0].kind, c.kind);
            EXPECT_EQ(player.played[0].name, c.name);
            EXPECT_EQ(player.played[0].async, c.async);
        } else {
            EXPECT_TRUE(player.played.empty());
        }
    }
    tavrin::win::SetSoundPlayer(nullptr);
}

// Without a sound device or theme every menu opening fails to play: the
// desktop's player fails quietly, whatever the outcome of each call.
TEST(Sound, TheDesktopPlayerSaysNothingWhenItCannotPlay)
{
    // With no hook the desktop's own player runs.
    tavrin::win::SetSoundPlayer(nullptr);
    // Anything the player prints to stderr makes the comparison below fail.
    testing::internal::CaptureStderr();
    for (const char* alias : {"NoSuchAlias", "MenuPopup", "MenuCommand"})
        PlaySoundA(alias, nullptr, SND_ALIAS | SND_ASYNC);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(AnimatedRects, SucceedsWithoutDrawing)
{
    RECT from{0, 0, 100, 100}, to{900, 700, 916, 716};
    // Both rects given: success with nothing drawn; a null source rect fails.
    EXPECT_TRUE(DrawAnimatedRects(nullptr, IDANI_CAPTION, &from, &to));
    EXPECT_FALSE(DrawAnimatedRects(nullptr, IDANI_CAPTION, nullptr, &to));
}
