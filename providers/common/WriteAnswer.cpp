/*
 * Judges a site's answer to a write. IsNonAnswer rules out answers that say nothing of the write;
 * for a real answer, JudgeWrite looks for refusal texts before it weighs the done sign.
 */
#include "providers/common/WriteAnswer.h"

#include "core/services/HttpClient.h"
#include "providers/common/PageScrape.h"

namespace tavrin {

bool IsNonAnswer(CHttpClient& client, BOOL ok, const CByteArray& reply, SessionKeeper* keeper)
{
    if (!ok || client.IsStopped())
        return true;
    const int status = client.GetStatusCode();
    // A status outside 100–399, such as 0 or 404, says nothing of the write.
    if (status < 100 || status >= 400)
        return true;
    // A redirect answers by where it leads; any other answer by its page.
    const bool redirect = status >= 300 && !client.GetLocation().IsEmpty();
    if (!redirect && reply.GetSize() == 0)
        return true;
    return keeper && keeper->IsSignedOutAnswer(client, reply);
}

WriteOutcome JudgeWrite(CHttpClient& client, BOOL ok, const CByteArray& reply, SessionKeeper* keeper,
                        std::initializer_list<std::string_view> refusals, DoneSign sign)
{
    if (IsNonAnswer(client, ok, reply, keeper))
        return WriteOutcome::Unconfirmed;
    // A refusal text wins even where the done sign is Shown.
    for (std::string_view refusal : refusals) {
        if (HoldsText(reply, refusal))
            return WriteOutcome::Refused;
    }
    return sign == DoneSign::Missing ? WriteOutcome::Unconfirmed : WriteOutcome::Done;
}

} // namespace tavrin
