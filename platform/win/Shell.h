// The shell's "open": a web address or a local document goes to the desktop's
// default handler; a program is started with its parameters, but only when
// its file exists and can run here. Results above 32 mean success; at most
// 32 they are the documented error codes. Tests install a launcher of their
// own that records instead of starting anything.
#pragma once

#include "platform/base/Types.h"

#include <functional>
#include <string>
#include <vector>

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define ERROR_BAD_FORMAT 11L
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show);
inline HINSTANCE ShellExecute(HWND o, LPCSTR v, LPCSTR f, LPCSTR p, LPCSTR d, INT s)
{
    return ShellExecuteA(o, v, f, p, d, s);
}

namespace tavrin::win {

struct ShellLaunch {
    enum class Kind { OpenWithDesktop, StartProgram };
    Kind kind = Kind::OpenWithDesktop;
    std::string target;                 // a web address, or a native (UTF-8) path
    std::vector<std::string> arguments; // a program's parameters, UTF-8
    std::string folder;                 // a program's working folder, native; empty: ours
    int show = 0;
    // Called, on a thread of the launcher's own, when the desktop's opener
    // started but then failed; LastShellAttempt on that thread says why.
    std::function<void()> failedLater;
};

class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;
    // False when nothing could be started.
    virtual bool Launch(const ShellLaunch& launch) = 0;
};

// What the calling thread's last ShellExecute tried to start (a native path,
// an address or the desktop's opener) and, when that failed, the system's
// reason; the reason is empty after a success.
struct ShellAttempt {
    std::string program;
    std::string reason;
};
ShellAttempt LastShellAttempt();
// For launchers: what they tried, and why it failed (empty: it started).
void NoteShellAttempt(const std::string& program, const std::string& reason);

// A variable this process set in its own environment for itself only (a
// library's setting chosen for this program): programs it starts do not get
// it. A value the user set is not to be named here.
void KeepFromStartedPrograms(const std::string& name);
// Sets (or, with null, removes) a variable for this process only: programs
// it starts get the user's own value, or none, and UserEnvironment tells it.
void SetOwnEnvironment(const std::string& name, const char* value);
// The user's value of a variable, before this process set its own; null
// when there was none.
const char* UserEnvironment(const std::string& name);

// null restores the desktop's launcher. The caller keeps ownership.
void SetShellLauncher(ShellLauncher* launcher);

// ShellExecute that tells every failure through tell: at once on the calling
// thread when nothing could be started, or later on a thread of its own when
// the desktop's opener ends in failure; the call itself never waits for the
// opener. On the thread that tells, LastShellAttempt names what was tried
// and why.
void ShellExecuteTold(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show,
                      std::function<void(HINSTANCE)> tell);

// Splits parameters as a command line is split: blanks separate, double
// quotes group ("" inside quotes is one quote).
std::vector<std::string> SplitParameters(const std::string& parameters);

} // namespace tavrin::win
