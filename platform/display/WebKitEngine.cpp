#include "platform/display/WebKitEngine.h"

#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/browser/BrowserUrl.h"
#include "platform/browser/FormBody.h"
#include "platform/browser/HtmlPage.h"
#include "platform/display/GtkHost.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/WinMessage.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

namespace tavrin::browser {

namespace {

class WebKitEngine;

std::map<WebKitWebView*, WebKitEngine*>& Views()
{
    static auto* views = new std::map<WebKitWebView*, WebKitEngine*>;
    return *views;
}

WebKitEngine* EngineOf(WebKitWebView* view)
{
    auto it = Views().find(view);
    return it == Views().end() ? nullptr : it->second;
}

UINT CallMessage()
{
    static const UINT message = RegisterWindowMessageA("TavrinBrowserCall");
    return message;
}

void FinishCancelled(WebKitURISchemeRequest* request)
{
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "cancelled");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

std::string ReadAll(GInputStream* stream)
{
    std::string out;
    if (!stream)
        return out;
    char buffer[65536];
    for (;;) {
        gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

// Work waiting in our queue: run from the host's message, or dropped when
// the engine goes first.
struct Pending {
    std::function<void()> run;
    std::function<void()> drop;
};

// A button held back until our message loop has dispatched it.
struct Routed {
    UINT message;
    GdkEvent* event;
};

// Input for the page held back: a key, or else an edit command.
struct Held {
    GdkEvent* key;
    Command command;
};

// A key handed to the page carries this mark, so that the copy the view hands
// back when the page did not want it is told from a new key. Keys from the
// desktop carry 0 or 1 there, and two of them can match in every other field
// (the same key twice in one millisecond).
constexpr gint8 kGivenMark = 0x5A;

WebKitWebView* g_anchor = nullptr; // every pane shares its web process

class WebKitEngine final : public Engine {
public:
    explicit WebKitEngine(HWND host);
    ~WebKitEngine() override;

    bool Navigate(const std::string& target) override;
    std::string GetLocationURL() const override;
    bool Exec(Command command) override;
    void UpdatePlacement() override;
    bool OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    WebKitWebView* View() const { return m_view; }
    void Post(Pending pending)
    {
        m_pending.push_back(std::move(pending));
        PostMessageA(GetHost(), CallMessage(), 0, 0);
    }
    bool Raise(BeforeNavigate& event) { return RaiseBeforeNavigate(event); }
    void Load(const std::string& uri);
    bool LoadWaits() const { return m_loadSource != 0 || m_clearing; }
    // The memory cache is empty: the load asked for last starts.
    void StartClearedLoad();
    bool HostMenu(POINT screen) const { return HostShowsContextMenu(screen); }
    void NoteFormInput(bool given) { SetFormInput(given); }
    void NoteFieldFocus(bool focused) { m_fieldFocused = focused; }
    bool HostBox(const std::string& text) const { return HostShowsMessage(text); }

    // Keys and edit commands for the page wait while a press handed to it is
    // not yet in the page: the view sends a press only once the page has
    // taken the pointer moves before it, and a key at once, so a key typed
    // after a click would reach the page first, in the box the user clicked
    // away from. They wait for a copy or cut given before them too, which
    // first asks the page whether it has a selection: typed over the
    // selection first, they would leave it nothing to take.
    void PressGiven();
    void PressArrived();
    void GiveKey(GdkEvent* event);
    void LetKeysGo();
    // The held input goes to the page, in the order given, up to the next
    // wait.
    void RunHeld();
    // The page's answer for the copy or cut asked about: whether it has a
    // selection.
    void EditAnswered(bool selected);

    bool m_programLoad = false;
    bool m_reinjecting = false;
    std::string m_charset = "GBK";
    std::vector<std::string> m_picked; // program paths picked in our file chooser
    std::deque<Routed> m_routed;

private:
    static gboolean StartLoad(gpointer self);

    WebKitWebView* m_view = nullptr;
    WebKitUserContentManager* m_contents = nullptr;
    std::deque<Pending> m_pending;
    std::string m_waitingUri; // the load asked for last, not started yet
    guint m_loadSource = 0;
    bool m_clearing = false; // the engine's memory cache is being emptied before a load
    int m_pressesOwed = 0;                // presses given, not yet seen in the page
    std::deque<Held> m_held;              // oldest first
    guint m_pressWait = 0;                // lets the keys go if the page never tells
    bool m_fieldFocused = false;          // the page's focus is in a text field
    bool m_asking = false;                // a copy or cut waits for the page's answer
    Command m_asked = Command::Copy;      // which of them
};

bool IsPost(WebKitURIRequest* request)
{
    const char* method = webkit_uri_request_get_http_method(request);
    return method && std::strcmp(method, "POST") == 0;
}

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data)
{
    auto* self = static_cast<WebKitEngine*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const std::string uri = webkit_uri_request_get_uri(request);
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (self->m_programLoad && !newWindow) {
        // Asked about already, when the program navigated.
        self->m_programLoad = false;
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    const char* current = webkit_web_view_get_uri(view);
    if (!current || !IsLocalPage(current)) {
        // A page that is not ours never reaches the program.
        if (IsProgramAction(uri) || newWindow)
            webkit_policy_decision_ignore(decision);
        else
            webkit_policy_decision_use(decision);
        return TRUE;
    }
    const WebKitNavigationType navigation = webkit_navigation_action_get_navigation_type(action);
    const bool form = navigation == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
                      navigation == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
    if (IsProgramAction(uri) && (form || IsPost(request)) && !newWindow) {
        // A form sent to our scheme: the scheme request carries its body and
        // raises the event.
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    const bool formGet = form;
    g_object_ref(decision);
    const std::string charset = formGet ? self->m_charset : std::string();
    self->Post(Pending{
        [self, decision, uri, charset, newWindow] {
            BeforeNavigate event;
            event.url = ProgramUrl(uri, charset);
            const bool go = self->Raise(event) && !IsProgramAction(uri);
            if (go && !newWindow) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
                if (go) // No new windows: the page opens in this pane.
                    self->Load(uri);
            }
            g_object_unref(decision);
        },
        [decision] {
            webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
        }});
    return TRUE;
}

void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer)
{
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    WebKitEngine* self = view ? EngineOf(view) : nullptr;
    const char* current = view ? webkit_web_view_get_uri(view) : nullptr;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!self || !current || !IsLocalPage(current)) {
        FinishCancelled(request);
        return;
    }
    // Only forms get this far: a GET form's query is in the page's charset.
    const bool post = method && std::strcmp(method, "POST") == 0;
    BeforeNavigate event;
    event.url = ProgramUrl(webkit_uri_scheme_request_get_uri(request), post ? std::string() : self->m_charset);
    std::string contentType;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
        if (const char* type = soup_message_headers_get_one(headers, "Content-Type"))
            contentType = type;
    if (!contentType.empty())
        event.headers = "Content-Type: " + contentType + "\r\n";
    if (post) {
        GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
        event.postData = RestorePickedFileNames(contentType, ReadAll(body), self->m_picked, self->m_charset);
        if (body)
            g_object_unref(body);
    } else {
        event.headers.clear();
    }
    // What the user gave the form has gone to the program.
    self->NoteFormInput(false);
    g_object_ref(request);
    self->Post(Pending{[self, request, event]() mutable {
                           // Whatever the answer, nothing loads from our scheme: the page stays.
                           self->Raise(event);
                           FinishCancelled(request);
                           g_object_unref(request);
                       },
                       [request] {
                           FinishCancelled(request);
                           g_object_unref(request);
                       }});
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer)
{
    // A refused action leaves the page as it is, without an error page.
    return uri && IsProgramAction(uri);
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    // The charset a GET form's query and a posted file name come in. Only
    // local pages reach the program; reading their file's head ourselves
    // spares a script context in our process after every load.
    if (event == WEBKIT_LOAD_COMMITTED) {
        const char* uri = webkit_web_view_get_uri(view);
        static_cast<WebKitEngine*>(data)->m_charset = LocalPageCharset(uri ? uri : "");
        static_cast<WebKitEngine*>(data)->NoteFormInput(false);
        static_cast<WebKitEngine*>(data)->NoteFieldFocus(false);
    }
}

// Tells the engine when the user types into or changes a form control of the
// page: only events the user caused count, not a script's. And when a press
// has reached the page, before the page's own handlers (which could stop it).
// And whether the page's focus is in a text field, where the edit commands act
// (a script's focus counts: the keys go there all the same).
constexpr char kFormInputHandler[] = "tavrinFormInput";
constexpr char kPressHandler[] = "tavrinPress";
constexpr char kFieldHandler[] = "tavrinField";
constexpr char kFormInputScript[] =
    "(function(){function given(e){var t=e.target;if(e.isTrusted&&t&&t.form!==undefined)"
    "window.webkit.messageHandlers.tavrinFormInput.postMessage(1);}"
    "document.addEventListener('input',given,true);document.addEventListener('change',given,true);"
    "window.addEventListener('pointerdown',function(e){if(e.isTrusted)"
    "window.webkit.messageHandlers.tavrinPress.postMessage(1);},true);"
    "function field(t){return !!t&&(t.tagName=='TEXTAREA'||(t.tagName=='INPUT'&&"
    "!/^(button|checkbox|color|file|hidden|image|radio|range|reset|submit)$/i.test(t.type)));}"
    "function tell(f){window.webkit.messageHandlers.tavrinField.postMessage(f?1:0);}"
    "document.addEventListener('focusin',function(e){tell(field(e.target));},true);"
    "document.addEventListener('focusout',function(){tell(false);},true);})();";

void OnFormInput(WebKitUserContentManager*, gpointer, gpointer data)
{
    auto* self = static_cast<WebKitEngine*>(data);
    // Pages that are not ours are not the user's forms here.
    const char* uri = webkit_web_view_get_uri(self->View());
    if (uri && IsLocalPage(uri))
        self->NoteFormInput(true);
}

void OnPressArrived(WebKitUserContentManager*, gpointer, gpointer data)
{
    static_cast<WebKitEngine*>(data)->PressArrived();
}

void OnFieldFocus(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    static_cast<WebKitEngine*>(data)->NoteFieldFocus(jsc_value_to_boolean(value));
}

WebKitUserContentManager* FormInputWatch()
{
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(kFormInputScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(manager, kFormInputHandler);
    webkit_user_content_manager_register_script_message_handler(manager, kPressHandler);
    webkit_user_content_manager_register_script_message_handler(manager, kFieldHandler);
    return manager;
}

// The host may show its own context menu; then the page's is not shown.
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*, gpointer data)
{
    auto* self = static_cast<WebKitEngine*>(data);
    POINT pt{};
    gdouble x = 0, y = 0;
    if (event && gdk_event_get_coords(event, &x, &y))
        pt = display::gtk::HostToScreen(self->GetHost(), x, y);
    else
        GetCursorPos(&pt);
    return self->HostMenu(pt);
}

// A script's alert goes to the host first; when it shows none, the engine does.
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
{
    auto* self = static_cast<WebKitEngine*>(data);
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT)
        return FALSE;
    const char* text = webkit_script_dialog_get_message(dialog);
    return self->HostBox(Utf8ToGbk(text ? text : ""));
}

gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data)
{
    auto* self = static_cast<WebKitEngine*>(data);
    std::vector<std::string> picked = ChooseFiles(webkit_file_chooser_request_get_select_multiple(request));
    std::vector<std::string> native;
    for (const std::string& path : picked) {
        std::string n = NativePath(path);
        if (!n.empty()) {
            native.push_back(n);
            self->m_picked.push_back(path);
        }
    }
    if (native.empty()) {
        webkit_file_chooser_request_cancel(request);
        return TRUE;
    }
    std::vector<const gchar*> files;
    for (const std::string& n : native)
        files.push_back(n.c_str());
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, files.data());
    return TRUE;
}

// The page's buttons and keys go into our queue through the synthetic-input
// path, as they would reach the host window, in turn with what the frame's
// own surface got: the program's loop sees them (hooks and
// PreTranslateMessage included) and only what it dispatches to the host
// reaches the page. Pointer moves go both ways at once.
gboolean OnViewInput(GtkWidget*, GdkEvent* event, gpointer data)
{
    auto* self = static_cast<WebKitEngine*>(data);
    if (self->m_reinjecting)
        return FALSE;
    HWND host = self->GetHost();
    switch (event->type) {
    case GDK_MOTION_NOTIFY: {
        const POINT pt = display::gtk::HostToScreen(host, event->motion.x, event->motion.y);
        display::gtk::QueueInput([pt] { win::InjectMouseMove(pt.x, pt.y); });
        return FALSE;
    }
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
        // The window system makes double clicks; the page gets its own from the presses.
        return TRUE;
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
        const GdkEventButton& b = event->button;
        const win::MouseButton button = b.button == 3 ? win::MouseButton::Right
                                      : b.button == 2 ? win::MouseButton::Middle
                                                      : win::MouseButton::Left;
        if (b.button < 1 || b.button > 3)
            return FALSE;
        const bool down = event->type == GDK_BUTTON_PRESS;
        const UINT base = button == win::MouseButton::Left ? WM_LBUTTONDOWN
                        : button == win::MouseButton::Right ? WM_RBUTTONDOWN
                                                            : WM_MBUTTONDOWN;
        self->m_routed.push_back(Routed{down ? base : base + 1, gdk_event_copy(event)});
        const POINT pt = display::gtk::HostToScreen(host, b.x, b.y);
        display::gtk::QueueButtonInput(b.button, down, [pt, button, down] {
            win::InjectMouseMove(pt.x, pt.y);
            win::InjectMouseButton(button, down);
        });
        return TRUE;
    }
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE: {
        // A key the page did not want comes back later so that the widgets
        // around the view may have it. It went through our loop already; the
        // view itself must see it again too, or the next key it is given
        // goes to those widgets instead of the page.
        if (event->key.send_event == kGivenMark)
            return FALSE;
        const UINT vk = display::gtk::VirtualKeyFromKeyval(event->key.keyval);
        if (!vk)
            return FALSE;
        const bool down = event->type == GDK_KEY_PRESS;
        const ULONG_PTR serial = display::gtk::HoldKey(event);
        display::gtk::QueueKeyInput(event->key.state, [vk, down, serial] { win::InjectKey(vk, down, serial); });
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The routed button a message of the host stands for.
bool MatchesRouted(const Routed& routed, UINT message)
{
    switch (message) {
    case WM_LBUTTONDBLCLK: message = WM_LBUTTONDOWN; break;
    case WM_RBUTTONDBLCLK: message = WM_RBUTTONDOWN; break;
    case WM_MBUTTONDBLCLK: message = WM_MBUTTONDOWN; break;
    default: break;
    }
    return routed.message == message;
}

void Reinject(WebKitEngine* self, GdkEvent* event)
{
    if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE)
        event->key.send_event = kGivenMark;
    self->m_reinjecting = true;
    gtk_widget_event(GTK_WIDGET(self->View()), event);
    self->m_reinjecting = false;
    gdk_event_free(event);
}

WebKitWebView* Anchor()
{
    if (g_anchor)
        return g_anchor;
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, kActionScheme, OnSchemeRequest, nullptr, nullptr);
    // Local: only local pages may reach it.
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context),
                                                         kActionScheme);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_default_charset(settings, "GBK");
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_anchor = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    g_object_ref_sink(g_anchor);
    g_object_unref(settings);
    return g_anchor;
}

WebKitEngine::WebKitEngine(HWND host) : Engine(host)
{
    // A related view gets the anchor's process, not its settings: without
    // them it would composite on its own, and what a window over the pane
    // left behind would stay unpainted.
    WebKitWebView* anchor = Anchor();
    m_contents = FormInputWatch();
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchor, "settings",
                                          webkit_web_view_get_settings(anchor), "user-content-manager", m_contents,
                                          nullptr));
    g_object_ref_sink(m_view);
    g_signal_connect(m_contents, "script-message-received::tavrinFormInput", G_CALLBACK(OnFormInput), this);
    g_signal_connect(m_contents, "script-message-received::tavrinPress", G_CALLBACK(OnPressArrived), this);
    g_signal_connect(m_contents, "script-message-received::tavrinField", G_CALLBACK(OnFieldFocus), this);
    Views()[m_view] = this;
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(m_view, "run-file-chooser", G_CALLBACK(OnFileChooser), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    for (const char* signal :
         {"button-press-event", "button-release-event", "key-press-event", "key-release-event", "motion-notify-event"})
        g_signal_connect(m_view, signal, G_CALLBACK(OnViewInput), this);
    display::gtk::AttachWidget(host, GTK_WIDGET(m_view));
}

WebKitEngine::~WebKitEngine()
{
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_contents, this);
    if (m_loadSource)
        g_source_remove(m_loadSource);
    while (!m_pending.empty()) {
        Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        p.drop();
    }
    for (Routed& r : m_routed)
        gdk_event_free(r.event);
    if (m_pressWait)
        g_source_remove(m_pressWait);
    for (Held& held : m_held)
        if (held.key)
            gdk_event_free(held.key);
    Views().erase(m_view);
    display::gtk::DetachWidget(GetHost());
    g_object_unref(m_view);
    g_object_unref(m_contents);
}

bool WebKitEngine::Navigate(const std::string& target)
{
    const std::string url = UrlFromTarget(target);
    if (url.empty())
        return false;
    BeforeNavigate event;
    event.url = ProgramUrl(url);
    if (!RaiseBeforeNavigate(event) || IsProgramAction(url))
        return true;
    Load(url);
    return true;
}

void WebKitEngine::Load(const std::string& uri)
{
    // The page's engine shares our core: a load starts once our windows have
    // painted what the same call changed (an idle runs after the frame), and
    // a load asked for again before it started gives way to the newer one.
    // The page being left takes what the user gave it along.
    NoteFormInput(false);
    m_waitingUri = uri;
    if (!m_loadSource && !m_clearing)
        m_loadSource = g_idle_add(StartLoad, this);
}

void OnCacheCleared(GObject* manager, GAsyncResult* result, gpointer data)
{
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
    auto* view = static_cast<WebKitWebView*>(data);
    // The engine may have gone meanwhile; the view it had is still ours.
    if (WebKitEngine* self = EngineOf(view))
        self->StartClearedLoad();
    g_object_unref(view);
}

gboolean WebKitEngine::StartLoad(gpointer data)
{
    auto* self = static_cast<WebKitEngine*>(data);
    self->m_loadSource = 0;
    // The engine keeps what it loaded in memory, and a local file never
    // expires there: a picture or page the program wrote anew under a name
    // shown before (a new verification picture, a photo that arrived) would
    // show as it was. Every pane shares that memory, so it is emptied
    // before each load the program asks for.
    self->m_clearing = true;
    g_object_ref(self->m_view);
    webkit_website_data_manager_clear(webkit_web_view_get_website_data_manager(self->m_view),
                                      WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, OnCacheCleared, self->m_view);
    return G_SOURCE_REMOVE;
}

void WebKitEngine::StartClearedLoad()
{
    m_clearing = false;
    m_programLoad = true;
    webkit_web_view_load_uri(m_view, m_waitingUri.c_str());
}

std::string WebKitEngine::GetLocationURL() const
{
    if (LoadWaits())
        return ProgramUrl(m_waitingUri);
    const char* uri = webkit_web_view_get_uri(m_view);
    return uri ? ProgramUrl(uri) : std::string();
}

const char* EditingCommandName(Command command)
{
    switch (command) {
    case Command::Copy: return WEBKIT_EDITING_COMMAND_COPY;
    case Command::SelectAll: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case Command::Cut: return WEBKIT_EDITING_COMMAND_CUT;
    case Command::Paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case Command::Undo: return WEBKIT_EDITING_COMMAND_UNDO;
    }
    return WEBKIT_EDITING_COMMAND_COPY;
}

// Whether the page has something to copy or cut: a selection in the focused
// text field, else in the focused frame. The engine's own answer will not do:
// it lets a copy go with a mere caret in the page, and that copy empties the
// clipboard. Run in a world of its own, so that no page script can change the
// answer. A frame of another origin cannot be read; the engine decides there.
constexpr char kSelectionWorld[] = "tavrinSelection";
constexpr char kSelectionScript[] =
    "(function(){var d=document;for(;;){var e=d.activeElement;"
    "if(e&&(e.tagName=='IFRAME'||e.tagName=='FRAME')){var c=null;try{c=e.contentDocument;}catch(x){}"
    "if(!c)return true;d=c;continue;}"
    "if(e&&(e.tagName=='INPUT'||e.tagName=='TEXTAREA')){var s=null,t=null;"
    "try{s=e.selectionStart;t=e.selectionEnd;}catch(x){}if(s!==null&&s!==undefined)return s!==t;}"
    "var g=d.getSelection();return !!g&&!g.isCollapsed;}})()";

void OnSelectionRead(GObject* source, GAsyncResult* result, gpointer)
{
    auto* view = WEBKIT_WEB_VIEW(source);
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, nullptr);
    const bool selected = value && jsc_value_to_boolean(value);
    if (value)
        g_object_unref(value);
    // The engine may have gone meanwhile; the view it had is still ours.
    if (WebKitEngine* self = EngineOf(view))
        self->EditAnswered(selected);
    g_object_unref(view);
}

bool WebKitEngine::Exec(Command command)
{
    if (!webkit_web_view_get_uri(m_view))
        return false;
    // Undo would take back an edit of a field the user has left.
    const bool fieldOnly = command == Command::Cut || command == Command::Paste || command == Command::Undo;
    if (!fieldOnly || (m_fieldFocused && GetFocus() == GetHost())) {
        m_held.push_back(Held{nullptr, command});
        RunHeld();
    }
    return true;
}

void WebKitEngine::RunHeld()
{
    while (m_pressesOwed == 0 && !m_asking && !m_held.empty()) {
        const Held held = m_held.front();
        m_held.pop_front();
        if (held.key) {
            Reinject(this, held.key);
        } else if (held.command == Command::Copy || held.command == Command::Cut) {
            // Without a selection the engine would still claim the clipboard,
            // and the text another program copied there would be lost.
            m_asking = true;
            m_asked = held.command;
            g_object_ref(m_view);
            webkit_web_view_evaluate_javascript(m_view, kSelectionScript, -1, kSelectionWorld, nullptr, nullptr,
                                                OnSelectionRead, nullptr);
        } else {
            webkit_web_view_execute_editing_command(m_view, EditingCommandName(held.command));
        }
    }
}

void WebKitEngine::EditAnswered(bool selected)
{
    m_asking = false;
    if (selected)
        webkit_web_view_execute_editing_command(m_view, EditingCommandName(m_asked));
    RunHeld();
}

void WebKitEngine::UpdatePlacement()
{
    display::gtk::PlaceWidget(GetHost());
}

bool WebKitEngine::OnHostMessage(UINT message, WPARAM, LPARAM, LRESULT* result)
{
    if (message == CallMessage()) {
        if (!m_pending.empty()) {
            Pending p = std::move(m_pending.front());
            m_pending.pop_front();
            p.run();
        }
        *result = 0;
        return true;
    }
    if (message == WM_SETFOCUS) {
        // Our focus came to the pane: the page takes the keyboard.
        if (!gtk_widget_has_focus(GTK_WIDGET(m_view)))
            gtk_widget_grab_focus(GTK_WIDGET(m_view));
        return false;
    }
    if (message == WM_KILLFOCUS) {
        display::gtk::ReleaseFocus(GetHost());
        return false;
    }
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
        // The desktop may have given the key to the frame's own surface, typed
        // before the page had its focus: it is the page's all the same.
        GdkEvent* event = display::gtk::TakeHeldKey(static_cast<ULONG_PTR>(GetMessageExtraInfo()));
        if (!event)
            return false;
        GiveKey(event);
        *result = 0;
        return true;
    }
    for (auto it = m_routed.begin(); it != m_routed.end(); ++it) {
        if (!MatchesRouted(*it, message))
            continue;
        // Earlier held input that never arrived here was swallowed.
        for (auto old = m_routed.begin(); old != it; ++old)
            gdk_event_free(old->event);
        GdkEvent* event = it->event;
        m_routed.erase(m_routed.begin(), it + 1);
        // A click gives the pane our focus, as a browser control takes it.
        const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
        if (press && GetFocus() != GetHost())
            SetFocus(GetHost());
        Reinject(this, event);
        if (press)
            PressGiven();
        *result = 0;
        return true;
    }
    return false;
}

// A press the page never tells of (one on a scroll bar, or in a page that is
// going) holds the keys no longer than this.
constexpr guint kPressWaitMs = 500;

void WebKitEngine::PressGiven()
{
    ++m_pressesOwed;
    if (m_pressWait)
        g_source_remove(m_pressWait);
    m_pressWait = g_timeout_add(
        kPressWaitMs,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<WebKitEngine*>(data);
            self->m_pressWait = 0;
            self->LetKeysGo();
            return G_SOURCE_REMOVE;
        },
        this);
}

void WebKitEngine::PressArrived()
{
    if (m_pressesOwed > 0 && --m_pressesOwed == 0)
        LetKeysGo();
}

void WebKitEngine::LetKeysGo()
{
    m_pressesOwed = 0;
    if (m_pressWait)
        g_source_remove(m_pressWait);
    m_pressWait = 0;
    RunHeld();
}

void WebKitEngine::GiveKey(GdkEvent* event)
{
    m_held.push_back(Held{event, Command::Copy});
    RunHeld();
}

} // namespace

std::unique_ptr<Engine> CreateWebKitEngine(HWND host)
{
    return std::make_unique<WebKitEngine>(host);
}

bool IsWebKitLoading(HWND host)
{
    for (auto& [view, engine] : Views())
        if (engine->GetHost() == host)
            return engine->LoadWaits() || webkit_web_view_is_loading(view);
    return false;
}

namespace {
void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* done = static_cast<std::function<void(const std::string&)>*>(data);
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
    std::string text;
    if (value) {
        gchar* s = jsc_value_to_string(value);
        text = s ? s : "";
        g_free(s);
        g_object_unref(value);
    }
    (*done)(text);
    delete done;
}
} // namespace

bool RunWebKitScript(HWND host, const std::string& utf8Script, std::function<void(const std::string&)> done)
{
    for (auto& [view, engine] : Views()) {
        if (engine->GetHost() == host) {
            webkit_web_view_evaluate_javascript(view, utf8Script.c_str(), -1, nullptr, nullptr, nullptr, OnScriptDone,
                                                new std::function<void(const std::string&)>(std::move(done)));
            return true;
        }
    }
    return false;
}

} // namespace tavrin::browser
