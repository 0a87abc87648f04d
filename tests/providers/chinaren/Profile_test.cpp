// The personal profile read into "profile.htm" and posted back.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/TextUtil.h"
#include "providers/chinaren/site.h"
#include "tests/sim/StrayBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <ctime>
#include <memory>
#include <filesystem>
#include <thread>

namespace tavrin::test {
namespace {

// Both the profile read and the update reach this page: the read asks for it with classuuid=301,
// and the update POSTs the form to it.
const char kRegister[] = "/class/class_register.jsp";

// Seeds a user in class 301 whose profile holds a double quote in mail, and a CRLF, quotes and a
// backslash in memo, so every test exercises the escaping of the generated page.
class ChinaRenProfile : public ChinaRenTest {
protected:
    ChinaRenProfile()
    {
        SeedUser();
        site.Edit([](sim::chinaren::Data& d) {
            // Without a class the read has nothing to ask the register page about, as the "no
            // class" case of ReadFailures shows.
            d.users[0].classIds = {"301"};
            d.AddClass("301").name = "一班";
            auto& p = d.users[0].profile;
            p["realname"] = "汤姆";
            p["isman"] = "1";
            p["mail"] = "t\"m@example.com";
            // The month the read test expects to see marked selected in the option list.
            p["b_mon"] = "5";
            p["ispublic"] = "1";
            p["edu"] = "本科";
            // The read test expects this CRLF joined into one line with a space, while a failed
            // update keeps a typed CRLF as an escaped \r\n.
            p["memo"] = "第一行\r\n他说\"好\" C:\\dir";
        });
    }

    // The tests check logs, events and the written page right after Read and Update return.
    void Read() { window.RunOnWorker([&] { account.ReadProfile(0); }); }
    void Update(const std::string& body)
    {
        CByteArray form;
        // The size is set before the copy so GetData points at enough room; an empty body copies
        // nothing.
        form.SetSize(static_cast<INT_PTR>(body.size()));
        std::copy(body.begin(), body.end(), reinterpret_cast<char*>(form.GetData()));
        // The lambda captures form by reference, so form must outlive the call.
        window.RunOnWorker([&] { account.UpdateProfile(&form, 0); });
    }
    // The read an update starts runs on the account's pool.
    void WaitForRead()
    {
        // A safety limit only: a read that works ends long before.
        const std::time_t limit = std::time(nullptr) + 30;
        // Pumping delivers the events the pool posts while the read runs; the loop ends when the
        // flag clears or the time limit passes.
        while (account.IsReadingProfile() && std::time(nullptr) < limit) {
            window.Pump();
            std::this_thread::yield();
        }
        // One more pump delivers events posted after the flag cleared.
        window.Pump();
    }
    std::string ProfilePage() { return TempDir::Read(dir.Path() / "accounts/Tom@cr/profile.htm"); }
    // The account events but the log lines.
    std::vector<int> Events()
    {
        std::vector<int> codes;
        for (int code : window.Codes(WM_ACCOUNT_EVENT, false))
            if (code != 0)
                codes.push_back(code);
        return codes;
    }
    std::string Tm()
    {
        auto requests = sim.Requests("/verifyimg");
        // The picture's query is "creg" followed by the stamp, so substr(4) leaves the stamp:
        // "creg123" gives "123". The result is empty when no picture was asked for.
        return requests.empty() ? std::string() : requests.back().query.substr(4);
    }
};

TEST_F(ChinaRenProfile, ReadFillsTheTemplateAndStoresThePicture)
{
    AddClass("301");
    Read();
    EXPECT_EQ(Events(), (std::vector<int>{4, 2}));
    EXPECT_EQ(AccountLog().back(), "[个人档案]读取结束.");
    const std::string page = ProfilePage();
    EXPECT_NE(page.find("var read_time = \"2005年06月01日 08:00:00\";"), std::string::npos) << page;
    EXPECT_NE(page.find("var class_id = \"301\";"), std::string::npos);
    EXPECT_NE(page.find("var realname = \"汤姆\";"), std::string::npos);
    // A stored isman of "1" shows as male.
    EXPECT_NE(page.find("var sex = \"男\";"), std::string::npos);
    EXPECT_NE(page.find("var mail = \"t\\\"m@example.com\";"), std::string::npos);
    // One line, the quote and the backslash escaped.
    EXPECT_NE(page.find("var memo = \"第一行 他说\\\"好\\\" C:\\\\dir\";"), std::string::npos) << page;
    EXPECT_NE(page.find("var ispublic = \"checked\";"), std::string::npos);
    // The options are written with \x3C and \x3E in place of angle brackets, and only month 5
    // carries "selected".
    EXPECT_NE(page.find("\\x3Coption value=\\\"5\\\" selected\\x3E5\\x3C/option\\x3E"), std::string::npos);
    // No carriage return is left after an option.
    EXPECT_EQ(page.find("\\x3C/option\\x3E\\r"), std::string::npos);
    const std::string tm = Tm();
    ASSERT_FALSE(tm.empty());
    EXPECT_NE(page.find("var tm = \"" + tm + "\";"), std::string::npos);
    // The stored picture is the one the site draws for "creg" plus the stamp written into the
    // page, so the two match.
    EXPECT_EQ(TempDir::Read(dir.Path() / "accounts/Tom@cr/reg.gif"),
              sim::chinaren::DrawCode(site.CodeFor("creg" + tm)));
    auto requests = sim.Requests(kRegister);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "classuuid=301");
}

// The checked radio of value 1 gives male, matched in any letter case. A checked value 0, or no
// radio at all, gives female.
TEST_F(ChinaRenProfile, SexFromTheRadioButtonInAnyCase)
{
    AddClass("301");
    struct Case {
        const char* radio;
        const char* sex;
    } cases[] = {
        {"<input name=isman type=radio value=1 checked>", "男"},
        {"<INPUT NAME=ISMAN TYPE=RADIO VALUE=1 CHECKED>", "男"},
        {"<input name=isman type=radio value=0 CHECKED>", "女"},
        {"", "女"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        // Each case replaces the register page, and keeps a tm field so only the sex varies.
        sim.Route(tavrin::chinaren::kClassHost, kRegister, [&](const sim::Request&, sim::Response& response) {
            response.Html(sim::chinaren::Page("个人档案", std::string(c.radio) + "<input type=hidden name=tm value='7'>"));
        });
        Read();
        EXPECT_NE(ProfilePage().find(std::string("var sex = \"") + c.sex + "\";"), std::string::npos);
    }
}

TEST_F(ChinaRenProfile, ReadFailures)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
    } cases[] = {
        {"no class", [] {}, "[个人档案]网络错误, 读取失败."},
        {"sign-in failure",
         [&] {
             // Clearing the cookie forces a new sign-in, which the wrong password then fails.
             account.SetCookie("");
             account.SetUserNameAndPassword("Tom", "wrong");
         },
         "[个人档案]登录失败, 无法读取."},
        {"no tm",
         [&] {
             sim.Route(tavrin::chinaren::kClassHost, kRegister, [](const sim::Request&, sim::Response& response) {
                 // A page without a tm field fails the read as an unknown error.
                 response.Html(sim::chinaren::Page("个人档案", "<form></form>"));
             });
         },
         "[个人档案]未知错误, 读取失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Classes persist across cases, so 301 is added once, after the "no class" case.
        if (std::string(c.name) != "no class" && account.GetClassCount() == 0)
            AddClass("301");
        c.arrange();
        // The simulator log is cleared each case, so the picture check after the loop sees only
        // the last case's requests, those of "no tm".
        sim.ClearLog();
        Read();
        EXPECT_EQ(AccountLog().back(), c.line);
        // A failed read still writes a page that tells the failure.
        EXPECT_NE(ProfilePage().find("个人档案读取失败."), std::string::npos);
        // Restores the right password so later cases sign in.
        account.SetUserNameAndPassword("Tom", "pw");
    }
    // Without tm the picture is still asked for, with an empty stamp.
    std::vector<std::string> profilePictures;
    // The check rfind(prefix, 0) == 0 keeps only queries that start with "creg".
    for (const auto& request : sim.Requests("/verifyimg"))
        if (request.query.rfind("creg", 0) == 0)
            profilePictures.push_back(request.query);
    EXPECT_EQ(profilePictures, std::vector<std::string>{"creg"});
    // The refused sign-in of this command is shown (5), once.
    EXPECT_EQ(Events(), (std::vector<int>{4, 2, 4, 5, 2, 4, 2}));
}

TEST_F(ChinaRenProfile, MissingTemplateWritesAnEmptyPage)
{
    AddClass("301");
    // Without the template the read still ends normally and writes an empty page.
    std::filesystem::remove(dir.Path() / "styles/chinaren/default/profile.html");
    Read();
    EXPECT_EQ(AccountLog().back(), "[个人档案]读取结束.");
    EXPECT_EQ(ProfilePage(), "");
}

TEST_F(ChinaRenProfile, UpdateWithTheRightCodeReadsAgain)
{
    AddClass("301");
    Read();
    const std::string tm = Tm();
    const std::string code = site.CodeFor("creg" + tm);
    // Pumping first makes before count every event of the read, so only the update's events remain
    // after the erase.
    window.Pump();
    const size_t before = Events().size();
    Update("realname=%C0%EE&isman=0&tm=" + tm + "&ark=" + code);
    // A taken update starts a read on the pool, which must end before the page is checked.
    WaitForRead();
    std::vector<int> events = Events();
    events.erase(events.begin(), events.begin() + static_cast<long>(before));
    EXPECT_EQ(events, (std::vector<int>{4, 3, 4, 2}));
    // The site stored the posted isman, and the re-read page shows it as female.
    site.Edit([](sim::chinaren::Data& d) { EXPECT_EQ(d.users[0].profile["isman"], "0"); });
    EXPECT_NE(ProfilePage().find("var sex = \"女\";"), std::string::npos);
}

// Every answer that is not the site's: the update fails, no read starts as
// after one, and the form comes back with what the user typed (the code
// left out), with a new stamp and picture when the form can be read again.
// A session the site forgot is signed in again and the form sent once more.
TEST_F(ChinaRenProfile, AnUpdateIsDoneOnlyWhenTheSiteTookItAndAFailureGivesTheTypedFormBack)
{
    AddClass("301");
    SignIn();
    const std::string name = UrlEncode("李雷").Str();
    // A quote, a line break and a closing tag in the text the user typed.
    const std::string memo = UrlEncode("他说\"好\"\r\n</script><script>x()</script>").Str();
    // Builds the full form with the stamp and code of the current case; memo carries a quote, a
    // CRLF and script tags.
    auto body = [&](const std::string& tm, const std::string& code) {
        return "classid=301&tm=" + tm + "&realname=" + name + "&isman=0&mail=a%40b&b_mon=11&edu=" +
               UrlEncode("硕士").Str() + "&memo=" + memo + "&ark=" + code;
    };
    enum class Site { Takes, WrongCode, Empty, Error, ErrorAlsoOnRead, SessionLost, SessionLostNoSignIn };
    struct Case {
        const char* name;
        Site site;
        const char* line; // nullptr: done
        bool readAgain;   // the failed form read anew (a new stamp)
    } cases[] = {
        {"the site's answer", Site::Takes, nullptr, false},
        {"wrong code", Site::WrongCode, "[个人档案]验证码错误, 更新失败.", true},
        {"an empty answer", Site::Empty, "[个人档案]未知错误, 更新失败.", true},
        {"status 500", Site::Error, "[个人档案]网络错误, 更新失败.", true},
        {"status 500, the form's page too", Site::ErrorAlsoOnRead, "[个人档案]网络错误, 更新失败.", false},
        {"a forgotten session signed in again", Site::SessionLost, nullptr, false},
        {"a forgotten session, no new sign-in", Site::SessionLostNoSignIn, "[个人档案]网络错误, 更新失败.", false},
    };
    // Each case runs once with the signed-out answer as a page and once as a redirect.
    for (auto answer : {sim::Simulator::SignedOut::Page, sim::Simulator::SignedOut::Redirect}) {
        sim.SetSignedOutAnswer("chinaren", answer);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (answer == sim::Simulator::SignedOut::Page ? ", page" : ", redirect"));
            // Resetting realname lets kept show whether the site took this case's update.
            site.Edit([](sim::chinaren::Data& d) { d.users[0].profile["realname"] = "汤姆"; });
            Read();
            const std::string tm = Tm();
            // "x" is never the site's code; every other case sends the right code for the new
            // stamp.
            const std::string code = c.site == Site::WrongCode ? "x" : site.CodeFor("creg" + tm);
            switch (c.site) {
            // Times(1) fails only the POST, so the read of the form afterwards works and brings a
            // new stamp.
            case Site::Empty: sim.SetFault("", kRegister, sim::Fault::Empty().Times(1)); break;
            case Site::Error: sim.SetFault("", kRegister, sim::Fault::WithStatus(500).Times(1)); break;
            // Without Times, every request to the page fails, so the form cannot be read again and
            // keeps the stamp sent.
            case Site::ErrorAlsoOnRead: sim.SetFault("", kRegister, sim::Fault::WithStatus(500)); break;
            case Site::SessionLostNoSignIn:
                // The login fault makes the new sign-in fail as well, then the sessions expire as
                // in SessionLost.
                sim.SetFault(tavrin::chinaren::kPassportHost, "/login.jsp", sim::Fault::WithStatus(500));
                [[fallthrough]];
            case Site::SessionLost: sim.ExpireSessions(); break;
            default: break;
            }
            sim.ClearLog();
            window.Pump();
            const size_t events = Events().size();
            const size_t from = AccountLog().size();
            Update(body(tm, code));
            WaitForRead();
            // Clearing matters most after ErrorAlsoOnRead, whose fault has no count and would
            // otherwise reach the next case.
            sim.ClearFaults();
            auto log = AccountLog();
            log.erase(log.begin(), log.begin() + static_cast<long>(from));
            const std::string kept =
                site.Edit([](sim::chinaren::Data& d) { return d.users[0].profile["realname"]; });
            std::vector<int> codes = Events();
            codes.erase(codes.begin(), codes.begin() + static_cast<long>(events));
            const std::string page = ProfilePage();
            // The log was cleared before the update, so the first request to the page must be its
            // POST.
            const bool posted = !sim.Requests(kRegister).empty() && sim.Requests(kRegister)[0].method == "POST";
            EXPECT_TRUE(posted);
            if (!c.line) {
                EXPECT_NE(std::find(log.begin(), log.end(), "[个人档案]更新完成."), log.end());
                EXPECT_EQ(log.back(), "[个人档案]读取结束.");
                EXPECT_EQ(kept, "李雷");
                EXPECT_EQ(codes, (std::vector<int>{4, 3, 4, 2}));
                EXPECT_NE(page.find("var realname = \"李雷\";"), std::string::npos);
                continue;
            }
            EXPECT_EQ(log.back(), c.line);
            EXPECT_EQ(std::find(log.begin(), log.end(), "[个人档案]更新完成."), log.end());
            // A failed update leaves the site with the name reset above.
            EXPECT_EQ(kept, "汤姆") << "the site kept the old profile";
            // A refused new sign-in is shown (5).
            const std::vector<int> expected =
                c.site == Site::SessionLostNoSignIn ? std::vector<int>{4, 5, 4, 3} : std::vector<int>{4, 4, 3};
            EXPECT_EQ(codes, expected) << "no read started";
            // The failure told, and the form with what was typed.
            EXPECT_NE(page.find("个人档案更新失败."), std::string::npos) << page;
            // The failure page repeats the log line without its bracketed prefix.
            EXPECT_NE(page.find(std::string(c.line).substr(std::strlen("[个人档案]"))), std::string::npos);
            EXPECT_NE(page.find("var realname = \"李雷\";"), std::string::npos) << page;
            EXPECT_NE(page.find("var sex = \"女\";"), std::string::npos);
            EXPECT_NE(page.find("var mail = \"a@b\";"), std::string::npos);
            // In the typed memo the quote becomes \", the CRLF becomes \r\n, and angle brackets
            // become \x3C and \x3E, so the text cannot close the page's script block.
            EXPECT_NE(page.find("var memo = \"他说\\\"好\\\"\\r\\n\\x3C/script\\x3E\\x3Cscript\\x3Ex()\\x3C/script\\x3E\";"),
                      std::string::npos)
                << page;
            EXPECT_EQ(page.find("</script><script>x()"), std::string::npos);
            EXPECT_NE(page.find("\\x3Coption value=\\\"11\\\" selected\\x3E11"), std::string::npos) << page;
            EXPECT_NE(page.find("\\x3Coption value=\\\"硕士\\\" selected\\x3E硕士"), std::string::npos);
            const std::string newTm = Tm();
            if (c.readAgain) {
                EXPECT_NE(newTm, tm);
                EXPECT_NE(page.find("var tm = \"" + newTm + "\";"), std::string::npos) << "a new stamp";
                EXPECT_EQ(TempDir::Read(dir.Path() / "accounts/Tom@cr/reg.gif"),
                          sim::chinaren::DrawCode(site.CodeFor("creg" + newTm)))
                    << "its picture";
                // Its months as the site lists them.
                EXPECT_NE(page.find("\\x3Coption value=\\\"12\\\"\\x3E12"), std::string::npos);
            } else {
                // Without a new read the page keeps the stamp that was posted.
                EXPECT_NE(page.find("var tm = \"" + tm + "\";"), std::string::npos) << "the stamp sent";
            }
        }
    }
}

// The refusal is found by its bytes: with a broken double-byte character
// before it the update is still refused and no read starts as after one.
TEST_F(ChinaRenProfile, ARefusalAfterABrokenCharacterIsStillARefusal)
{
    AddClass("301");
    // Each StrayByte puts a broken double-byte character at a different place around the refusal
    // text.
    for (const sim::StrayByte& where : sim::StrayBytes()) {
        SCOPED_TRACE(where.name);
        // Shared with the fault, which counts its answers that carried the text.
        auto seen = std::make_shared<std::atomic<int>>(0);
        sim.SetFault("", kRegister,
                     sim::AroundTexts({"<script>alert('请输入正确的认证信息');history.go(-1)</script>"}, where, seen));
        sim.ClearLog();
        const size_t from = AccountLog().size();
        // The stamp and code are arbitrary, because the fault's refusal answers the POST whatever
        // they are.
        Update("realname=x&tm=1&ark=0000");
        WaitForRead();
        sim.ClearFaults();
        EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
        auto log = AccountLog();
        log.erase(log.begin(), log.begin() + static_cast<long>(from));
        EXPECT_NE(std::find(log.begin(), log.end(), "[个人档案]验证码错误, 更新失败."), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), "[个人档案]更新完成."), log.end());
        auto posts = sim.Requests(kRegister);
        // The refusal causes no resend: exactly one POST reaches the page.
        EXPECT_EQ(std::count_if(posts.begin(), posts.end(), [](const auto& r) { return r.method == "POST"; }), 1);
        EXPECT_EQ(std::find(log.begin(), log.end(), "[个人档案]读取结束."), log.end()) << "no read after the refusal";
        EXPECT_NE(ProfilePage().find("个人档案更新失败."), std::string::npos);
    }
}

} // namespace
} // namespace tavrin::test
