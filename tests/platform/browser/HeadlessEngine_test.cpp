/*
 * Drives HeadlessEngine as the program would, against a GBK page written into a temporary
 * directory, and checks what reaches the BeforeNavigate handler. The fixture loads the page and
 * then clears the events, so each test starts on that page with no recorded events. The handler
 * records every event and cancels tavrin: URLs while cancelActions is set. The tests cover
 * following links, typing into and submitting forms, commands, and which URLs are reported in GBK,
 * loaded, or kept from the program.
 */
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/browser/HeadlessEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace tavrin::browser;

namespace {

std::string U(const char* gbk) { return tavrin::GbkToUtf8(gbk); }

// The size check comes first, so compare never starts before the beginning of s.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives a distinct handle for each n without creating a window. The tests only pass it to the
// constructor and to FromHost.
HWND FakeHost(intptr_t n) { return reinterpret_cast<HWND>(0x7000 + n); }

// A GBK page with the kinds of links and forms the program generates.
const char* const kPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>"
    "<a href=\"tavrin:点击查看[张三]的通讯录\">张三</a>"
    "<a href=\"tavrin:下一页\">下一页</a>"
    "<a href=\"other.htm\">other</a>"
    "<a href=\"http://example.com/tavrin:投票\">remote</a>"
    "<form action=\"tavrin:投票\" method=\"post\">"
    "<input type=radio name=vote value=1><input type=radio name=vote value=2 checked>"
    "<input type=hidden name=id value=\"42\"><input type=text name=memo value=\"\">"
    "<input type=submit name=ok value=\"投票\"></form>"
    "<form action=\"tavrin:上传照片\" method=\"post\" enctype=\"multipart/form-data\">"
    "<input type=file name=photo><input type=text name=title><input type=submit value=\"上传\"></form>"
    "<form action=\"tavrin:搜索\"><input name=q></form>"
    "</body></html>";

struct HeadlessEngineTest : ::testing::Test {
    tavrin::test::TempDir dir;
    std::string pagePath; // program path (GBK)
    // The engine is made under FakeHost(1), the handle CommandsNeedAPage looks up.
    HeadlessEngine engine{FakeHost(1)};
    std::vector<BeforeNavigate> events;
    bool cancelActions = true;

    void SetUp() override
    {
        // The directory name is passed as UTF-8. It then appears in GBK in both the program path
        // and the reported location.
        auto file = dir.Write(U("班级/message.htm"), kPage);
        dir.Write(U("班级/other.htm"), "<html><a href=\"tavrin:缩略图\">t</a></html>");
        // The engine is navigated with the program-side path, not the file URL.
        pagePath = tavrin::ProgramPath(file.string()).Str();
        // The event is copied into events before cancel is set, so each recorded event keeps
        // cancel as it arrived.
        engine.SetBeforeNavigate([this](BeforeNavigate& e) {
            events.push_back(e);
            // rfind from position 0 matches only when tavrin: is a prefix.
            if (cancelActions && e.url.rfind("tavrin:", 0) == 0)
                e.cancel = true;
        });
        ASSERT_TRUE(engine.Navigate(pagePath));
        // The load itself raised an event; clearing it leaves each test only its own.
        events.clear();
    }
};

} // namespace

TEST_F(HeadlessEngineTest, ProgramNavigationRaisesTheEventAndLoads)
{
    // One history entry after the load, and three forms on the page.
    EXPECT_EQ(engine.GetHistory().size(), 1u);
    std::string location = engine.GetLocationURL();
    EXPECT_EQ(location.substr(0, 8), "file:///");
    EXPECT_TRUE(EndsWith(location, "/班级/message.htm")) << location;
    EXPECT_EQ(engine.GetFormCount(), 3u);

    // A cancelled program navigation leaves the page.
    engine.SetBeforeNavigate([](BeforeNavigate& e) { e.cancel = true; });
    // Navigate still returns true when the handler cancels, and the location stays the same. Only
    // the empty target below fails.
    EXPECT_TRUE(engine.Navigate("\\nowhere\\x.htm"));
    EXPECT_EQ(engine.GetLocationURL(), location);
    EXPECT_FALSE(engine.Navigate(""));
}

TEST_F(HeadlessEngineTest, ActionLinksArriveAsGbkAndCancellingKeepsThePage)
{
    const std::string location = engine.GetLocationURL();
    // FollowLink picks a link by its text and FollowLinkAt by its index. Both report the URL in
    // GBK, with no post data and no headers.
    ASSERT_TRUE(engine.FollowLink("张三"));
    ASSERT_TRUE(engine.FollowLinkAt(1));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].url, "tavrin:点击查看[张三]的通讯录");
    EXPECT_TRUE(events[0].postData.empty());
    EXPECT_TRUE(events[0].headers.empty());
    EXPECT_EQ(events[1].url, "tavrin:下一页");
    // Cancelled actions leave both the location and the history as they were.
    EXPECT_EQ(engine.GetLocationURL(), location);
    EXPECT_EQ(engine.GetHistory().size(), 1u);

    // Not cancelled, our scheme still loads nothing.
    cancelActions = false;
    // The handler now lets the tavrin: URL through, yet the location does not change.
    ASSERT_TRUE(engine.FollowLinkAt(1));
    EXPECT_EQ(engine.GetLocationURL(), location);
    EXPECT_FALSE(engine.FollowLink("no such link"));
}

TEST_F(HeadlessEngineTest, OrdinaryLinksAreFollowed)
{
    // A plain file link is followed, and the page changes.
    ASSERT_TRUE(engine.FollowLink("other"));
    ASSERT_EQ(events.size(), 1u);
    // The reported URL ends in a GBK literal, so file URLs also reach the program in GBK.
    EXPECT_TRUE(EndsWith(events[0].url, "/班级/other.htm")) << events[0].url;
    EXPECT_EQ(engine.GetLocationURL(), events[0].url);
    ASSERT_EQ(engine.GetLinks().size(), 1u);
    // GetLinks lists the new page's links as pairs whose first item is the href, in GBK.
    EXPECT_EQ(engine.GetLinks()[0].first, "tavrin:缩略图");
}

TEST_F(HeadlessEngineTest, PagesNotOursNeverReachTheProgram)
{
    // A link of our page to a remote page is asked about and followed.
    cancelActions = false;
    // A link from a local page to a remote page still raises the event, and it loads.
    ASSERT_TRUE(engine.FollowLink("remote"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].url, "http://example.com/tavrin:投票");
    EXPECT_EQ(engine.GetLocationURL(), "http://example.com/tavrin:投票");

    // A page that is not ours: its action is dropped, its links followed
    // without reaching the handler.
    events.clear();
    // LoadContent sets a page under a remote URL. From there the tavrin: link neither loads nor
    // raises an event, and the relative link resolves against the remote URL.
    engine.LoadContent("http://example.com/p.htm", "<a href=\"tavrin:投票\">v</a><a href=\"q.htm\">q</a>");
    ASSERT_TRUE(engine.FollowLinkAt(0));
    EXPECT_EQ(engine.GetLocationURL(), "http://example.com/p.htm");
    ASSERT_TRUE(engine.FollowLinkAt(1));
    EXPECT_EQ(engine.GetLocationURL(), "http://example.com/q.htm");
    EXPECT_TRUE(events.empty());
}

// The fields are posted in document order: the checked radio, the hidden field, the text field,
// then the submit button's name and value. Values passed in override what the page holds.
TEST_F(HeadlessEngineTest, UrlencodedPostCarriesTheFormBytes)
{
    ASSERT_TRUE(engine.SubmitForm(0, {{"memo", "好 的"}}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].url, "tavrin:投票");
    // The header string ends in CRLF.
    EXPECT_EQ(events[0].headers, "Content-Type: application/x-www-form-urlencoded\r\n");
    // Values in the page's charset (GBK), the submit button included.
    EXPECT_EQ(events[0].postData, "vote=2&id=42&memo=%BA%C3+%B5%C4&ok=%CD%B6%C6%B1");

    events.clear();
    // Naming ok makes it the button that is sent. vote=1 overrides the checked radio, and memo
    // goes back to the page's empty value.
    ASSERT_TRUE(engine.SubmitForm(0, {{"vote", "1"}}, "ok"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].postData, "vote=1&id=42&memo=&ok=%CD%B6%C6%B1");
    // A button name not in the form fails, and so does a form index past the three forms.
    EXPECT_FALSE(engine.SubmitForm(0, {}, "missing"));
    EXPECT_FALSE(engine.SubmitForm(7));
}

TEST_F(HeadlessEngineTest, MultipartPostNamesThePickedFileByItsFullPath)
{
    auto photo = dir.Write(U("相册/照片.jpg"), std::string("\xFF\xD8\xFF\x00\x10", 5));
    const std::string picked = tavrin::ProgramPath(photo.string()).Str();
    // The file field takes a program path. The engine reads that file's bytes and names the part
    // by the full path.
    ASSERT_TRUE(engine.SubmitForm(1, {{"photo", picked}, {"title", "毕业"}}));
    ASSERT_EQ(events.size(), 1u);
    const BeforeNavigate& e = events[0];
    EXPECT_EQ(e.url, "tavrin:上传照片");
    const std::string prefix = "Content-Type: multipart/form-data; boundary=";
    ASSERT_EQ(e.headers.substr(0, prefix.size()), prefix);
    // The headers string ends in CRLF, hence the 2 bytes left off the boundary.
    const std::string boundary = e.headers.substr(prefix.size(), e.headers.size() - prefix.size() - 2);
    const std::string expected = "--" + boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"photo\"; filename=\"" + picked + "\"\r\n" +
                                 "Content-Type: image/jpeg\r\n\r\n" + std::string("\xFF\xD8\xFF\x00\x10", 5) + "\r\n" +
                                 "--" + boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"title\"\r\n\r\n毕业\r\n" +
                                 "--" + boundary + "--\r\n";
    EXPECT_EQ(e.postData, expected);
}

TEST_F(HeadlessEngineTest, GetFormPutsTheFieldsInTheUrl)
{
    // The third form has no method, so it is sent by GET: the fields go after ? in the page's GBK
    // bytes, and there is no body.
    ASSERT_TRUE(engine.SubmitForm(2, {{"q", "同学"}}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].url, "tavrin:搜索?q=\xCD\xAC\xD1\xA7");
    EXPECT_TRUE(events[0].postData.empty());
}

TEST_F(HeadlessEngineTest, CommandsNeedAPage)
{
    HeadlessEngine blank(FakeHost(2));
    // The blank engine has no page, so Copy is refused.
    EXPECT_FALSE(blank.Exec(Command::Copy));
    // With nothing selected a copy is taken and does nothing.
    EXPECT_TRUE(engine.Exec(Command::Copy));
    // The copy with nothing selected did nothing, and GetCommands holds nothing after it.
    EXPECT_TRUE(engine.GetCommands().empty());
    EXPECT_FALSE(engine.SelectOnPage("投票")) << "a button's text is not the page's";
    // SelectOnPage finds only text in the page's content, so it finds link text but not a button's
    // value.
    ASSERT_TRUE(engine.SelectOnPage("张三"));
    EXPECT_TRUE(engine.Exec(Command::Copy));
    EXPECT_TRUE(engine.Exec(Command::SelectAll));
    // Once something is selected, Copy and SelectAll are both listed, in the order they were run.
    EXPECT_EQ(engine.GetCommands(), (std::vector<Command>{Command::Copy, Command::SelectAll}));
    // FromHost finds the engine made with a host handle, and gives null for any other handle.
    EXPECT_EQ(HeadlessEngine::FromHost(FakeHost(1)), &engine);
    EXPECT_EQ(HeadlessEngine::FromHost(FakeHost(3)), nullptr);
}

// HasFormInput is set by TypeIntoForm. It is cleared when a submit sends the form to the program,
// whether by POST or GET, and when the page is loaded again.
TEST_F(HeadlessEngineTest, WhatTheUserTypedStaysWithThePageUntilItIsLeft)
{
    EXPECT_FALSE(engine.HasFormInput());
    // An unknown form index fails and records no input.
    EXPECT_FALSE(engine.TypeIntoForm(7, {{"memo", "x"}}));
    EXPECT_FALSE(engine.HasFormInput());
    ASSERT_TRUE(engine.TypeIntoForm(0, {{"memo", "first"}, {"vote", "1"}}));
    // Typing into memo again replaces its value, while vote keeps the 1 from the first call.
    ASSERT_TRUE(engine.TypeIntoForm(0, {{"memo", "好"}}));
    EXPECT_TRUE(engine.HasFormInput());
    // A submit sends what was typed last, unless it gives the name itself.
    ASSERT_TRUE(engine.SubmitForm(0));
    ASSERT_TRUE(engine.SubmitForm(0, {{"vote", "2"}}));
    ASSERT_EQ(events.size(), 2u);
    // Both submits send the typed memo. The second one also names vote=2 itself, which wins over
    // the typed 1.
    EXPECT_EQ(events[0].postData, "vote=1&id=42&memo=%BA%C3&ok=%CD%B6%C6%B1");
    EXPECT_EQ(events[1].postData, "vote=2&id=42&memo=%BA%C3&ok=%CD%B6%C6%B1");
    // Sent to the program, the input is no longer the user's to lose; the
    // page keeps what it holds, and typing again counts again.
    EXPECT_FALSE(engine.HasFormInput());
    ASSERT_TRUE(engine.TypeIntoForm(2, {{"q", "x"}}));
    EXPECT_TRUE(engine.HasFormInput());
    ASSERT_TRUE(engine.SubmitForm(2));
    EXPECT_FALSE(engine.HasFormInput()) << "a GET form to the program";
    ASSERT_TRUE(engine.TypeIntoForm(0, {{"memo", "again"}}));
    // A page loaded anew holds nothing.
    ASSERT_TRUE(engine.Navigate(pagePath));
    EXPECT_FALSE(engine.HasFormInput());
    events.clear();
    ASSERT_TRUE(engine.SubmitForm(0));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].postData, "vote=2&id=42&memo=&ok=%CD%B6%C6%B1");
}
