// What the headless engine knows of a loaded page: its charset, its text,
// its links and its forms with their controls. A small tolerant scanner, not a
// renderer: enough to follow a link or submit a form as a browser would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin::browser {

struct HtmlOption {
    std::string value; // the value attribute, else the text
    bool selected = false;
    bool disabled = false;
};

struct HtmlControl {
    std::string tag;  // "input", "textarea", "select", "button"
    std::string type; // lower case; "text" when absent on an input, "submit" on a button
    std::string name;
    std::string value;
    bool checked = false;
    bool disabled = false;
    bool multiple = false;
    std::vector<HtmlOption> options;
};

struct HtmlForm {
    std::string action;  // as written
    std::string method;  // lower case, "get" when absent
    std::string enctype; // lower case, the urlencoded type when absent or unknown
    std::vector<HtmlControl> controls;
};

struct HtmlLink {
    std::string href; // as written
    std::string text; // the link's text, white space collapsed
};

// Every text field is UTF-8; the page's own bytes are converted from its charset.
struct HtmlPage {
    std::string charset = "GBK"; // "GBK" or "UTF-8"
    // The text a selection of the whole page holds: what stands outside tags,
    // white space collapsed; scripts, styles, the title and the text of form
    // controls left out, as a browser leaves them out of a copy.
    std::string text;
    std::vector<HtmlLink> links;
    std::vector<HtmlForm> forms;
};

// The charset a page declares in a meta element ("GBK" for the GB labels and
// for pages that declare none, as our pages are; "UTF-8" for UTF-8).
std::string DetectCharset(std::string_view bytes);
// The charset of a local page, from the head of its file, as the engine
// reads it; "GBK" for other pages and for a file that cannot be read.
std::string LocalPageCharset(std::string_view url);
HtmlPage ParseHtml(std::string_view bytes);

} // namespace tavrin::browser
