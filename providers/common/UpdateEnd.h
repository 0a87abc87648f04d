// How an update pass ended. Its closing line says so: a pass that failed
// never ends with "更新完成", and one the user stopped says it was stopped.
#pragma once

#include "platform/base/String.h"

namespace tavrin {

enum class UpdateEnd { Done, SignInFailed, NetworkError, BadPage, Stopped };

// "[feature]更新完成." or the end's line, e.g. "[留言]网络错误, 更新失败.".
CString UpdateEndLine(const char* feature, UpdateEnd end);

} // namespace tavrin
