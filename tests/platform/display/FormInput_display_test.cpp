// The desktop browser engine tells when the user has given a page's forms
// input: typing, a paste and picking a file count; a script's changes, a form
// sent to the program and a new page clear or leave it clear. Paste and undo
// act only on the focused text field of a pane that has our focus.
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/browser/BrowserWindow.h"
#include "platform/display/GtkPresenter.h"
#include "platform/display/WebKitEngine.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Focus.h"
#include "platform/win/Window.h"
#include "tests/support/DisplayPump.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tavrin;
using tavrin::test::PumpUntil;
using tavrin::test::RunPageScript;

namespace {

// The top of an element of the page, in the pane.
int TopOf(HWND pane, const char* id)
{
    const std::string script =
        "String(Math.round(document.getElementById('" + std::string(id) + "').getBoundingClientRect().top))";
    return std::atoi(RunPageScript(pane, script.c_str()).c_str());
}

const char* const kPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>"
    "<body style=\"margin:0\">"
    "<form id=up action=\"tavrin:上传照片\" method=post enctype=\"multipart/form-data\">"
    "<input id=title name=title style=\"display:block;width:200px;height:24px\">"
    "<input id=file type=file name=photo style=\"display:block;width:200px;height:30px\"></form>"
    "</body></html>";

} // namespace

TEST(WebKitFormInput, TheUsersTypingAndPicksCountAScriptsChangesDoNot)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    display::GtkPresenter* presenter = display::StartGtkPresenter();
    ASSERT_TRUE(presenter);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TavrinFormInputFrame";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "TavrinFormInputFrame", "表单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    HWND pane = CreateWindowExA(0, browser::BrowserWindowClass(), "", WS_CHILD | WS_VISIBLE, 10, 10, 260, 150, frame,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(pane);
    browser::Engine* engine = browser::GetBrowserEngine(pane);
    ASSERT_TRUE(engine);

    test::TempDir dir;
    const std::string page = ProgramPath(dir.Write("upload.htm", kPage).string()).Str();
    const std::string other = ProgramPath(dir.Write("other.htm", kPage).string()).Str();
    auto photo = dir.Write("photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4));
    std::vector<browser::BeforeNavigate> events;
    engine->SetBeforeNavigate([&](browser::BeforeNavigate& e) {
        events.push_back(e);
        if (e.url.rfind("tavrin:", 0) == 0)
            e.cancel = true;
    });
    auto load = [&](const std::string& path) {
        return engine->Navigate(path) &&
               PumpUntil([&] { return !browser::IsWebKitLoading(pane) && RunPageScript(pane, "document.readyState") == "complete"; });
    };
    // Time for a message the page might send to arrive.
    auto settle = [] { PumpUntil([] { return false; }, 500); };
    ASSERT_TRUE(load(page));
    settle();
    EXPECT_FALSE(engine->HasFormInput()) << "a new page";

    // A script fills the box and says so: not the user's input.
    RunPageScript(pane, "var t = document.getElementById('title'); t.value = 'x';"
                 " t.dispatchEvent(new Event('input', {bubbles: true})); 1");
    settle();
    EXPECT_FALSE(engine->HasFormInput()) << "a script's change";

    // The user types into the box.
    const int titleTop = TopOf(pane, "title");
    ASSERT_TRUE(presenter->SimulateClick(frame, 60, 10 + titleTop + 12, 1));
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.activeElement.id") == "title"; }));
    ASSERT_TRUE(presenter->SimulateKey(frame, "y"));
    ASSERT_TRUE(PumpUntil([&] { return engine->HasFormInput(); }, 5000)) << "typing counts";

    // Sent to the program, the input is no longer to be lost.
    events.clear();
    RunPageScript(pane, "document.getElementById('up').submit(); 1");
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].url, "tavrin:上传照片");
    settle();
    EXPECT_FALSE(engine->HasFormInput()) << "sent to the program";

    // The box still has the page's focus.
    auto title = [&] { return RunPageScript(pane, "document.getElementById('title').value"); };
    const std::string typed = title();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL copied = GlobalAlloc(GMEM_MOVEABLE, sizeof "pz");
    std::memcpy(GlobalLock(copied), "pz", sizeof "pz");
    GlobalUnlock(copied);
    SetClipboardData(CF_TEXT, copied);
    CloseClipboard();
    SetFocus(frame);
    EXPECT_TRUE(engine->Exec(browser::Command::Paste));
    settle();
    EXPECT_EQ(title(), typed) << "no paste while the pane is without our focus";
    SetFocus(pane);
    EXPECT_TRUE(engine->Exec(browser::Command::Paste));
    EXPECT_TRUE(PumpUntil([&] { return title() == typed + "pz"; })) << "pasted into the box: " << title();
    EXPECT_TRUE(PumpUntil([&] { return engine->HasFormInput(); }, 5000)) << "a paste counts";
    RunPageScript(pane, "document.getElementById('file').focus(); 1");
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.activeElement.id") == "file"; }));
    EXPECT_TRUE(engine->Exec(browser::Command::Undo));
    settle();
    EXPECT_EQ(title(), typed + "pz") << "no undo with a control that takes no text focused";
    RunPageScript(pane, "document.getElementById('title').focus(); 1");
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.activeElement.id") == "title"; }));
    EXPECT_TRUE(engine->Exec(browser::Command::Undo));
    EXPECT_TRUE(PumpUntil([&] { return title() == typed; })) << "the paste undone: " << title();

    // A file picked in the chooser counts.
    browser::SetFileChooser([&](bool) { return std::vector<std::string>{ProgramPath(photo.string()).Str()}; });
    const int fileTop = TopOf(pane, "file");
    ASSERT_TRUE(presenter->SimulateClick(frame, 40, 10 + fileTop + 15, 1));
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "String(document.getElementById('file').files.length)") == "1"; }));
    EXPECT_TRUE(PumpUntil([&] { return engine->HasFormInput(); }, 5000)) << "a picked file counts";
    browser::SetFileChooser(nullptr);

    // Another page holds nothing of it.
    ASSERT_TRUE(load(other));
    settle();
    EXPECT_FALSE(engine->HasFormInput()) << "another page";

    DestroyWindow(frame);
    presenter->WindowDestroyed(frame);
}
