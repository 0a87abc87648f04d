// The demo program folder's two accounts, written with the program's own
// account code so the first demo start lists the showcase's classes and
// knows the user as a class-list read would: the user's own photos and
// messages are his from the start.
#include "tests/sim/Showcase.h"

#include "core/model/Account.h"
#include "core/model/AccountFactory.h"
#include "core/model/SchoolClass.h"
#include "core/services/HtmlTags.h"
#include "platform/base/Path.h"
#include "providers/5460/Provider5460.h"
#include "providers/chinaren/ProviderChinaRen.h"
#include "tests/sim/chinaren/SiteChinaRen.h"

#include <filesystem>
#include <vector>

namespace tavrin::sim {

namespace {

struct DemoClass {
    std::string id;
    std::string schoolName;
    std::string schoolId;
    // As the class-list read keeps them: the name as listed, the display
    // name without its tags.
    std::string name;
    std::string displayName;
};

struct DemoAccount {
    const char* provider = "";
    std::string user;
    std::string password;
    // Stored by the 5460 read only.
    std::string userId;
    std::string realName;
    std::vector<DemoClass> classes;
};

std::string WithoutTags(const std::string& html)
{
    CString text(html.c_str());
    StripHtmlTags(text);
    return text.Str();
}

// The 5460 demo user as the welcome page and the class pages name him.
bool Demo5460(Simulator& sim, DemoAccount& account)
{
    account.provider = "5460(电信用户)";
    return sim.Edit([&](Scenario& s) {
        const User* u = s.FindUser(kShowcaseUser5460);
        if (!u)
            return false;
        account.user = u->name;
        account.password = u->password;
        account.userId = u->userId;
        account.realName = u->realName;
        for (const std::string& id : u->classIds)
            if (const SchoolClass* c = s.FindClass(id))
                account.classes.push_back({c->id, c->schoolName, c->schoolId, c->name, WithoutTags(c->name)});
        return true;
    });
}

// The ChinaRen demo user as the class site's home page names him: the read
// keeps no user id or real name.
bool DemoChinaRen(chinaren::Site& site, DemoAccount& account)
{
    account.provider = "ChinaRen(ChinaRen用户)";
    return site.Edit([&](chinaren::Data& d) {
        const chinaren::User* u = d.FindUser(kShowcaseUserChinaRen);
        if (!u)
            return false;
        account.user = u->name;
        account.password = u->password;
        for (const std::string& id : u->classIds) {
            if (const chinaren::Class* c = d.FindClass(id)) {
                const std::string name = WithoutTags(c->name);
                account.classes.push_back({c->id, c->schoolName, c->schoolId, name, name});
            }
        }
        return true;
    });
}

bool WriteAccount(const std::string& programFolder, const DemoAccount& demo)
{
    CAccount* account = CreateAccount(demo.provider);
    if (!account)
        return false;
    account->SetUserNameAndPassword(demo.user.c_str(), demo.password.c_str());
    account->SetDataFolder(ProgramPath(programFolder) + "\\accounts\\" + demo.user.c_str());
    account->SetCustoName(demo.user.c_str());
    account->SetUserId(demo.userId.c_str());
    account->SetRealName(demo.realName.c_str());
    for (const DemoClass& c : demo.classes) {
        CSchoolClass* schoolClass = account->CreateClass();
        schoolClass->SetAccount(account);
        schoolClass->SetId(c.id.c_str());
        schoolClass->SetSchoolName(c.schoolName.c_str());
        schoolClass->SetSchoolId(c.schoolId.c_str());
        schoolClass->SetName(c.name.c_str());
        schoolClass->SetCustoName(c.displayName.c_str());
        account->AddClass(schoolClass);
    }
    const bool saved = account->SaveAccountFile() != FALSE;
    account->Close();
    delete account;
    return saved;
}

} // namespace

bool WriteShowcaseAccounts(const std::string& programFolder, Simulator& sim, chinaren::Site& site)
{
    // The user's own changes to an earlier demo folder stay.
    if (std::filesystem::exists(std::filesystem::path(programFolder) / "accounts"))
        return true;
    RegisterProvider5460();
    RegisterProviderChinaRen();
    DemoAccount p5460, chinaRen;
    return Demo5460(sim, p5460) && DemoChinaRen(site, chinaRen) && WriteAccount(programFolder, p5460) &&
           WriteAccount(programFolder, chinaRen);
}

} // namespace tavrin::sim
