// What the providers' personal-profile operations share: the status page
// and the filled page in the account's "profile.htm", the reading time, and
// the account events.
#pragma once

#include "platform/base/Array.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <utility>
#include <vector>

class CAccount;
class CHttpClient;

namespace tavrin {

// The common status template with every "[当前状态]" replaced by status,
// written as "profile.htm" of the data folder; false when the template
// cannot be read or the page not written.
bool WriteProfileStatus(const CString& dataFolder, const char* status);
// Writes page as "profile.htm" of the data folder, creating the folder.
bool WriteProfilePage(const CString& dataFolder, const CString& page);
// The local time now as "%.4d年%.2d月%.2d日 %.2d:%.2d:%.2d".
CString ProfileReadTime();
// Posts WM_ACCOUNT_EVENT with code to the account's notify window.
void PostAccountEvent(CAccount* account, WPARAM code);

// The start of a profile read or update: the log line, the status page
// (event 4 when written), and the client readied with the proxy and the
// account's cookie (its stop kept while the account closes).
void BeginProfileRun(CAccount& account, CHttpClient& client, const char* line, const char* status);
// Writes the filled profile page when the read gave a usable page and logs
// the outcome; true when written.
bool WriteReadProfile(CAccount& account, bool usable, const CString& page);
// The end of a read: the failure status page unless read, then event 2.
void EndProfileRead(CAccount& account, bool read);
// The fields of a urlencoded form body, decoded, in order.
using FormFields = std::vector<std::pair<CString, CString>>;
FormFields ParseFormBody(const CByteArray* body);

// How a field the user sent goes back into a template value.
enum class FieldKind {
    Text,      // the value as typed
    Check,     // "checked" when the box was sent, else empty
    List,      // the site's option list with the sent value selected
    MaleIfOne, // "男" for "1", else "女"
};
struct TypedField {
    size_t index; // of the template value
    const char* name;
    FieldKind kind;
};
// Puts what the user sent into the template values; a text field not sent
// keeps its value.
void PutTypedValues(std::vector<CString>& values, const FormFields& typed, const TypedField* fields, size_t count);
// The option list markup with only the option of value selected; a value
// the list lacks is added as an option of its own.
CString SelectOption(const CString& markup, const CString& value);

// The profile template filled with values and told as an update that
// failed with the log line: the template's "<!--更新结果-->" becomes the
// notice. Empty when the template cannot be read or has no data block.
CString FailedUpdatePage(const CString& templatePath, const std::vector<CString>& values, const char* logLine);

// The end of an update: unless updated, the form page given (what the user
// typed, to send again) or, without one, the failure status page; event 4
// when written, then event 3.
void EndProfileUpdate(CAccount& account, bool updated, const CString& formPage = CString());

} // namespace tavrin
