// The personal profile of a ChinaRen account: the registration form of the
// class site read into "profile.htm" with its verification picture
// "reg.gif", and the form the user submitted from that page sent back.
#include "providers/chinaren/AccountChinaRen.h"

#include "core/model/SchoolClass.h"
#include "core/services/FolderUtil.h"
#include "core/services/HttpClient.h"
#include "platform/base/AtomicWrite.h"
#include "providers/chinaren/site.h"
#include "providers/common/PageScrape.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/ProfilePage.h"
#include "providers/common/Session.h"
#include "providers/common/WriteAnswer.h"

#include <iterator>
#include <vector>

namespace {

using tavrin::Case;

// The 23 values in template order after the reading time and the class id;
// the sex (the null entry) is read from its radio button.
const char* const kProfilePatterns[] = {
    "<input name=\"realname\" type=\"text\" class=\"input1\" size=\"16\" value='(.*?)'  maxlength=\"16\">",
    nullptr,
    "<input name=mail value='(.*?)' size=20 maxsize=\"32\" class=\"input1\">",
    "<input class=\"input1\" name=mobile value='(.*?)' size=20 maxlength=\"11\">",
    "<input class=\"input1\" name=soq value='(.*?)' size=20 maxlength=\"11\">",
    "<input class=\"input1\" name=b_year size=4 value='(.*?)'>",
    "<select name=\"b_mon\" class=\"input1\" style='WIDTH: 40px'>(.*?)</select>",
    "<select name=\"b_day\" class=\"input1\" style='WIDTH: 40px'>(.*?)</select>",
    "<input type=\"checkbox\" name=\"ispublic\" value=\"B\"(.*?)>",
    "<select name=\"edu\" class=\"input1\">(.*?)</select>",
    "<select name=\"job\" class=\"input1\">(.*?)</select>",
    "<select name=\"revnew\" class=\"input1\">(.*?)</select>",
    "<select name=locate class=\"input1\">(.*?)</select>",
    "<input name=company class=\"input1\" value='(.*?)' size=29 maxlength=\"32\">",
    "<input name=officeaddress class=\"input1\" value='(.*?)' size=29 maxsize=\"32\">",
    "<input name=homeaddress class=\"input1\" value='(.*?)' size=29 maxlength=\"32\">",
    "<input name=zipcode class=\"input1\" value='(.*?)' size=29 maxsize=\"32\" maxlength=\"7\">",
    "<input name=phone class=\"input1\" value='(.*?)' size=29 maxlength=\"32\">",
    "<input name=homepage class=\"input1\" size=29 maxlength=\"32\" value=\"(.*?)\">",
    "<input name=oicq class=\"input1\" value='(.*?)' size=29 maxlength=\"32\"[^>]*?>",
    "<input name=icq class=\"input1\" value='(.*?)' size=29 maxlength=\"64\"[^>]*?>",
    "<textarea name=\"memo\" cols=\"36\" rows=\"4\" class=\"input1\">(.*?)</textarea>",
    "<input type=hidden name=tm value='(.*?)'>",
};
const char kMale[] = "<input name=isman type=radio value=1 CHECKED>";
const char kWrongCode[] = "<script>alert('请输入正确的认证信息');history.go(-1)</script>";

// Positions in the values handed to the template.
enum { kClassId = 1, kIspublic = 10, kMemo = 23, kTm = 24, kValueCount = 25 };
const int kOptionLists[] = {8, 9, 11, 12, 13, 14};

// The form's fields by the template values they fill. The verification
// code is not among them: a failed update never shows it again.
const tavrin::TypedField kTypedFields[] = {
    {2, "realname", tavrin::FieldKind::Text},       {3, "isman", tavrin::FieldKind::MaleIfOne},
    {4, "mail", tavrin::FieldKind::Text},           {5, "mobile", tavrin::FieldKind::Text},
    {6, "soq", tavrin::FieldKind::Text},            {7, "b_year", tavrin::FieldKind::Text},
    {8, "b_mon", tavrin::FieldKind::List},          {9, "b_day", tavrin::FieldKind::List},
    {10, "ispublic", tavrin::FieldKind::Check},     {11, "edu", tavrin::FieldKind::List},
    {12, "job", tavrin::FieldKind::List},           {13, "revnew", tavrin::FieldKind::List},
    {14, "locate", tavrin::FieldKind::List},        {15, "company", tavrin::FieldKind::Text},
    {16, "officeaddress", tavrin::FieldKind::Text}, {17, "homeaddress", tavrin::FieldKind::Text},
    {18, "zipcode", tavrin::FieldKind::Text},       {19, "phone", tavrin::FieldKind::Text},
    {20, "homepage", tavrin::FieldKind::Text},      {21, "oicq", tavrin::FieldKind::Text},
    {22, "icq", tavrin::FieldKind::Text},           {23, "memo", tavrin::FieldKind::Text},
    {24, "tm", tavrin::FieldKind::Text},
};

CString ProfileUrl(const CString& classId)
{
    CString url;
    url.Format("http://%s/class/class_register.jsp?classuuid=%s", tavrin::chinaren::kClassHost, classId);
    return url;
}

CString ProfileTemplatePath()
{
    return GetAppDir() + "\\styles\\chinaren\\default\\profile.html";
}

// The profile's 25 texts: the reading time, the class id, then the values of
// the page in template order, ready to be escaped for their script strings.
std::vector<CString> ProfileValues(const CString& page, const CString& classId)
{
    std::vector<CString> values = {tavrin::ProfileReadTime(), classId};
    for (const char* pattern : kProfilePatterns) {
        if (!pattern) {
            std::vector<CString> groups;
            values.push_back(tavrin::SearchFirst(page, kMale, Case::Insensitive, groups) ? "男" : "女");
            continue;
        }
        values.push_back(tavrin::FirstGroup(page, pattern, Case::Insensitive));
    }
    values[kIspublic].Trim();
    // The memo on one line, the option lists without line breaks.
    values[kMemo].Remove('\r');
    values[kMemo].Replace("\n", " ");
    for (int list : kOptionLists) {
        values[list].Remove('\r');
        values[list].Remove('\n');
    }
    return values;
}

// Reads the site's form into the profile's values and the picture of its
// stamp into "reg.gif"; false when the form's page could not be had. A read
// gets the picture whatever the answer holds; a form given back after a
// failed update takes only a form with its stamp, so that the picture shown
// is always the one of the stamp sent.
bool FetchProfileForm(CAccount& account, CHttpClient& client, const CString& classId, bool formOnly,
                      std::vector<CString>& values)
{
    CByteArray reply;
    if (classId.IsEmpty() || !client.Request(ProfileUrl(classId), "", reply, "") || client.IsStopped())
        return false;
    if (formOnly && client.GetStatusCode() >= 400)
        return false;
    const CString page(reinterpret_cast<const char*>(reply.GetData()), static_cast<int>(reply.GetSize()));
    values = ProfileValues(page, classId);
    if (formOnly && values[kTm].IsEmpty())
        return false;

    CString pictureUrl;
    pictureUrl.Format("http://%s/verifyimg?creg%s", tavrin::chinaren::kVerifyHost, values[kTm]);
    CByteArray picture;
    if (client.Request(pictureUrl, "", picture, "") && !client.IsStopped()) {
        CreateDirectoryPath(account.GetDataFolder());
        tavrin::WriteFileAtomic(account.GetDataFolder() + "\\reg.gif", picture.GetData(),
                                static_cast<size_t>(picture.GetSize()));
    }
    return true;
}

enum class UpdateAnswer { Done, WrongCode, Failed, Unconfirmed };

// The site's answer to a posted profile. The only refusal it gives is the
// wrong code; any other page of its own is taken, but an error status, an
// empty page or the sign-in page says nothing of the update.
UpdateAnswer JudgeUpdate(CAccount& account, CHttpClient& client, bool requested, const CByteArray& reply)
{
    if (!requested || client.IsStopped() || client.GetStatusCode() >= 400)
        return UpdateAnswer::Failed;
    switch (tavrin::JudgeWrite(client, TRUE, reply, &account, {kWrongCode})) {
    case tavrin::WriteOutcome::Refused:
        return UpdateAnswer::WrongCode;
    case tavrin::WriteOutcome::Unconfirmed:
        return UpdateAnswer::Unconfirmed;
    case tavrin::WriteOutcome::Done:
        break;
    }
    return UpdateAnswer::Done;
}

} // namespace

CString CAccountChinaRen::FirstClassId()
{
    // Read once: a class-list pass may change the classes meanwhile.
    ClassesLock lock = LockClasses();
    CSchoolClass* first = GetClassAt(0);
    return first ? first->GetId() : CString();
}

void CAccountChinaRen::ReadProfile(int)
{
    tavrin::BeginProfileRun(*this, m_profileReadClient, "[个人档案]开始读取...", "个人档案正在读取...");
    const CString classId = FirstClassId();

    bool read = false;
    CString signInPage;
    std::vector<CString> values;
    if (!Login(&m_profileReadClient, &signInPage)) {
        Log("[个人档案]登录失败, 无法读取.");
        ShowSignInFailure();
    } else if (!FetchProfileForm(*this, m_profileReadClient, classId, false, values)) {
        Log("[个人档案]网络错误, 读取失败.");
    } else {
        CString templ;
        tavrin::ReadTemplateFile(ProfileTemplatePath(), templ);
        // Every value is escaped for the script string that holds it.
        tavrin::FillScriptDataBlock(templ, "个人资料", values);
        read = tavrin::WriteReadProfile(*this, !values[kTm].IsEmpty(), templ);
    }
    tavrin::EndProfileRead(*this, read);
}

void CAccountChinaRen::UpdateProfile(CByteArray* form, int)
{
    tavrin::BeginProfileRun(*this, m_profileUpdateClient, "[个人档案]开始更新...", "个人档案正在更新...");
    const CString classId = FirstClassId();

    bool signedIn = false;
    const char* failure = nullptr;
    CString signInPage;
    CByteArray reply;
    if (!Login(&m_profileUpdateClient, &signInPage)) {
        failure = "[个人档案]登录失败, 无法更新.";
        ShowSignInFailure();
    } else {
        signedIn = true;
        // Posted as the form sent it; a session the site forgot is signed
        // in again and the form sent once more.
        const CString body = form ? CString(reinterpret_cast<const char*>(form->GetData()),
                                            static_cast<int>(form->GetSize()))
                                  : CString();
        const bool requested =
            !classId.IsEmpty() && m_profileUpdateClient.Request(ProfileUrl(classId), body, reply, "");
        switch (JudgeUpdate(*this, m_profileUpdateClient, requested, reply)) {
        case UpdateAnswer::Done:
            Log("[个人档案]更新完成.");
            StartReadProfile(0);
            tavrin::EndProfileUpdate(*this, true);
            return;
        case UpdateAnswer::WrongCode:
            failure = "[个人档案]验证码错误, 更新失败.";
            break;
        case UpdateAnswer::Failed:
            failure = "[个人档案]网络错误, 更新失败.";
            break;
        case UpdateAnswer::Unconfirmed:
            failure = "[个人档案]未知错误, 更新失败.";
            break;
        }
    }
    Log(failure);

    // The form comes back with what the user typed, for a new try: with the
    // site's lists and a new stamp and picture when the form can be read
    // again (a refused code asks for a new one), else as it was sent.
    std::vector<CString> values(kValueCount);
    if (!signedIn || m_profileUpdateClient.IsStopped() ||
        !FetchProfileForm(*this, m_profileUpdateClient, classId, true, values)) {
        values.assign(kValueCount, CString());
        values[kClassId] = classId;
        tavrin::PutTypedValues(values, tavrin::ParseFormBody(form), kTypedFields, std::size(kTypedFields));
    } else {
        const CString tm = values[kTm];
        tavrin::PutTypedValues(values, tavrin::ParseFormBody(form), kTypedFields, std::size(kTypedFields));
        values[kTm] = tm;
    }
    tavrin::EndProfileUpdate(*this, false, tavrin::FailedUpdatePage(ProfileTemplatePath(), values, failure));
}
