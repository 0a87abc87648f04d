// A signed-in ChinaRen account with class "301" in a temporary program folder
// holding the program's styles, reaching a loopback site through the proxy
// setting: the ChinaRen fuzz targets run the real update code on their pages.
#pragma once

#include "core/services/Config.h"
#include "fuzz/FuzzText.h"
#include "fuzz/LoopbackSite.h"
#include "platform/base/Path.h"
#include "platform/base/Time.h"
#include "providers/chinaren/AccountChinaRen.h"
#include "providers/chinaren/SchoolClassChinaRen.h"

#include <filesystem>
#include <string>

namespace fuzz {

struct ClassChinaRen {
    LoopbackSite site;
    CAccountChinaRen account;
    CSchoolClassChinaRen* schoolClass = nullptr;

    ClassChinaRen()
    {
        const std::filesystem::path folder = TempFolder("tavrin-fuzz-chinaren");
        std::error_code error;
        std::filesystem::create_directory_symlink(std::filesystem::path(TAVRIN_SOURCE_DIR) / "styles",
                                                  folder / "styles", error);
        tavrin::SetProgramFolder(tavrin::ProgramPath(folder.string()));
        tavrin::ReloadConfig();
        SetConfig(CFG_PROXY_HOST, "127.0.0.1");
        SetConfig(CFG_PROXY_PORT, CString(std::to_string(site.Port()).c_str()));
        account.SetProvider("ChinaRen(ChinaRen用户)");
        account.SetUserNameAndPassword("Tom", "pw");
        account.SetDataFolder(tavrin::ProgramPath((folder / "accounts" / "Tom@cr").string()));
        // A fresh sign-in: the stores ask nothing but their own pages.
        account.SetCookie("JSESSIONID=fuzz");
        account.SetCookieTime(CTime::GetCurrentTime());
        schoolClass = static_cast<CSchoolClassChinaRen*>(account.CreateClass());
        schoolClass->SetAccount(&account);
        schoolClass->SetId("301");
        account.AddClass(schoolClass);
        schoolClass->CreateStores();
    }

    // Lives as long as the process, as libFuzzer's inputs do.
    static ClassChinaRen& Get()
    {
        static ClassChinaRen* instance = new ClassChinaRen;
        return *instance;
    }
};

} // namespace fuzz
