// The demo program folder's two accounts, written with the program's own
// account code so the first demo start lists the showcase's classes.
#include "tests/sim/Showcase.h"

#include "core/model/Account.h"
#include "core/model/AccountFactory.h"
#include "core/model/SchoolClass.h"
#include "platform/base/Path.h"
#include "providers/5460/Provider5460.h"
#include "providers/chinaren/ProviderChinaRen.h"

#include <filesystem>

namespace tavrin::sim {

namespace {

struct DemoClass {
    const char* id;
    const char* name;
    const char* school;
};

bool WriteAccount(const char* provider, const std::string& programFolder, const char* user,
                  std::initializer_list<DemoClass> classes)
{
    CAccount* account = CreateAccount(provider);
    if (!account)
        return false;
    account->SetUserNameAndPassword(user, "demo");
    account->SetDataFolder(ProgramPath(programFolder) + "\\accounts\\" + user);
    account->SetCustoName(user);
    for (const DemoClass& c : classes) {
        CSchoolClass* schoolClass = account->CreateClass();
        schoolClass->SetAccount(account);
        schoolClass->SetId(c.id);
        schoolClass->SetName(c.name);
        schoolClass->SetSchoolName(c.school);
        schoolClass->SetCustoName(c.name);
        account->AddClass(schoolClass);
    }
    const bool saved = account->SaveAccountFile() != FALSE;
    account->Close();
    delete account;
    return saved;
}

} // namespace

bool WriteShowcaseAccounts(const std::string& programFolder)
{
    // The user's own changes to an earlier demo folder stay.
    if (std::filesystem::exists(std::filesystem::path(programFolder) / "accounts"))
        return true;
    RegisterProvider5460();
    RegisterProviderChinaRen();
    return WriteAccount("5460(电信用户)", programFolder, "demo",
                        {{"20001", "高三(2)班", "北京市第一中学"}, {"20002", "计算机系2002级", "北京大学"}}) &&
           WriteAccount("ChinaRen(ChinaRen用户)", programFolder, "crdemo",
                        {{"8801", "初三(4)班", "上海市实验中学"}, {"8802", "物理系2001级", "复旦大学"}});
}

} // namespace tavrin::sim
