// The user's language on a real display: under a Chinese desktop's locale the
// program takes the locale when the toolkit starts, so the desktop's file
// chooser and the browser engine's own menu speak Chinese. The toolkit reads
// the locale once, at its start: the check runs in a child process started
// under that locale.
#include "platform/display/GtkPresenter.h"
#include "platform/base/Path.h"
#include "platform/win/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Shell.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "tests/platform/display/SaveRequest.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace tavrin;

namespace {

const char kChildMarker[] = "TAVRIN_LOCALE_CHILD";
// The value of the categories the user set beside LC_ALL, which it hides.
const char kMaskedMarker[] = "TAVRIN_LOCALE_MASKED";
const char* const kMaskedCategories[] = {"LC_NUMERIC", "LC_CTYPE"};
const char kLocale[] = "zh_CN.UTF-8";

display::GtkPresenter* g_presenter = nullptr;
std::vector<std::string>* g_labels = nullptr;
std::string g_wanted;
int g_ticks = 0;

void CollectLabels(GtkWidget* widget, gpointer)
{
    if (GTK_IS_LABEL(widget))
        g_labels->push_back(gtk_label_get_label(GTK_LABEL(widget)));
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), CollectLabels, nullptr);
}

bool HasWanted()
{
    for (const std::string& label : *g_labels)
        if (label == g_wanted)
            return true;
    return false;
}

// Runs inside the chooser's modal loop: reads the labels of the open chooser
// until its places list shows the wanted one, then cancels it.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == 1) {
        ++g_ticks;
        g_labels->clear();
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data))
                CollectLabels(GTK_WIDGET(w->data), nullptr);
        g_list_free(windows);
        if (HasWanted() || g_ticks > 200) {
            KillTimer(hwnd, 1);
            g_presenter->AnswerDialog(IDCANCEL);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The part run under the user's locale (userLocale, LC_ALL's): the
// toolkit's words are Chinese whatever it is, the other categories stay what
// LC_ALL made them, even those set to masked beside it.
void CheckUnderTheLocale(const std::string& userLocale, const std::string& masked)
{
    g_presenter = display::StartGtkPresenter();
    ASSERT_TRUE(g_presenter);
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    ASSERT_TRUE(messages);
    EXPECT_EQ(std::string(messages), kLocale);
    for (int category : {LC_CTYPE, LC_NUMERIC, LC_TIME}) {
        const char* name = std::setlocale(category, nullptr);
        EXPECT_EQ(std::string(name ? name : ""), userLocale) << "category " << category;
    }
    // The engine's context menu and its upload button take their texts from
    // its own catalog (the button in the engine's own process, which gets
    // this process's language).
    EXPECT_STRNE(g_dgettext("WebKitGTK-4.1", "_Reload"), "_Reload");
    EXPECT_STRNE(g_dgettext("WebKitGTK-4.1", "Choose File"), "Choose File");
    EXPECT_STREQ(std::getenv("LC_MESSAGES"), kLocale);
    EXPECT_EQ(std::getenv("LC_ALL"), nullptr);
    // A program started from here gets the user's own settings back.
    const std::string dump = std::string(std::getenv("TAVRIN_LOCALE_DUMP"));
    const std::string script = dump + ".sh";
    {
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("#!/bin/sh\nenv > \"$1.part\" && mv \"$1.part\" \"$1\"\n", f);
        std::fclose(f);
        chmod(script.c_str(), 0755);
    }
    const std::string parameters = "\"" + dump + "\"";
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(
                  ShellExecuteA(nullptr, "open", ProgramPath(script.c_str()).Str().c_str(), parameters.c_str(), nullptr, 1)),
              32u);
    std::string env;
    for (int i = 0; i < 500 && env.empty(); ++i) {
        if (FILE* f = std::fopen(dump.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                env.append(buffer, n);
            std::fclose(f);
        } else {
            usleep(10000);
        }
    }
    env.insert(0, "\n");
    EXPECT_NE(env.find("\nLC_ALL=" + userLocale + "\n"), std::string::npos) << env;
    EXPECT_NE(env.find("\nLANGUAGE=en\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("LC_MESSAGES="), std::string::npos) << env;
    for (const char* category : kMaskedCategories) {
        if (masked.empty())
            EXPECT_EQ(env.find(std::string("\n") + category + "="), std::string::npos) << env;
        else
            EXPECT_NE(env.find(std::string("\n") + category + "=" + masked + "\n"), std::string::npos) << env;
    }
    EXPECT_EQ(env.find("GSETTINGS_BACKEND=memory"), std::string::npos) << env;

    g_wanted = g_dgettext("gtk30", "Other Locations");
    ASSERT_NE(g_wanted, "Other Locations") << "the toolkit has no Chinese texts";
    std::vector<std::string> labels;
    g_labels = &labels;

    test::SaveRequest request;
    ASSERT_TRUE(test::PrepareSaveRequest(request, "TavrinLocaleOwner", OwnerProc, "export"));
    const HWND owner = request.owner;
    OPENFILENAMEA& ofn = request.ofn;
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    KillTimer(owner, 1);
    EXPECT_TRUE(HasWanted()) << "no label \"" << g_wanted << "\" in the chooser after " << g_ticks << " ticks";
    for (const std::string& label : labels)
        EXPECT_NE(label, "Other Locations");
    g_labels = nullptr;
    DestroyWindow(owner);
}

} // namespace

// Under a Chinese desktop and under one of another language alike, the
// toolkit's and the engine's words are the program's language.
TEST(LocaleDisplay, FileChooserAndBrowserSpeakTheProgramsLanguageUnderAnyLocale)
{
    if (const char* user = std::getenv(kChildMarker)) {
        const char* masked = std::getenv(kMaskedMarker);
        CheckUnderTheLocale(user, masked ? masked : "");
        return;
    }
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    locale_t chinese = newlocale(LC_ALL_MASK, kLocale, nullptr);
    ASSERT_TRUE(chinese) << "the locale " << kLocale << " is missing on this machine: scripts/setup builds it";
    freelocale(chinese);

    char folder[] = "/tmp/tavrin-locale-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    struct Case {
        const char* user;   // LANG and LC_ALL
        const char* masked; // LC_NUMERIC and LC_CTYPE beside them, or none
    };
    const Case cases[] = {{kLocale, nullptr}, {"C.UTF-8", nullptr}, {"C.UTF-8", kLocale}};
    for (const Case& c : cases) {
        const char* user = c.user;
        SCOPED_TRACE(std::string(user) + (c.masked ? std::string(" hiding ") + c.masked : std::string()));
        const std::string dump = std::string(folder) + "/env-" + user + (c.masked ? "-masked" : "");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "LANG=", 5) && std::strncmp(*e, "LC_", 3) && std::strncmp(*e, "LANGUAGE=", 9) &&
                std::strncmp(*e, "GSETTINGS_BACKEND=", 18) && std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25))
                env.push_back(*e);
        env.push_back(std::string("LANG=") + user);
        env.push_back(std::string("LC_ALL=") + user);
        env.push_back("LANGUAGE=en");
        if (c.masked) {
            for (const char* category : kMaskedCategories)
                env.push_back(std::string(category) + "=" + c.masked);
            env.push_back(std::string(kMaskedMarker) + "=" + c.masked);
        }
        env.push_back(std::string(kChildMarker) + "=" + user);
        env.push_back("TAVRIN_LOCALE_DUMP=" + dump);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=LocaleDisplay.FileChooserAndBrowserSpeakTheProgramsLanguageUnderAnyLocale";
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks under " << user << " failed (see its output above)";
        std::remove(dump.c_str());
        std::remove((dump + ".sh").c_str());
    }
    rmdir(folder);
}
