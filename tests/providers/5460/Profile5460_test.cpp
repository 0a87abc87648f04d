/*
 * Tests the account's profile reading and updating against the simulated 5460 site, checking the
 * profile page written under the account directory, the account log and the codes posted as
 * account events. The fixture seeds one user with a full profile; each test starts an operation,
 * then WaitForCode pumps the window until a code has been posted often enough and both the reading
 * and updating flags are down, and only then reads the page file back. Code 2 closes a reading and
 * 3 an update, while 4 goes with the status page, since removing its template leaves only 2. The
 * simulator's scenario is changed and inspected only inside sim.Edit.
 */
#include "tests/providers/5460/ProviderFixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/TextUtil.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Showcase.h"
#include "tests/sim/StrayBytes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace tavrin::test {
namespace {

// The page a reading requests; its requests carry the password as the passwd field, and faulting
// it makes the reading fail with a network error.
const char kUpdate[] = "/gy5460/jsp/register/update.jsp";
// The page an update posts the form to.
const char kUpdateInfo[] = "/gy5460/jsp/register/updateInfo.jsp";

class ProfileTest : public Provider5460Test {
protected:
    ProfileTest()
    {
        SeedUser();
        // The keys are the site's form names; the page shows them under other variable names, for
        // example addPm becomes address_pm. Info holds a quote, a backslash and a CRLF so the
        // page's escaping is tested.
        sim.Edit([](sim::Scenario& s) {
            s.users[0].profile = {
                {"cName", "李四"},       {"NickName", "小李"},     {"sex", "男"},
                {"year", "1980"},        {"month", "2"},           {"day", "29"},
                {"question", "问"},      {"answer", "答"},         {"Address", "北京"},
                {"addPm", "保密"},       {"company", "公司"},      {"Tele", "010-1"},
                {"telePm", "保密"},      {"mobileCode", "139"},    {"Email", "li@example.com"},
                {"Icq", "12345"},        {"icqPm", "保密"},        {"homePage", "http://li.example/"},
                {"iconIndex", "7"},      {"Info", "我说\"你好\\n\"\r\n第二行"},
            };
        });
    }

    std::string Profile()
    {
        // Read in binary so CRLF and multibyte text come back byte for byte; a missing file gives
        // an empty string, since nothing is copied from the unopened buffer.
        std::ifstream in(ProfilePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The account's directory name joins the fixture user "li" and the site 5460.
    std::string ProfilePath() { return (dir.Path() / "accounts" / "li@5460" / "profile.htm").string(); }

    std::vector<int> AccountCodes()
    {
        std::vector<int> out;
        // Zero codes are dropped so the expected lists hold only real events.
        for (int code : window.Codes(WM_ACCOUNT_EVENT, false))
            if (code != 0)
                out.push_back(code);
        return out;
    }

    int CountCode(int code)
    {
        auto codes = AccountCodes();
        // Codes accumulate over the whole test, so callers compare against a count taken before
        // they start.
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    // Pumps until the account's event code has been posted count times and
    // the profile operations are over.
    void WaitForCode(int code, int count)
    {
        // A safety limit only: an operation that works ends long before.
        const std::time_t limit = std::time(nullptr) + 30;
        for (;;) {
            window.Pump();
            if (std::time(nullptr) > limit) {
                ADD_FAILURE() << "event " << code << " not posted " << count << " times";
                return;
            }
            // Both flags are checked too: a reading started by an update posts its own code 2
            // later, and the page is rewritten until it ends.
            if (CountCode(code) >= count && !account.IsReadingProfile() && !account.IsUpdatingProfile()) {
                // An operation posts its events before it drops its flag:
                // those posted after the last pump are counted too.
                window.Pump();
                return;
            }
            std::this_thread::yield();
        }
    }
};

TEST_F(ProfileTest, ReadFillsTheProfilePage)
{
    account.StartReadProfile(0);
    // One code 2 means the single reading has ended.
    WaitForCode(2, 1);

    const std::string page = Profile();
    struct Value {
        const char* variable;
        const char* value;
    } values[] = {
        {"c_name", "李四"},
        {"nick_name", "小李"},
        {"sex", "男"},
        {"passwd", "pw"},
        {"birth_year", "1980"},
        {"birth_month", "2"},
        {"birth_day", "29"},
        {"question", "问"},
        {"answer", "答"},
        {"address", "北京"},
        {"address_pm", "checked"},
        {"company", "公司"},
        {"company_pm", ""},
        {"tele", "010-1"},
        {"tele_pm", "checked"},
        {"mobile", "139"},
        {"mobile_pm", ""},
        {"email", "li@example.com"},
        {"email_pm", ""},
        {"icq", "12345"},
        {"icq_pm", "checked"},
        {"home_page", "http://li.example/"},
        {"home_page_pm", ""},
        {"icon_index", "7"},
        // Quote and backslash escaped; the line break stays one in the text.
        {"info", "我说\\\"你好\\\\n\\\"\\r\\n第二行"},
    };
    // Each value must appear as a whole line, var name = "value";. A privacy field of 保密 becomes
    // "checked" and an absent one becomes "", so tele_pm is checked and mobile_pm is empty. passwd
    // comes from the account's own password.
    for (const Value& v : values)
        EXPECT_NE(page.find(std::string("var ") + v.variable + " = \"" + v.value + "\";"), std::string::npos)
            << v.variable;
    // Only the start of the reading time is checked, since its value changes with the clock.
    EXPECT_NE(page.find("var read_time = \"20"), std::string::npos);

    EXPECT_EQ(AccountLog().front(), "[个人档案]开始读取...");
    EXPECT_EQ(AccountLog().back(), "[个人档案]读取结束.");
    // The status page's 4 comes before the reading's 2.
    EXPECT_EQ(AccountCodes(), (std::vector<int>{4, 2}));
}

// The value of one of the page's script variables, as written there.
std::string Variable(const std::string& page, const std::string& name)
{
    // Returns "(none)" when the variable is absent. When no closing quote follows, substr takes
    // the rest of the page because the length wraps to a huge value.
    const std::string start = "var " + name + " = \"";
    size_t at = page.find(start);
    if (at == std::string::npos)
        return "(none)";
    at += start.size();
    return page.substr(at, page.find("\";", at) - at);
}

// The demo's user as the showcase serves him: his profile reads whole, and
// a field changed in the form is what the next reading shows.
TEST_F(ProfileTest, TheDemoUsersProfileReadsWholeAndShowsAnUpdateOnTheNextRead)
{
    sim::SeedShowcase(sim);
    // The demo user is copied out under Edit so later scenario changes do not touch it.
    const sim::User demo = sim.Edit([](sim::Scenario& s) { return *s.FindUser(sim::kShowcaseUser5460); });
    account.SetUserNameAndPassword(demo.name.c_str(), demo.password.c_str());
    account.StartReadProfile(0);
    WaitForCode(2, 1);
    ASSERT_EQ(AccountLog().back(), "[个人档案]读取结束.");
    std::string page = Profile();
    EXPECT_EQ(Variable(page, "c_name"), demo.realName);
    EXPECT_EQ(Variable(page, "sex"), "男");
    for (const char* name : {"nick_name", "birth_year", "birth_month", "birth_day", "address", "company", "info"}) {
        const std::string value = Variable(page, name);
        EXPECT_TRUE(value != "" && value != "(none)") << name;
    }
    const std::string nickName = Variable(page, "nick_name");

    // The form as the page sends it, the company changed.
    std::map<std::string, std::string> fields = demo.profile;
    fields["passwd1"] = demo.password;
    fields["company"] = "广州某设计院";
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" + UrlEncode(value.c_str()).Str();
    // The form goes in as raw bytes, with no terminator.
    CByteArray form;
    form.SetSize(static_cast<INT_PTR>(body.size()));
    memcpy(form.GetData(), body.data(), body.size());
    account.StartUpdateProfile(form, 0);
    // First the update's code 3, then the second code 2, from the reading the update starts.
    WaitForCode(3, 1);
    WaitForCode(2, 2);
    auto log = AccountLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "[个人档案]更新完成."), log.end());
    EXPECT_EQ(log.back(), "[个人档案]读取结束.");
    page = Profile();
    EXPECT_EQ(Variable(page, "company"), "广州某设计院");
    EXPECT_EQ(Variable(page, "c_name"), demo.realName);
    // Fields the form left alone must read back unchanged.
    EXPECT_EQ(Variable(page, "nick_name"), nickName);
}

TEST_F(ProfileTest, ReadEdgeCases)
{
    struct Case {
        const char* name;
        std::string rawPage;
        const char* expect;  // a line of the page, or nullptr for the failure page
    } cases[] = {
        {"no sex field", "<input type=\"text\" name=\"cName\" maxlength=\"20\" size=\"10\" value=\"王\">",
         "var sex = \"女\";"},
        {"NUL bytes before the form",
         std::string("<html>\0\0\0<body>", 15) +
             "<input type=\"text\" name=\"cName\" maxlength=\"20\" size=\"10\" value=\"王\">",
         "var c_name = \"王\";"},
        {"no real name", "<input type=\"text\" name=\"cName\" maxlength=\"20\" size=\"10\" value=\"\">", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Edit([&](sim::Scenario& s) { s.users[0].rawProfilePage = c.rawPage; });
        // Codes from earlier cases are counted first, so each case waits for one more.
        const int reads = CountCode(2);
        account.StartReadProfile(0);
        WaitForCode(2, reads + 1);
        const std::string page = Profile();
        if (c.expect) {
            EXPECT_NE(page.find(c.expect), std::string::npos);
            EXPECT_EQ(AccountLog().back(), "[个人档案]读取结束.");
        } else {
            EXPECT_NE(page.find("个人档案读取失败."), std::string::npos);
            EXPECT_EQ(AccountLog().back(), "[个人档案]未知错误, 读取失败.");
        }
    }
}

TEST_F(ProfileTest, PasswordIsEncoded)
{
    // The password holds &, = , space and +; if they were not encoded, the site would read a
    // different passwd field than the one set here.
    account.SetUserNameAndPassword("li", "p&w=1 +");
    sim.Edit([](sim::Scenario& s) { s.users[0].password = "p&w=1 +"; });
    account.StartReadProfile(0);
    WaitForCode(2, 1);
    auto requests = sim.Requests(kUpdate);
    // Exactly one request, so the password was not retried in another form.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Field("passwd"), "p&w=1 +");
    EXPECT_EQ(AccountLog().back(), "[个人档案]读取结束.");
}

TEST_F(ProfileTest, ReadFailures)
{
    // The connection is dropped on the page the reading fetches.
    sim.SetFault("", kUpdate, sim::Fault::DropConnection());
    account.StartReadProfile(0);
    WaitForCode(2, 1);
    EXPECT_EQ(AccountLog().back(), "[个人档案]网络错误, 读取失败.");
    EXPECT_NE(Profile().find("个人档案读取失败."), std::string::npos);
    // The failure page posts no event of its own.
    EXPECT_EQ(AccountCodes(), (std::vector<int>{4, 2}));

    // Clearing the cookie forces a new sign-in, and the wrong password makes it fail.
    account.SetCookie("");
    account.SetUserNameAndPassword("li", "wrong");
    account.StartReadProfile(0);
    WaitForCode(2, 2);
    EXPECT_EQ(AccountLog().back(), "[个人档案]登录失败, 无法读取.");
}

// Without the status template no status page is written and no event 4
// posted; without the profile template the reading writes an empty page.
TEST_F(ProfileTest, MissingTemplates)
{
    // Both templates are removed before the reading starts.
    std::filesystem::remove(dir.Path() / "styles" / "common" / "profile_status.htm");
    std::filesystem::remove(dir.Path() / "styles" / "5460" / "default" / "profile.html");
    account.StartReadProfile(0);
    WaitForCode(2, 1);
    EXPECT_EQ(AccountCodes(), (std::vector<int>{2}));
    EXPECT_EQ(AccountLog().back(), "[个人档案]读取结束.");
    EXPECT_TRUE(std::filesystem::exists(ProfilePath()));
    EXPECT_EQ(Profile(), "");
}

TEST_F(ProfileTest, UpdateSendsTheFormAndReadsAgain)
{
    // The bytes go to the site as given. The test checks the post body matches them exactly and
    // that the site then stores the NickName value as 新.
    const std::string body = "cName=%C0%EE%CB%C4&NickName=%D0%C2&sex=%C4%D0&addPm=%B1%A3%C3%DC&Info=a%26b";
    CByteArray form;
    form.SetSize(static_cast<INT_PTR>(body.size()));
    memcpy(form.GetData(), body.data(), body.size());
    account.StartUpdateProfile(form, 0);
    WaitForCode(2, 1);

    auto posts = sim.Requests(kUpdateInfo);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, body);
    EXPECT_EQ(sim.Edit([](sim::Scenario& s) { return s.users[0].profile["NickName"]; }), "新");
    auto log = AccountLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "[个人档案]更新完成."), log.end());
    EXPECT_EQ(log.back(), "[个人档案]读取结束.");
    EXPECT_NE(Profile().find("var nick_name = \"新\";"), std::string::npos);
    // Exactly one update event, even though a reading followed.
    EXPECT_EQ(CountCode(3), 1);
}

// Only the site's text is done. Every other answer fails the update, starts
// no read, and gives the form back with what the user typed; a session the
// site forgot is signed in again and the form sent once more.
TEST_F(ProfileTest, AnUpdateIsDoneOnlyOnTheSitesTextAndAFailureGivesTheTypedFormBack)
{
    // Faulted in the no-sign-in case so the new sign-in fails.
    const char kLogin[] = "/gy5460/jsp/login/login.jsp";
    // A quote, a line break and a closing tag in the text the user typed.
    const std::string info = UrlEncode("我说\"好\"\r\n</script><script>x()</script>").Str();
    // The name is a parameter so the refusal case can send an empty cName, which the site refuses.
    auto body = [&](const std::string& name) {
        return "cName=" + name + "&NickName=" + UrlEncode("新").Str() + "&sex=" + UrlEncode("女").Str() +
               "&passwd1=pw&year=1981&addPm=" + UrlEncode("保密").Str() + "&Tele=010-2&Info=" + info +
               "&iconIndex=4";
    };
    enum class Site { Takes, Refuses, Empty, Error, SessionLost, SessionLostNoSignIn };
    struct Case {
        const char* name;
        Site site;
        const char* line; // nullptr: done
    } cases[] = {
        {"the site's text", Site::Takes, nullptr},
        {"a refusal", Site::Refuses, "[个人档案]未知错误, 更新失败."},
        {"an empty answer", Site::Empty, "[个人档案]未知错误, 更新失败."},
        {"status 500", Site::Error, "[个人档案]未知错误, 更新失败."},
        {"a forgotten session signed in again", Site::SessionLost, nullptr},
        {"a forgotten session, no new sign-in", Site::SessionLostNoSignIn, "[个人档案]更新失败."},
    };
    // Counts update events across both signed-out answers, since code 3 keeps adding up: six cases
    // each give twelve in the end.
    int updates = 0;
    // The site tells a forgotten session either by a page or by a redirect; both must be
    // recognised.
    for (auto answer : {sim::Simulator::SignedOut::Page, sim::Simulator::SignedOut::Redirect}) {
        sim.SetSignedOutAnswer("5460", answer);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (answer == sim::Simulator::SignedOut::Page ? ", page" : ", redirect"));
            // Every case starts from the old nickname so a kept change shows.
            sim.Edit([](sim::Scenario& s) { s.users[0].profile["NickName"] = "小李"; });
            // Signed in, the cookie fresh.
            const int reads = CountCode(2);
            // The reading signs in, so only the update meets the faults set next.
            account.StartReadProfile(0);
            WaitForCode(2, reads + 1);
            switch (c.site) {
            case Site::Empty: sim.SetFault("", kUpdateInfo, sim::Fault::Empty()); break;
            case Site::Error: sim.SetFault("", kUpdateInfo, sim::Fault::WithStatus(500)); break;
            // The fallthrough also expires the sessions, so the update needs a sign-in that then
            // fails.
            case Site::SessionLostNoSignIn: sim.SetFault("", kLogin, sim::Fault::WithStatus(500)); [[fallthrough]];
            case Site::SessionLost: sim.ExpireSessions(); break;
            default: break;
            }
            // The request log and the positions of the log and events mark where this case begins.
            sim.ClearLog();
            const size_t from = AccountLog().size();
            const size_t events = AccountCodes().size();
            const std::string bytes = body(c.site == Site::Refuses ? "" : UrlEncode("李四").Str());
            CByteArray form;
            form.SetSize(static_cast<INT_PTR>(bytes.size()));
            memcpy(form.GetData(), bytes.data(), bytes.size());
            account.StartUpdateProfile(form, 0);
            // A failed update starts no reading, so only a success waits for the next code 2.
            WaitForCode(3, ++updates);
            if (!c.line)
                WaitForCode(2, reads + 2);
            // Faults are cleared before checking, so they cannot reach the next case.
            sim.ClearFaults();
            auto log = AccountLog();
            log.erase(log.begin(), log.begin() + static_cast<long>(from));
            const std::string kept = sim.Edit([](sim::Scenario& s) { return s.users[0].profile["NickName"]; });
            std::vector<int> codes = AccountCodes();
            codes.erase(codes.begin(), codes.begin() + static_cast<long>(events));
            const std::string page = Profile();
            // At least one post; a forgotten session sends the form a second time.
            EXPECT_GE(sim.Count(kUpdateInfo), 1u);
            if (!c.line) {
                EXPECT_NE(std::find(log.begin(), log.end(), "[个人档案]更新完成."), log.end());
                EXPECT_EQ(log.back(), "[个人档案]读取结束.");
                EXPECT_EQ(kept, "新");
                EXPECT_NE(page.find("var nick_name = \"新\";"), std::string::npos);
                continue;
            }
            EXPECT_EQ(log.back(), c.line);
            EXPECT_EQ(std::find(log.begin(), log.end(), "[个人档案]更新完成."), log.end());
            EXPECT_EQ(kept, "小李") << "the site kept the old profile";
            // A refused new sign-in is shown (5).
            const std::vector<int> expected =
                c.site == Site::SessionLostNoSignIn ? std::vector<int>{4, 5, 4, 3} : std::vector<int>{4, 4, 3};
            EXPECT_EQ(codes, expected) << "no read started";
            // Counted since ClearLog, so any reading after the failed update would show here.
            EXPECT_EQ(sim.Count(kUpdate), 0u);
            // The failure told, and the form with what was typed.
            EXPECT_NE(page.find("个人档案更新失败."), std::string::npos) << page;
            // The log line without its prefix must also be on the page.
            EXPECT_NE(page.find(std::string(c.line).substr(std::strlen("[个人档案]"))), std::string::npos);
            // The typed values come back as they were posted; the info text escapes < and > as
            // \x3C and \x3E so no closing script tag survives.
            for (const char* line : {"var nick_name = \"新\";", "var sex = \"女\";", "var passwd = \"pw\";",
                                     "var birth_year = \"1981\";", "var address_pm = \"checked\";",
                                     "var company_pm = \"\";", "var tele = \"010-2\";", "var icon_index = \"4\";",
                                     "var info = \"我说\\\"好\\\"\\r\\n\\x3C/script\\x3E\\x3Cscript\\x3Ex()\\x3C/script\\x3E\";"})
                EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
            EXPECT_EQ(page.find("</script><script>x()"), std::string::npos);
            // The refusal case sent an empty cName, and the page shows it empty.
            EXPECT_NE(page.find(c.site == Site::Refuses ? "var c_name = \"\";" : "var c_name = \"李四\";"),
                      std::string::npos);
        }
    }
}

// The site's success text is found by its bytes: a broken double-byte
// character before it does not take an update that went through for failed.
TEST_F(ProfileTest, TheSuccessTextAfterABrokenCharacterStillCounts)
{
    // One form, reused for every run.
    const std::string body = "cName=%C0%EE%CB%C4&NickName=x";
    CByteArray form;
    form.SetSize(static_cast<INT_PTR>(body.size()));
    memcpy(form.GetData(), body.data(), body.size());
    int runs = 0;
    // Each StrayByte places a broken character at another spot around the success text; seen must
    // reach 1, showing the text really was served.
    for (const sim::StrayByte& where : sim::StrayBytes()) {
        const int reads = CountCode(2);
        SCOPED_TRACE(where.name);
        auto seen = std::make_shared<std::atomic<int>>(0);
        sim.SetFault("", kUpdateInfo, sim::AroundTexts({"<b>恭喜您!您的个人资料修改成功了！</b>"}, where, seen));
        const size_t from = AccountLog().size();
        account.StartUpdateProfile(form, 0);
        WaitForCode(3, ++runs);
        sim.ClearFaults();
        EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
        auto log = AccountLog();
        log.erase(log.begin(), log.begin() + static_cast<long>(from));
        EXPECT_NE(std::find(log.begin(), log.end(), "[个人档案]更新完成."), log.end());
        EXPECT_EQ(log.back(), "[个人档案]读取结束.") << "read again as after an update";
        // Exactly one reading per run, as after any update that went through.
        EXPECT_EQ(CountCode(2), reads + 1);
    }
}

} // namespace
} // namespace tavrin::test
