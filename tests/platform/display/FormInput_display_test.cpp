// The desktop browser engine tells when the user has given a page's forms
// input: typing, a paste and picking a file count; a script's changes, a form
// sent to the program and a new page clear or leave it clear. Paste and undo
// act only on the focused text field of a pane that has our focus; copy and
// cut only on a selection, leaving what another program copied otherwise.
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/browser/BrowserWindow.h"
#include "platform/display/GtkPresenter.h"
#include "platform/display/WebKitEngine.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Focus.h"
#include "platform/win/Window.h"
#include "tests/support/ClipboardText.h"
#include "tests/support/DisplayPump.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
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

// A line of text, a text field and blank space below them.
const char* const kCopyPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>"
    "<body style=\"margin:0\">"
    "<p id=words style=\"margin:0;height:24px\">班级相册</p>"
    "<input id=box value=\"ab\" style=\"display:block;width:200px;height:24px\">"
    "</body></html>";

// A frame at (40, 40) with a browser pane at (10, 10) of its client area,
// 260 by 150.
class WebKitFormInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        presenter = display::StartGtkPresenter();
        ASSERT_TRUE(presenter);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "TavrinFormInputFrame";
        RegisterClassA(&wc);
        frame = CreateWindowExA(0, "TavrinFormInputFrame", "表单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(frame);
        pane = CreateWindowExA(0, browser::BrowserWindowClass(), "", WS_CHILD | WS_VISIBLE, 10, 10, 260, 150, frame,
                               nullptr, nullptr, nullptr);
        ASSERT_TRUE(pane);
        engine = browser::GetBrowserEngine(pane);
        ASSERT_TRUE(engine);
    }

    void TearDown() override
    {
        if (frame) {
            DestroyWindow(frame);
            presenter->WindowDestroyed(frame);
        }
    }

    bool Load(const std::string& path)
    {
        return engine->Navigate(path) && PumpUntil([&] {
                   return !browser::IsWebKitLoading(pane) && RunPageScript(pane, "document.readyState") == "complete";
               });
    }

    // Time for a message the page might send, or a copy it might make, to
    // arrive.
    static void Settle() { PumpUntil([] { return false; }, 500); }

    display::GtkPresenter* presenter = nullptr;
    HWND frame = nullptr;
    HWND pane = nullptr;
    browser::Engine* engine = nullptr;
};

} // namespace

TEST_F(WebKitFormInput, TheUsersTypingAndPicksCountAScriptsChangesDoNot)
{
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
    ASSERT_TRUE(Load(page));
    Settle();
    EXPECT_FALSE(engine->HasFormInput()) << "a new page";

    // A script fills the box and says so: not the user's input.
    RunPageScript(pane, "var t = document.getElementById('title'); t.value = 'x';"
                 " t.dispatchEvent(new Event('input', {bubbles: true})); 1");
    Settle();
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
    Settle();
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
    Settle();
    EXPECT_EQ(title(), typed) << "no paste while the pane is without our focus";
    SetFocus(pane);
    EXPECT_TRUE(engine->Exec(browser::Command::Paste));
    EXPECT_TRUE(PumpUntil([&] { return title() == typed + "pz"; })) << "pasted into the box: " << title();
    EXPECT_TRUE(PumpUntil([&] { return engine->HasFormInput(); }, 5000)) << "a paste counts";
    RunPageScript(pane, "document.getElementById('file').focus(); 1");
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.activeElement.id") == "file"; }));
    EXPECT_TRUE(engine->Exec(browser::Command::Undo));
    Settle();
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
    ASSERT_TRUE(Load(other));
    Settle();
    EXPECT_FALSE(engine->HasFormInput()) << "another page";
}

// Ctrl+C reaches the page as a copy command. With nothing selected it must
// leave the text another program copied on the clipboard, and that program
// its owner; a real selection, on the page or in a field, replaces it.
TEST_F(WebKitFormInput, ACopyOrCutWithNothingSelectedKeepsWhatAnotherProgramCopied)
{
    test::TempDir dir;
    ASSERT_TRUE(Load(ProgramPath(dir.Write("copy.htm", kCopyPage).string()).Str()));
    auto box = [&] { return RunPageScript(pane, "document.getElementById('box').value"); };
    const char* const theirText = "别的程序复制的";
    std::unique_ptr<test::ClipboardOwner> theirs;
    auto anotherProgramCopies = [&] {
        theirs.reset();
        theirs = std::make_unique<test::ClipboardOwner>(GbkToUtf8(theirText));
        return theirs->Owns();
    };

    // A click on blank page space, then Ctrl+C.
    ASSERT_TRUE(anotherProgramCopies());
    ASSERT_TRUE(presenter->SimulateClick(frame, 200, 10 + 120, 1));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == pane; }));
    EXPECT_TRUE(engine->Exec(browser::Command::Copy));
    Settle();
    EXPECT_FALSE(theirs->Lost()) << "a copy with nothing selected";
    EXPECT_EQ(test::ClipboardText(), theirText);

    // Text of the page selected: the copy takes it.
    RunPageScript(pane, "var r = document.createRange(); r.selectNodeContents(document.getElementById('words'));"
                        " getSelection().removeAllRanges(); getSelection().addRange(r); 1");
    EXPECT_TRUE(engine->Exec(browser::Command::Copy));
    EXPECT_TRUE(PumpUntil([&] { return theirs->Lost(); })) << "the page's selection copied";
    EXPECT_TRUE(PumpUntil([&] { return test::ClipboardText() == "班级相册"; })) << test::ClipboardText();

    // A caret in the field, nothing selected: neither copy nor cut acts.
    ASSERT_TRUE(anotherProgramCopies());
    const int boxTop = TopOf(pane, "box");
    ASSERT_TRUE(presenter->SimulateClick(frame, 60, 10 + boxTop + 12, 1));
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.activeElement.id") == "box"; }));
    ASSERT_EQ(RunPageScript(pane, "var b = document.getElementById('box'); String(b.selectionEnd - b.selectionStart)"),
              "0");
    EXPECT_TRUE(engine->Exec(browser::Command::Copy));
    EXPECT_TRUE(engine->Exec(browser::Command::Cut));
    Settle();
    EXPECT_FALSE(theirs->Lost()) << "a copy and a cut with a caret";
    EXPECT_EQ(test::ClipboardText(), theirText);
    EXPECT_EQ(box(), "ab");

    // The field's text selected: the copy takes it, and so does the cut.
    EXPECT_TRUE(engine->Exec(browser::Command::SelectAll));
    EXPECT_TRUE(engine->Exec(browser::Command::Copy));
    EXPECT_TRUE(PumpUntil([&] { return theirs->Lost(); })) << "the field's selection copied";
    EXPECT_TRUE(PumpUntil([&] { return test::ClipboardText() == "ab"; })) << test::ClipboardText();
    EXPECT_EQ(box(), "ab");
    ASSERT_TRUE(anotherProgramCopies());
    EXPECT_TRUE(engine->Exec(browser::Command::Cut));
    EXPECT_TRUE(PumpUntil([&] { return theirs->Lost(); })) << "the field's selection cut";
    EXPECT_TRUE(PumpUntil([&] { return test::ClipboardText() == "ab"; })) << test::ClipboardText();
    EXPECT_TRUE(PumpUntil([&] { return box().empty(); })) << box();
}
