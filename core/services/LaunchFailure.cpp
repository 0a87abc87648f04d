/*
 * Builds the message shown when a ShellExecute call fails. It joins the caller's description, the
 * program that the shell last tried on this thread and a reason picked from the returned code.
 */
#include "core/services/LaunchFailure.h"

#include "platform/base/Path.h"
#include "platform/win/Shell.h"

namespace tavrin {

namespace {

// Any ShellExecute code not listed here gets the generic default text.
const char* ReasonOf(ULONG_PTR code)
{
    switch (code) {
    case SE_ERR_FNF:
        return "文件不存在";
    case SE_ERR_PNF:
        return "路径不存在";
    case SE_ERR_ACCESSDENIED:
        return "没有访问权限";
    case ERROR_BAD_FORMAT:
        return "它不是本系统能运行的程序";
    case SE_ERR_NOASSOC:
        return "没有能打开它的程序(例如浏览器)";
    default:
        return "无法启动";
    }
}

} // namespace

CString LaunchFailureText(const CString& what, HINSTANCE result)
{
    const win::ShellAttempt attempt = win::LastShellAttempt();
    CString text = what + "\n尝试启动: " + ShownNativePath(attempt.program) + "\n原因: " +
                   ReasonOf(reinterpret_cast<ULONG_PTR>(result));
    // Extra detail is added in parentheses only when the attempt recorded some.
    if (!attempt.reason.empty())
        text += " (" + ShownNativePath(attempt.reason) + ")";
    return text;
}

} // namespace tavrin
