/*
 * A headless Engine that parses each page into an HtmlPage instead of showing it, and lets tests
 * follow links, type into and submit forms, focus fields and run edit commands against the
 * clipboard. Each instance registers itself under its host window in a process-wide map guarded by
 * a mutex, and FromHost finds it there. Navigate always raises the before-navigate event through
 * Go. Links and forms go through PageNavigation, which asks the program only while the current
 * page is a local file. Load and LoadContent reset all input state, record the URL in m_history
 * and parse the new page. Typed values are kept per form index in m_typed and override the page's
 * own values when a form is submitted; m_undo keeps earlier values per field for Undo.
 */
#include "platform/browser/HeadlessEngine.h"

#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/browser/BrowserUrl.h"
#include "platform/browser/FormBody.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Focus.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace tavrin::browser {

namespace {

std::mutex g_lock;
std::map<HWND, HeadlessEngine*>& Engines()
{
    // The map is allocated once and never deleted, so lookups and destructors can use it at any
    // point while the process runs.
    static auto* engines = new std::map<HWND, HeadlessEngine*>;
    return *engines;
}

bool ReadWholeFile(const std::string& nativePath, std::string& out)
{
    FILE* f = std::fopen(nativePath.c_str(), "rb");
    if (!f)
        return false;
    char buffer[65536];
    size_t n;
    out.clear();
    // The file is read in 64 KiB chunks. On a read error the function returns false, and out may
    // hold part of the file.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string FileNameOf(const std::string& gbkPath)
{
    std::string native = NativePath(gbkPath);
    size_t slash = native.rfind('/');
    // This is the name a file part shows, taken from the native path split at '/'.
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// Inputs whose type takes typed text, and text areas.
bool TakesText(const HtmlControl& c)
{
    if (c.tag == "textarea")
        return true;
    static const char* const kOthers[] = {"button", "checkbox", "color", "file", "hidden",
                                          "image",  "radio",    "range", "reset", "submit"};
    // Inputs of any type outside this list take text, an empty type included.
    return c.tag == "input" &&
           std::none_of(std::begin(kOthers), std::end(kOthers), [&](const char* type) { return c.type == type; });
}

std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            // strnlen is bounded by the block size, so text stored without a terminator is still
            // read only as far as its block.
            text.assign(bytes, strnlen(bytes, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void PutOnClipboard(HWND owner, const std::string& text)
{
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        // The terminator is copied along with the text, as CF_TEXT requires.
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // The clipboard owns the block only when SetClipboardData succeeds; otherwise it is freed
        // here.
        if (!SetClipboardData(CF_TEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
}

} // namespace

HeadlessEngine::HeadlessEngine(HWND host) : Engine(host)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // A second engine on the same host replaces the first in the map.
    Engines()[host] = this;
}

HeadlessEngine::~HeadlessEngine()
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Engines().find(GetHost());
    // The entry is erased only if it still points to this engine, so destroying a replaced engine
    // leaves its successor registered.
    if (it != Engines().end() && it->second == this)
        Engines().erase(it);
}

HeadlessEngine* HeadlessEngine::FromHost(HWND host)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Engines().find(host);
    return it == Engines().end() ? nullptr : it->second;
}

bool HeadlessEngine::Navigate(const std::string& target)
{
    std::string url = UrlFromTarget(target);
    if (url.empty())
        return false;
    // The program's own navigations always reach its handler.
    Go(url, {}, {});
    return true;
}

std::string HeadlessEngine::GetLocationURL() const
{
    return ProgramUrl(m_location);
}

bool HeadlessEngine::Exec(Command command)
{
    if (m_location.empty())
        return false;
    // Field commands act only while a field is focused and the host really holds the keyboard
    // focus.
    if (m_fieldFocused && GetFocus() == GetHost()) {
        FieldCommand(command);
        return true;
    }
    // Outside a text field there is nothing to cut, paste into or undo, and
    // a copy without a selection leaves the clipboard as it was.
    if (command == Command::SelectAll) {
        // Selecting all on the page selects the page's whole text. m_commands records only the
        // page-level commands that had an effect.
        m_pageSelection = Utf8ToGbk(m_page.text);
        m_commands.push_back(command);
    } else if (command == Command::Copy && !m_pageSelection.empty()) {
        PutOnClipboard(GetHost(), m_pageSelection);
        m_commands.push_back(command);
    }
    return true;
}

void HeadlessEngine::FieldCommand(Command command)
{
    const std::string text = FieldText(m_focusForm, m_focusName);
    // A field's selection is all or nothing: after SelectAll it covers the whole text, and any
    // edit clears it.
    const bool selected = m_fieldSelected && !text.empty();
    switch (command) {
    case Command::SelectAll:
        m_fieldSelected = true;
        break;
    case Command::Copy:
        if (selected)
            PutOnClipboard(GetHost(), text);
        break;
    case Command::Cut:
        if (selected) {
            PutOnClipboard(GetHost(), text);
            EditField(m_focusForm, m_focusName, std::string());
        }
        break;
    case Command::Paste: {
        const std::string pasted = ClipboardText();
        if (!pasted.empty())
            EditField(m_focusForm, m_focusName, (selected ? std::string() : text) + pasted);
        break;
    }
    case Command::Undo: {
        // The focused field's last edit.
        const auto field = std::make_pair(m_focusForm, m_focusName);
        const auto last = std::find_if(m_undo.rbegin(), m_undo.rend(), [&](const auto& e) { return e.first == field; });
        if (last != m_undo.rend()) {
            // SetTyped is used rather than EditField, so an undo adds no undo entry of its own.
            // The forward iterator from std::next(last).base() points to the same element as last,
            // which is then erased.
            SetTyped(m_focusForm, m_focusName, last->second);
            m_undo.erase(std::next(last).base());
            m_fieldSelected = false;
            SetFormInput(true);
        }
        break;
    }
    }
}

bool HeadlessEngine::FocusField(size_t index, const std::string& name)
{
    // Only a control that takes text in that form can have the focus.
    if (!TextField(index, GbkToUtf8(name)))
        return false;
    m_fieldFocused = true;
    m_focusForm = index;
    m_focusName = name;
    m_fieldSelected = false;
    m_pageSelection.clear();
    // As a click in the page gives the pane our focus.
    if (GetFocus() != GetHost())
        SetFocus(GetHost());
    return true;
}

void HeadlessEngine::FocusPage()
{
    m_fieldFocused = false;
    m_fieldSelected = false;
    m_pageSelection.clear();
    if (GetFocus() != GetHost())
        SetFocus(GetHost());
}

bool HeadlessEngine::SelectOnPage(const std::string& gbkText)
{
    // The text must occur in the page's text, compared in UTF-8.
    if (gbkText.empty() || m_page.text.find(GbkToUtf8(gbkText)) == std::string::npos)
        return false;
    FocusPage();
    m_pageSelection = gbkText;
    return true;
}

std::string HeadlessEngine::FieldText(size_t index, const std::string& name) const
{
    // A typed value wins over the value the page gave the field.
    if (index < m_typed.size()) {
        for (const auto& [typedName, value] : m_typed[index])
            if (typedName == name)
                return value;
    }
    const HtmlControl* field = TextField(index, GbkToUtf8(name));
    return field ? Utf8ToGbk(field->value) : std::string();
}

const HtmlControl* HeadlessEngine::TextField(size_t index, const std::string& utf8Name) const
{
    if (index >= m_page.forms.size())
        return nullptr;
    for (const HtmlControl& c : m_page.forms[index].controls)
        if (c.name == utf8Name && TakesText(c))
            return &c;
    return nullptr;
}

void HeadlessEngine::EditField(size_t index, const std::string& gbkName, const std::string& text)
{
    // The field's earlier value is saved before the change so that Undo can restore it.
    m_undo.emplace_back(std::make_pair(index, gbkName), FieldText(index, gbkName));
    SetTyped(index, gbkName, text);
    if (m_fieldFocused && index == m_focusForm && gbkName == m_focusName)
        m_fieldSelected = false;
    SetFormInput(true);
}

void HeadlessEngine::SetTyped(size_t index, const std::string& gbkName, const std::string& value)
{
    // m_typed grows to the number of forms the first time a value is stored; index must be below
    // that number.
    if (m_typed.size() < m_page.forms.size())
        m_typed.resize(m_page.forms.size());
    FieldValues& typed = m_typed[index];
    typed.erase(std::remove_if(typed.begin(), typed.end(), [&](const auto& v) { return v.first == gbkName; }),
                typed.end());
    typed.emplace_back(gbkName, value);
}

void HeadlessEngine::UpdatePlacement()
{
    auto window = tavrin::win::Window::FromHandle(GetHost());
    if (!window)
        return;
    m_placement = window->GetRect();
    m_shown = (window->GetStyle() & WS_VISIBLE) != 0;
}

std::vector<std::pair<std::string, std::string>> HeadlessEngine::GetLinks() const
{
    std::vector<std::pair<std::string, std::string>> links;
    for (const HtmlLink& link : m_page.links)
        links.emplace_back(ProgramUrl(ResolveUrl(m_location, link.href)), Utf8ToGbk(link.text));
    return links;
}

bool HeadlessEngine::FollowLink(const std::string& gbkText)
{
    std::string text = GbkToUtf8(gbkText);
    // The first link whose text matches exactly is followed.
    for (size_t i = 0; i < m_page.links.size(); ++i)
        if (m_page.links[i].text == text)
            return FollowLinkAt(i);
    return false;
}

bool HeadlessEngine::FollowLinkAt(size_t index)
{
    if (index >= m_page.links.size())
        return false;
    std::string url = ResolveUrl(m_location, m_page.links[index].href);
    if (url.empty())
        return false;
    PageNavigation(url, {}, {});
    return true;
}

bool HeadlessEngine::TypeIntoForm(size_t index, const FieldValues& values)
{
    if (index >= m_page.forms.size())
        return false;
    // What is typed into a text field can be undone.
    for (const auto& [name, value] : values) {
        const std::string before = FieldText(index, name);
        // Only a text field whose value changes gets an undo entry; other controls are stored but
        // cannot be undone.
        if (TextField(index, GbkToUtf8(name)) && before != value)
            m_undo.emplace_back(std::make_pair(index, name), before);
        if (m_fieldFocused && index == m_focusForm && name == m_focusName)
            m_fieldSelected = false;
    }
    if (m_typed.size() < m_page.forms.size())
        m_typed.resize(m_page.forms.size());
    FieldValues& typed = m_typed[index];
    for (const auto& field : values) {
        // A name typed again replaces what it had.
        const std::string& name = field.first;
        typed.erase(std::remove_if(typed.begin(), typed.end(), [&](const auto& v) { return v.first == name; }),
                    typed.end());
    }
    // A name listed several times in values keeps every entry; this is how several checkboxes or
    // options of one name are chosen.
    typed.insert(typed.end(), values.begin(), values.end());
    SetFormInput(true);
    return true;
}

bool HeadlessEngine::SubmitForm(size_t index, const FieldValues& submitted, const std::string& submitter)
{
    if (index >= m_page.forms.size())
        return false;
    const HtmlForm& form = m_page.forms[index];
    const std::string& charset = m_page.charset;

    // What was typed before, under the names this submit does not give.
    FieldValues values = submitted;
    if (index < m_typed.size()) {
        for (const auto& typed : m_typed[index]) {
            if (std::none_of(submitted.begin(), submitted.end(), [&](const auto& v) { return v.first == typed.first; }))
                values.push_back(typed);
        }
    }

    // Collects every value given under a name, compared in UTF-8, and reports whether there was
    // one.
    auto given = [&](const std::string& name, std::vector<std::string>* out) {
        bool any = false;
        for (const auto& [n, v] : values) {
            if (GbkToUtf8(n) == name) {
                any = true;
                if (out)
                    out->push_back(GbkToUtf8(v));
            }
        }
        return any;
    };

    // The submit button: the named one, else the form's first.
    const HtmlControl* button = nullptr;
    for (const HtmlControl& c : form.controls) {
        if (c.type == "submit" && !c.disabled &&
            (submitter.empty() ? true : c.name == GbkToUtf8(submitter))) {
            button = &c;
            break;
        }
    }
    // A named submitter that is missing, or disabled, fails the whole submit. Without one, a form
    // with no submit button still sends.
    if (!submitter.empty() && !button)
        return false;

    std::vector<FormEntry> entries;
    std::vector<std::string> picked;
    for (const HtmlControl& c : form.controls) {
        if (c.disabled || c.name.empty())
            continue;
        std::vector<std::string> chosen;
        const bool overridden = given(c.name, &chosen);
        auto isChosen = [&](const std::string& v) {
            return std::find(chosen.begin(), chosen.end(), v) != chosen.end();
        };
        if (c.type == "submit") {
            if (&c == button)
                entries.push_back(FormEntry{c.name, c.value.empty() ? "Submit" : c.value});
        } else if (c.type == "reset" || c.type == "button" || c.type == "image") {
            continue;
        } else if (c.type == "checkbox" || c.type == "radio") {
            // Values given for a checkbox or radio name replace the page's checked state, and are
            // matched against each control's value.
            if (overridden ? isChosen(c.value) : c.checked)
                entries.push_back(FormEntry{c.name, c.value});
        } else if (c.tag == "select") {
            bool any = false;
            for (const HtmlOption& o : c.options) {
                if (!o.disabled && (overridden ? isChosen(o.value) : o.selected)) {
                    entries.push_back(FormEntry{c.name, o.value});
                    any = true;
                    if (!c.multiple)
                        break;
                }
            }
            // A single list with nothing selected shows, and sends, its first option.
            if (!any && !c.multiple && !overridden) {
                for (const HtmlOption& o : c.options) {
                    if (!o.disabled) {
                        entries.push_back(FormEntry{c.name, o.value});
                        break;
                    }
                }
            }
        } else if (c.type == "file") {
            FormEntry e{c.name, {}, true};
            // Only the first path given is used. The part's name and type come from it, and the
            // path is added to picked for the restore below.
            if (!chosen.empty() && !chosen.front().empty()) {
                std::string gbkPath = Utf8ToGbk(chosen.front());
                e.fileName = FileNameOf(gbkPath);
                e.fileType = FileTypeForName(e.fileName);
                ReadWholeFile(NativePath(gbkPath), e.fileData);
                picked.push_back(gbkPath);
            } else {
                e.fileType = "application/octet-stream";
            }
            entries.push_back(std::move(e));
        } else {
            // Other controls send their first given value, or else the page's value.
            entries.push_back(FormEntry{c.name, overridden && !chosen.empty() ? chosen.front() : c.value});
        }
    }

    std::string action = form.action.empty() ? m_location : ResolveUrl(m_location, form.action);
    if (action.empty())
        return false;
    if (form.method == "get") {
        std::string fragment;
        size_t hash = action.find('#');
        if (hash != std::string::npos) {
            fragment = action.substr(hash);
            action.erase(hash);
        }
        // The action's old query is replaced and its fragment kept: "tavrin:find?old#top" with
        // entry q=x gives "tavrin:find?q=x#top". The form's charset goes along so that ProgramUrl
        // keeps the GBK bytes of the query.
        action = action.substr(0, action.find('?')) + "?" + BuildFormQuery(entries, charset) + fragment;
        if (IsProgramAction(action))
            SetFormInput(false);
        PageNavigation(action, {}, {}, charset);
        return true;
    }
    FormBody body = BuildFormBody(entries, form.enctype, charset);
    // Only posts to our own scheme hand their body over; the real engine
    // shows no body for others, so neither does this one.
    if (!IsProgramAction(action)) {
        PageNavigation(action, {}, {});
        return true;
    }
    // What the user gave the form has gone to the program.
    SetFormInput(false);
    // The body goes through RestorePickedFileNames, as the real engine's bodies do, so each picked
    // file part carries its full path.
    PageNavigation(action, "Content-Type: " + body.contentType + "\r\n",
                   RestorePickedFileNames(body.contentType, body.data, picked, charset));
    return true;
}

void HeadlessEngine::PageNavigation(std::string url, std::string headers, std::string postData,
                                    std::string_view formCharset)
{
    // m_location is tested before any load, so what counts is the page the link or form is on.
    if (!IsLocalPage(m_location)) {
        // A page that is not ours never reaches the program: its "tavrin:"
        // actions are dropped, its other links followed without asking.
        if (!IsProgramAction(url))
            Load(url);
        return;
    }
    Go(url, std::move(headers), std::move(postData), formCharset);
}

void HeadlessEngine::Go(const std::string& url, std::string headers, std::string postData,
                        std::string_view formCharset)
{
    BeforeNavigate event;
    event.url = ProgramUrl(url, formCharset);
    event.headers = std::move(headers);
    event.postData = std::move(postData);
    // The handler sees the program's form of the URL; a cancelled navigation leaves the page, its
    // input and m_history untouched.
    if (!RaiseBeforeNavigate(event))
        return;
    // Nothing loads from our own scheme: the page stays.
    if (IsProgramAction(url))
        return;
    Load(url);
}

void HeadlessEngine::ForgetInput()
{
    m_typed.clear();
    m_fieldFocused = false;
    m_fieldSelected = false;
    m_pageSelection.clear();
    m_undo.clear();
    SetFormInput(false);
}

void HeadlessEngine::LoadContent(const std::string& url, const std::string& html)
{
    // The given HTML replaces the page without any file being read, while the URL becomes the
    // location.
    ForgetInput();
    m_location = url;
    m_history.push_back(ProgramUrl(url));
    m_page = ParseHtml(html);
}

void HeadlessEngine::Load(const std::string& url)
{
    ForgetInput();
    m_location = url;
    m_history.push_back(ProgramUrl(url));
    std::string bytes;
    std::string path = FilePathOfUrl(url);
    // Only file: URLs are read from disk. Any other URL, or a file that cannot be read, gives an
    // empty page, and the location and history are still updated.
    if (!path.empty() && ReadWholeFile(path, bytes))
        m_page = ParseHtml(bytes);
    else
        m_page = HtmlPage{};
}

} // namespace tavrin::browser
