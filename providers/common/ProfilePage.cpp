/*
 * Builds and writes the account's profile.htm: a status page from a template, a filled profile
 * page, or a failed-update page that carries back what the user typed. A run starts with
 * BeginProfileRun and ends with EndProfileRead or EndProfileUpdate, each posting account events to
 * the notify window. Posted form bodies are decoded into ordered fields. PutTypedValues maps those
 * fields back into template values, rebuilding option lists through SelectOption.
 */
#include "providers/common/ProfilePage.h"

#include "core/model/Account.h"
#include "core/model/ModelEvents.h"
#include "core/services/FolderUtil.h"
#include "core/services/HttpClient.h"
#include "platform/base/AtomicWrite.h"
#include "platform/base/Time.h"
#include "platform/win/WinMessage.h"
#include "providers/common/Escape.h"
#include "providers/common/PageScrape.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/Session.h"

#include <string>
#include <string_view>

namespace tavrin {

bool WriteProfileStatus(const CString& dataFolder, const char* status)
{
    CString page;
    if (!ReadTemplateFile(GetAppDir() + "\\styles\\common\\profile_status.htm", page))
        return false;
    page.Replace("[当前状态]", status);
    return WriteProfilePage(dataFolder, page);
}

bool WriteProfilePage(const CString& dataFolder, const CString& page)
{
    CreateDirectoryPath(dataFolder);
    return WriteFileAtomic(dataFolder + "\\profile.htm", page.GetString(), static_cast<size_t>(page.GetLength()));
}

CString ProfileReadTime()
{
    const CTime now = CTime::GetCurrentTime();
    CString stamp;
    stamp.Format("%.4d年%.2d月%.2d日 %.2d:%.2d:%.2d", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                 now.GetMinute(), now.GetSecond());
    return stamp;
}

void PostAccountEvent(CAccount* account, WPARAM code)
{
    // Nothing is posted for a null account or one without a notify window. PostMessage does not
    // wait, so the receiver handles the account pointer later.
    if (HWND wnd = account ? account->GetNotifyWnd() : nullptr)
        PostMessage(wnd, WM_ACCOUNT_EVENT, code, reinterpret_cast<LPARAM>(account));
}

void BeginProfileRun(CAccount& account, CHttpClient& client, const char* line, const char* status)
{
    account.Log(line);
    // Event 4 is posted only when the status page was actually written.
    if (WriteProfileStatus(account.GetDataFolder(), status))
        PostAccountEvent(&account, 4);
    ApplyConfiguredProxy(client);
    // A closing account keeps the stop that its teardown set.
    if (!account.IsClosing())
        client.ResetStop();
    // The cookie jar is emptied first, so the client carries only the account's stored cookie.
    client.ClearCookies();
    client.AddCookie(account.GetCookie());
}

bool WriteReadProfile(CAccount& account, bool usable, const CString& page)
{
    // An unusable read never writes, and a failed write is logged the same way as an unusable
    // read.
    if (usable && WriteProfilePage(account.GetDataFolder(), page)) {
        account.Log("[个人档案]读取结束.");
        return true;
    }
    account.Log("[个人档案]未知错误, 读取失败.");
    return false;
}

void EndProfileRead(CAccount& account, bool read)
{
    if (!read)
        WriteProfileStatus(account.GetDataFolder(), "个人档案读取失败.");
    PostAccountEvent(&account, 2);
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

CString FormDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '%' not followed by two hex digits is kept as written. "%4A" becomes the byte 4*16+10
        // = 74 and skips its two digits.
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return CString(out.data(), static_cast<int>(out.size()));
}

} // namespace

FormFields ParseFormBody(const CByteArray* body)
{
    FormFields fields;
    if (!body || body->GetSize() == 0)
        return fields;
    const std::string_view text(reinterpret_cast<const char*>(body->GetData()), static_cast<size_t>(body->GetSize()));
    size_t start = 0;
    // The '<=' lets the pair after the final '&' be read. Empty pairs from "&&" or a trailing '&'
    // are skipped, and a pair without '=' gets an empty value: "a=1&&b" gives (a,1) and (b,).
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            fields.emplace_back(FormDecoded(pair.substr(0, equals)),
                                equals == std::string_view::npos ? CString() : FormDecoded(pair.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

CString SelectOption(const CString& markup, const CString& value)
{
    // Rebuilt from what the page's script reads of each option: its value
    // and its text.
    CString out;
    bool found = false;
    for (const CString& option : AllMatches(markup, "<option[^>]*>[^<]*", Case::Insensitive)) {
        std::vector<CString> groups;
        if (!SearchFirst(option, "<option([^>]*)>([^<]*)", Case::Insensitive, groups) || groups.size() < 3)
            continue;
        CString text = groups[2];
        text.Trim();
        std::vector<CString> attribute;
        // An option without a value attribute takes its trimmed text as its value. The value
        // pattern stops at a quote, a blank or '>'.
        const CString own = SearchFirst(groups[1], "value\\s*=\\s*[\"']?([^\"'\\s>]*)", Case::Insensitive, attribute) &&
                                    attribute.size() > 1
                                ? attribute[1]
                                : text;
        // Only the first option equal to value is selected, so duplicates in the site's list are
        // not selected twice.
        const bool chosen = !found && own == value;
        found = found || chosen;
        out += "<option value=\"" + own + "\"" + (chosen ? " selected" : "") + ">" + text + "</option>";
    }
    // Only a value the page's script reads back whole is added.
    if (!found && !value.IsEmpty() && value.FindOneOf("\"'<> \t\r\n") < 0)
        out += "<option value=\"" + value + "\" selected>" + value + "</option>";
    return out;
}

void PutTypedValues(std::vector<CString>& values, const FormFields& typed, const TypedField* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const TypedField& field = fields[i];
        // Fields whose index lies past the values are skipped. For the rest, the first sent pair
        // with that name is used.
        if (field.index >= values.size())
            continue;
        const CString* sent = nullptr;
        for (const auto& [name, value] : typed) {
            if (name == field.name) {
                sent = &value;
                break;
            }
        }
        CString& value = values[field.index];
        switch (field.kind) {
        case FieldKind::Check:
            // A check box that was not sent is unchecked, so Check clears the value instead of
            // keeping it, unlike the other kinds.
            value = sent ? "checked" : "";
            break;
        case FieldKind::MaleIfOne:
            // Any sent value other than "1", the empty one included, gives the second word.
            if (sent)
                value = *sent == "1" ? "男" : "女";
            break;
        case FieldKind::List:
            if (sent)
                value = SelectOption(value, *sent);
            break;
        case FieldKind::Text:
            if (sent)
                value = *sent;
            break;
        }
    }
}

CString FailedUpdatePage(const CString& templatePath, const std::vector<CString>& values, const char* logLine)
{
    CString page;
    if (!ReadTemplateFile(templatePath, page) || !FillScriptDataBlock(page, "个人资料", values))
        return CString();
    // The reason is the log line's own text, without its "[个人档案]".
    CString reason = logLine;
    const CString prefix = "[个人档案]";
    // Only a leading prefix is removed, and the reason is HTML-escaped before it enters the
    // notice.
    if (reason.Left(prefix.GetLength()) == prefix)
        reason = reason.Mid(prefix.GetLength());
    page.Replace("<!--更新结果-->", "<div class=\"box\"><span class=\"title\">个人档案更新失败.</span> <span class=\"muted\">" +
                                     EscapeHtml(reason) + "</span></div>");
    return page;
}

void EndProfileUpdate(CAccount& account, bool updated, const CString& formPage)
{
    // The typed form page is tried first. The status page is written only when there is no form
    // page or it could not be written, and event 4 follows either write.
    if (!updated) {
        // What the user typed comes back to be sent again; only without it
        // the bare failure page.
        if ((!formPage.IsEmpty() && WriteProfilePage(account.GetDataFolder(), formPage)) ||
            WriteProfileStatus(account.GetDataFolder(), "个人档案更新失败."))
            PostAccountEvent(&account, 4);
    }
    // Event 3 is posted whatever happened above, updated or not.
    PostAccountEvent(&account, 3);
}

} // namespace tavrin
