// How a post is recognised when the site is read back after it: the shown
// text reduced to what was typed, and whether a shown poster is this account.
#pragma once

#include "platform/base/String.h"

#include <string>

class CAccount;

namespace tavrin::p5460 {

// A text of the site reduced to what was typed: no tags, no entities, no
// white space (the site may break lines its own way).
std::string ShownText(CString html);

// Whether a poster shown by the site (member id and name) is this account.
bool IsOwnPost(CAccount* account, const CString& memberId, const CString& name);

} // namespace tavrin::p5460
