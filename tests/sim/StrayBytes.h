// Answers with a broken double-byte character near the site's own text: a
// lone lead byte pairs with whatever follows it, so a scan that steps over
// double-byte characters loses its step there and can pass the text by.
#pragma once

#include "tests/sim/Simulator.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::sim {

struct StrayByte {
    const char* name;
    // Put right before and right after every occurrence of the text.
    std::string before;
    std::string after;
};

// The plain answer first, then a lone lead byte right before the text, one
// with Chinese text between it and the text, and one right after the text.
const std::vector<StrayByte>& StrayBytes();

// Serves the route as usual, then puts the stray bytes around every
// occurrence of each text in its answers. `seen` counts the occurrences, so
// that a test knows the site's text was there to be found.
Fault AroundTexts(std::vector<std::string> texts, StrayByte where, std::shared_ptr<std::atomic<int>> seen);

} // namespace tavrin::sim
