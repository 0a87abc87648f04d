// The program's clipboard as the tests fill and read it: text of the code
// page (CF_TEXT).
#pragma once

#include <string>

namespace tavrin::test {

// Puts text on the clipboard; null leaves it empty.
void PutOnClipboard(const char* text);
// The clipboard's text; empty when it holds none or cannot be opened.
std::string ClipboardText();

} // namespace tavrin::test
