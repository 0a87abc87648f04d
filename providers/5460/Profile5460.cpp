// The personal profile of a 5460 account: read from the provider's profile
// form into "profile.htm", and the form the user submitted from that page
// sent back.
#include "providers/5460/Account5460.h"

#include "core/services/FolderUtil.h"
#include "core/services/HttpClient.h"
#include "core/services/TextUtil.h"
#include "providers/5460/ClassList5460.h"
#include "providers/common/PageScrape.h"
#include "providers/5460/SignIn.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/Session.h"
#include "providers/common/ProfilePage.h"
#include "providers/common/WriteAnswer.h"

#include <iterator>
#include <string>

namespace {

using tavrin::Case;

// The profile values after the reading time, in template order; the sex
// (the null entry) is read from its radio button.
const char* const kProfilePatterns[] = {
    "<input type=\"text\" name=\"cName\" maxlength=\"20\" size=\"10\" value=\"(.*?)\">",
    "<input type=\"Text\" name=\"NickName\" maxlength=\"20\" size=\"20\" value=\"(.*?)\">",
    nullptr,
    "<INPUT maxLength=15.*?name=passwd1 size=15 type=password value=\"(.*?)\" >",
    "<INPUT maxLength=4 name=year size=4 value=\"(.*?)\" >",
    "<INPUT\t  maxLength=2 name=month size=2 value=\"(.*?)\">",
    "<INPUT maxLength=2 name=day value=\"(.*?)\".*?size=2>",
    "<INPUT maxLength=30 name=question.*?size=23 value=\"(.*?)\">",
    "<INPUT maxLength=10 name=answer.*?size=10 value=\"(.*?)\" >",
    "<INPUT maxLength=100 name=Address   value=\"(.*?)\".*?size=50>",
    "<INPUT name=addPm type=checkbox value=保密 *(.*?)>",
    "<INPUT\t  maxLength=50 name=company size=50 value=\"(.*?)\">",
    "<INPUT name=comPm type=checkbox.*?value=保密 *(.*?)>",
    "<INPUT maxLength=60 name=Tele.*?size=50 value= \"(.*?)\">",
    "<INPUT name=telePm type=checkbox.*?value=保密 *(.*?)>",
    "<INPUT name=mobileCode id=\"mobileCode\" size=30 maxLength=15 value=\"(.*?)\">",
    "<INPUT\t  name=mobileCodePm type=checkbox id=\"mobileCodePm\" value=保密 *(.*?)>",
    "<INPUT\t  maxLength=60 name=Email size=50 value= \"(.*?)\">",
    "<INPUT name=emailPm type=checkbox.*?value=保密 *(.*?)>",
    "<INPUT maxLength=64 name=Icq  value=\"(.*?)\".*?size=30>",
    "<INPUT name=icqPm type=checkbox value=保密 *(.*?)>",
    "<INPUT name=\"homePage\".*?size=30 maxLength=60 value=\"(.*?)\">",
    "<INPUT name=homePagePm type=checkbox id=\"homePagePm\" value=保密 *(.*?)>",
    "<input type=\"Hidden\" Name=\"iconIndex\" value=\"(.*?)\">",
    "<TEXTAREA cols=50 name=Info rows=5>(.*?)</TEXTAREA>",
};
const char kMale[] = "<input name=\"sex\" type=\"radio\" value=\"男\" checked>";
const char kUpdated[] = "<b>恭喜您!您的个人资料修改成功了！</b>";

// The form's fields by the template values they fill (the reading time
// first, not in the form).
constexpr size_t kValueCount = 26;
const tavrin::TypedField kTypedFields[] = {
    {1, "cName", tavrin::FieldKind::Text},          {2, "NickName", tavrin::FieldKind::Text},
    {3, "sex", tavrin::FieldKind::Text},            {4, "passwd1", tavrin::FieldKind::Text},
    {5, "year", tavrin::FieldKind::Text},           {6, "month", tavrin::FieldKind::Text},
    {7, "day", tavrin::FieldKind::Text},            {8, "question", tavrin::FieldKind::Text},
    {9, "answer", tavrin::FieldKind::Text},         {10, "Address", tavrin::FieldKind::Text},
    {11, "addPm", tavrin::FieldKind::Check},        {12, "company", tavrin::FieldKind::Text},
    {13, "comPm", tavrin::FieldKind::Check},        {14, "Tele", tavrin::FieldKind::Text},
    {15, "telePm", tavrin::FieldKind::Check},       {16, "mobileCode", tavrin::FieldKind::Text},
    {17, "mobileCodePm", tavrin::FieldKind::Check}, {18, "Email", tavrin::FieldKind::Text},
    {19, "emailPm", tavrin::FieldKind::Check},      {20, "Icq", tavrin::FieldKind::Text},
    {21, "icqPm", tavrin::FieldKind::Check},        {22, "homePage", tavrin::FieldKind::Text},
    {23, "homePagePm", tavrin::FieldKind::Check},   {24, "iconIndex", tavrin::FieldKind::Text},
    {25, "Info", tavrin::FieldKind::Text},
};

// Only the site's own text says the profile was taken; no answer (an error
// status, an empty page, the sign-in page) ever does.
bool IsUpdated(CAccount& account, CHttpClient& client, const CByteArray& reply)
{
    const tavrin::DoneSign sign = tavrin::HoldsText(reply, kUpdated) ? tavrin::DoneSign::Shown : tavrin::DoneSign::Missing;
    return tavrin::JudgeWrite(client, TRUE, reply, &account, {}, sign) == tavrin::WriteOutcome::Done;
}

CString ProfileTemplatePath()
{
    return GetAppDir() + "\\styles\\5460\\default\\profile.html";
}

} // namespace

void CAccount5460::ReadProfile(int)
{
    tavrin::BeginProfileRun(*this, m_profileReadClient, "[个人档案]开始读取...", "个人档案正在读取...");
    // The password is encoded: a "&" in it would cut the form.
    const CString body = "passwd=" + UrlEncode(GetPassword());
    const CString url = tavrin::p5460::PageUrl(GetProvider(), "/gy5460/jsp/register/update.jsp");

    bool read = false;
    CString signInPage;
    CByteArray reply;
    if (!Login(&m_profileReadClient, &signInPage)) {
        Log("[个人档案]登录失败, 无法读取.");
        ShowSignInFailure();
    } else if (!m_profileReadClient.Request(url, body, reply, "") || m_profileReadClient.IsStopped()) {
        Log("[个人档案]网络错误, 读取失败.");
    } else {
        const CString page = tavrin::PageText(reply);

        CString templ;
        tavrin::ReadTemplateFile(ProfileTemplatePath(), templ);
        std::vector<CString> values;
        values.push_back(tavrin::ProfileReadTime());
        for (const char* pattern : kProfilePatterns) {
            if (!pattern) {
                std::vector<CString> groups;
                values.push_back(tavrin::SearchFirst(page, kMale, Case::Insensitive, groups) ? "男" : "女");
                continue;
            }
            values.push_back(tavrin::FirstGroup(page, pattern, Case::Insensitive));
        }
        // Every value is escaped for the script string that holds it.
        tavrin::FillScriptDataBlock(templ, "个人资料", values);
        read = tavrin::WriteReadProfile(*this, !values[1].IsEmpty(), templ);
    }
    tavrin::EndProfileRead(*this, read);
}

void CAccount5460::UpdateProfile(CByteArray* form, int)
{
    tavrin::BeginProfileRun(*this, m_profileUpdateClient, "[个人档案]开始更新...", "个人档案正在更新...");
    const CString url = tavrin::p5460::PageUrl(GetProvider(), "/gy5460/jsp/register/updateInfo.jsp");

    const char* failure = nullptr;
    CString signInPage;
    CByteArray reply;
    if (!Login(&m_profileUpdateClient, &signInPage)) {
        failure = "[个人档案]登录失败, 无法更新.";
        ShowSignInFailure();
    } else {
        // Posted as the form sent it; a session the site forgot is signed
        // in again and the form sent once more.
        const CString body = form ? CString(reinterpret_cast<const char*>(form->GetData()),
                                            static_cast<int>(form->GetSize()))
                                  : CString();
        if (!m_profileUpdateClient.Request(url, body, reply, "") || m_profileUpdateClient.IsStopped()) {
            failure = "[个人档案]更新失败.";
        } else if (IsUpdated(*this, m_profileUpdateClient, reply)) {
            Log("[个人档案]更新完成.");
            StartReadProfile(0);
            tavrin::EndProfileUpdate(*this, true);
            return;
        } else {
            failure = "[个人档案]未知错误, 更新失败.";
        }
    }
    Log(failure);

    // The form comes back with what the user typed, for a new try.
    std::vector<CString> values(kValueCount);
    tavrin::PutTypedValues(values, tavrin::ParseFormBody(form), kTypedFields, std::size(kTypedFields));
    tavrin::EndProfileUpdate(*this, false, tavrin::FailedUpdatePage(ProfileTemplatePath(), values, failure));
}
