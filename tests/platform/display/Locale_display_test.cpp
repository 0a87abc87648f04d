// The user's language on a real display: under a Chinese desktop's locale the
// program takes the locale when the toolkit starts, so the desktop's file
// chooser and the browser engine's own menu speak Chinese. The toolkit reads
// the locale once, at its start: the check runs in a child process started
// under that locale.
#include "platform/display/GtkPresenter.h"
#include "platform/win/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "tests/platform/display/SaveRequest.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace tavrin;

namespace {

const char kChildMarker[] = "TAVRIN_LOCALE_CHILD";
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

// The part run under the Chinese locale.
void CheckUnderTheLocale()
{
    g_presenter = display::StartGtkPresenter();
    ASSERT_TRUE(g_presenter);
    // Taken from the environment when the toolkit started, as the program does.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    ASSERT_TRUE(messages);
    EXPECT_EQ(std::string(messages), kLocale);
    // The engine's context menu takes its texts from its own catalog.
    EXPECT_STRNE(g_dgettext("WebKitGTK-4.1", "_Reload"), "_Reload");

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

TEST(LocaleDisplay, FileChooserAndBrowserMenuSpeakTheUsersLanguage)
{
    if (std::getenv(kChildMarker)) {
        CheckUnderTheLocale();
        return;
    }
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    locale_t chinese = newlocale(LC_ALL_MASK, kLocale, nullptr);
    ASSERT_TRUE(chinese) << "the locale " << kLocale << " is missing on this machine: scripts/setup builds it";
    freelocale(chinese);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LANG=", 5) && std::strncmp(*e, "LC_", 3) && std::strncmp(*e, "LANGUAGE=", 9))
            env.push_back(*e);
    env.push_back(std::string("LANG=") + kLocale);
    env.push_back(std::string("LC_ALL=") + kLocale);
    env.push_back(std::string(kChildMarker) + "=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=LocaleDisplay.FileChooserAndBrowserMenuSpeakTheUsersLanguage";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks under " << kLocale << " failed (see its output above)";
}
