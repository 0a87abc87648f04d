// One rule for the sites' answers to what the user writes (posts, replies,
// comments, notes, votes, updates, deletes, uploads): a write is done only
// when the site answered with a page of its own, and where the site gives a
// sign of done, only with that sign. Anything less is not confirmed.
#pragma once

#include "platform/base/Array.h"
#include "platform/base/Types.h"

#include <initializer_list>
#include <string_view>

class CHttpClient;

namespace tavrin {

class SessionKeeper;

enum class WriteOutcome { Done, Refused, Unconfirmed };

// What the answer shows of the site's own sign of done. None: the site gives
// no sign, so only an unmistakable non-answer tells a failure.
enum class DoneSign { None, Shown, Missing };

// Whether the answer just received on client says nothing of the write: the
// request failed or was stopped, an error status, an empty answer (a
// redirect answers by its Location), or the site's answer to a request
// without a session (judged by keeper, the account; none, no such
// judgement).
bool IsNonAnswer(CHttpClient& client, BOOL ok, const CByteArray& reply, SessionKeeper* keeper);

// A non-answer is Unconfirmed; an answer holding one of the refusal texts
// (found by their bytes) is Refused; otherwise Done unless the site's sign
// of done is Missing.
WriteOutcome JudgeWrite(CHttpClient& client, BOOL ok, const CByteArray& reply, SessionKeeper* keeper,
                        std::initializer_list<std::string_view> refusals = {}, DoneSign sign = DoneSign::None);

} // namespace tavrin
