// The headless engine: loads local pages without showing them, records what
// it loaded, and lets a test follow a link or submit a form of the loaded
// page. The event it raises is the one the WebKit engine raises for the same
// action: the same URL text, the same form bytes (built as the engine builds
// them, picked files carrying their full path), the same rules for pages
// that are not ours.
#pragma once

#include "platform/browser/Browser.h"
#include "platform/browser/HtmlPage.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::browser {

class HeadlessEngine final : public Engine {
public:
    explicit HeadlessEngine(HWND host);
    ~HeadlessEngine() override;

    // The headless engine of a host window, or null.
    static HeadlessEngine* FromHost(HWND host);

    bool Navigate(const std::string& target) override;
    std::string GetLocationURL() const override;
    bool Exec(Command command) override;
    void UpdatePlacement() override;

    // Pages loaded, oldest first, as the program sees their URLs.
    const std::vector<std::string>& GetHistory() const { return m_history; }
    // The commands that acted on the page itself, with no text field
    // focused, oldest first: select all, and copy when the page has a
    // selection.
    const std::vector<Command>& GetCommands() const { return m_commands; }
    // The host's rectangle (parent coordinates) and visibility at the last placement.
    RECT GetPlacement() const { return m_placement; }
    bool IsShown() const { return m_shown; }

    // Shows the given page as if it had been loaded from url (an engine URL):
    // for pages the headless engine cannot fetch, such as remote ones.
    void LoadContent(const std::string& url, const std::string& html);

    // The loaded page's links: URL as the program would see it and text, GBK.
    std::vector<std::pair<std::string, std::string>> GetLinks() const;
    size_t GetFormCount() const { return m_page.forms.size(); }

    // Follows the first link whose text (GBK) is the given one, or by index.
    // False when there is no such link.
    bool FollowLink(const std::string& gbkText);
    bool FollowLinkAt(size_t index);

    // What the user gave a form, GBK, by control name. A name given here
    // replaces the page's state for every control of that name: text fields
    // take the value; check boxes, radio buttons and options are chosen when
    // their value is among the given ones; a file input takes the program
    // path picked for it (empty: none). Names not given keep the page's state.
    using FieldValues = std::vector<std::pair<std::string, std::string>>;
    // The user types into (or picks for) controls of form number index: the
    // page keeps the values until it is left, and a later submit sends them
    // unless it gives the name again. False when there is no such form.
    bool TypeIntoForm(size_t index, const FieldValues& values);
    // Submits form number index with the named submit button (the form's
    // first one when empty). False when there is no such form.
    bool SubmitForm(size_t index, const FieldValues& values = {}, const std::string& submitter = {});

    // A click into a text field (an input that takes text, or a text area)
    // of form number index, by name (GBK): the pane takes our focus and the
    // caret goes to the end of the field's text. False when there is none.
    bool FocusField(size_t index, const std::string& name);
    // A click on the page away from its text fields; it clears the page's
    // selection.
    void FocusPage();
    // A drag over text the page shows (GBK), away from its text fields: the
    // page's selection, which a copy puts on the clipboard. False when the
    // page does not show that text.
    bool SelectOnPage(const std::string& gbkText);
    // The text a text field shows (GBK): the page's, or what the user gave it.
    std::string FieldText(size_t index, const std::string& name) const;

    // A right click in the page at the screen point, and a script's alert
    // (GBK): true when the engine shows its own menu or box, false when the
    // host showed one.
    bool ContextMenu(POINT screen) { return !HostShowsContextMenu(screen); }
    bool Alert(const std::string& gbkText) { return !HostShowsMessage(gbkText); }

private:
    // A navigation started by the loaded page.
    // formCharset: the charset of a GET form's query in the URL.
    void PageNavigation(std::string url, std::string headers, std::string postData,
                        std::string_view formCharset = {});
    // Raises the event and loads; url is an engine URL.
    void Go(const std::string& url, std::string headers, std::string postData, std::string_view formCharset = {});
    void Load(const std::string& url);
    // A new page: nothing typed, focused or to undo.
    void ForgetInput();
    const HtmlControl* TextField(size_t index, const std::string& utf8Name) const;
    // The field gets new text (GBK); the old one can be undone.
    void EditField(size_t index, const std::string& gbkName, const std::string& text);
    // The command acting on the focused text field.
    void FieldCommand(Command command);
    void SetTyped(size_t index, const std::string& gbkName, const std::string& value);

    std::string m_location; // engine URL of the loaded page
    HtmlPage m_page;
    std::vector<FieldValues> m_typed; // by form index, what the user gave
    // The page's focused text field (GBK name), which has our focus while the
    // host has it; its whole text selected, else the caret at its end.
    bool m_fieldFocused = false;
    size_t m_focusForm = 0;
    std::string m_focusName;
    bool m_fieldSelected = false;
    std::string m_pageSelection; // GBK; empty: nothing selected on the page
    // The texts the fields had before each edit, last one last.
    std::vector<std::pair<std::pair<size_t, std::string>, std::string>> m_undo;
    std::vector<std::string> m_history;
    std::vector<Command> m_commands;
    RECT m_placement{};
    bool m_shown = false;
};

} // namespace tavrin::browser
