/*
 * Lists the stray-byte placements that tests go through, and builds a fault that rewrites each
 * answer body. The fault puts the chosen bytes around every occurrence it finds of each given
 * text, and counts each occurrence in the shared counter.
 */
#include "tests/sim/StrayBytes.h"

#include <utility>

namespace tavrin::sim {

const std::vector<StrayByte>& StrayBytes()
{
    static const std::vector<StrayByte> all = {
        {"plain", "", ""},
        {"a lead byte right before", "\x81", ""},
        {"a lead byte with Chinese text between", "\x81第一", ""},
        {"a lead byte right after", "", "\x81"},
    };
    return all;
}

Fault AroundTexts(std::vector<std::string> texts, StrayByte where, std::shared_ptr<std::atomic<int>> seen)
{
    return Fault::Rewritten([texts = std::move(texts), where = std::move(where),
                             seen = std::move(seen)](const Request&, Response& response) {
        for (const std::string& text : texts) {
            for (size_t at = response.body.find(text); at != std::string::npos;
                 at = response.body.find(text, at + where.before.size() + text.size() + where.after.size())) {
                ++*seen;
                // The after-bytes go in first, so the offset of the later insertion at `at` is not
                // shifted.
                response.body.insert(at + text.size(), where.after);
                response.body.insert(at, where.before);
            }
        }
    });
}

} // namespace tavrin::sim
