/*
 * Turns how an update pass ended into the class log's closing line: the feature's name in
 * brackets, then the end's own text.
 */
#include "providers/common/UpdateEnd.h"

namespace tavrin {

CString UpdateEndLine(const char* feature, UpdateEnd end)
{
    // Done keeps this text, and every other end replaces it.
    const char* text = "更新完成.";
    switch (end) {
    case UpdateEnd::Done:
        break;
    case UpdateEnd::SignInFailed:
        text = "登录失败, 更新失败.";
        break;
    case UpdateEnd::NetworkError:
        text = "网络错误, 更新失败.";
        break;
    case UpdateEnd::BadPage:
        text = "读取网页错误, 更新失败.";
        break;
    case UpdateEnd::Stopped:
        text = "更新已停止.";
        break;
    }
    CString line;
    line.Format("[%s]%s", feature, text);
    return line;
}

} // namespace tavrin
