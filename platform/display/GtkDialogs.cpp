// The desktop's message box and file chooser. Each runs modal to its owner
// inside our own message loop, so the program's windows keep painting, its
// timers keep running and a box may open inside another.
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/browser/Browser.h"
#include "platform/display/Desktop.h"
#include "platform/display/GtkHost.h"
#include "platform/display/GtkParts.h"
#include "platform/display/MessageBoxButtons.h"
#include "platform/win/FileDialog.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <map>
#include <vector>

namespace tavrin::display::gtk {

namespace {

struct OpenDialog {
    GtkWidget* dialog;
    std::map<int, int> responses; // our answer -> GTK response
};

std::vector<OpenDialog>& OpenDialogs()
{
    static auto* dialogs = new std::vector<OpenDialog>;
    return *dialogs;
}

struct Run {
    int response = 0;
    bool done = false;
    DWORD thread = 0;
};

void OnResponse(GtkDialog*, gint response, gpointer data)
{
    auto* run = static_cast<Run*>(data);
    run->response = response;
    run->done = true;
    PostThreadMessageA(run->thread, WM_NULL, 0, 0); // wakes our loop
}

// The dialog's own handler answers a close from the title bar and then lets
// the toolkit destroy the dialog; it stays until its caller is done with it.
gboolean KeepOnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

// A dialog destroyed under the run (its owner went) answers as closed.
void OnDestroy(GtkWidget*, gpointer data)
{
    auto* run = static_cast<Run*>(data);
    if (!run->done) {
        run->response = GTK_RESPONSE_DELETE_EVENT;
        run->done = true;
        PostThreadMessageA(run->thread, WM_NULL, 0, 0);
    }
}

// A dialog of ours, alive while its caller reads its answer, whatever the
// toolkit does to it meanwhile; destroyed at the end of the caller's scope.
class HeldDialog {
public:
    explicit HeldDialog(GtkWidget* dialog) : m_dialog(GTK_WIDGET(g_object_ref(dialog))) {}
    ~HeldDialog()
    {
        gtk_widget_destroy(m_dialog);
        g_object_unref(m_dialog);
    }
    HeldDialog(const HeldDialog&) = delete;
    HeldDialog& operator=(const HeldDialog&) = delete;

private:
    GtkWidget* m_dialog;
};

const char* Label(int answer)
{
    // The system's own button texts (UTF-8 for GTK).
    switch (answer) {
    case IDOK: return reinterpret_cast<const char*>(u8"确定");
    case IDCANCEL: return reinterpret_cast<const char*>(u8"取消");
    case IDABORT: return reinterpret_cast<const char*>(u8"中止(_A)");
    case IDRETRY: return reinterpret_cast<const char*>(u8"重试(_R)");
    case IDIGNORE: return reinterpret_cast<const char*>(u8"忽略(_I)");
    case IDYES: return reinterpret_cast<const char*>(u8"是(_Y)");
    case IDNO: return reinterpret_cast<const char*>(u8"否(_N)");
    case IDTRYAGAIN: return reinterpret_cast<const char*>(u8"重试(_T)");
    case IDCONTINUE: return reinterpret_cast<const char*>(u8"继续(_C)");
    default: return "?";
    }
}

GtkMessageType Kind(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case MB_ICONEXCLAMATION: return GTK_MESSAGE_WARNING;
    case MB_ICONASTERISK: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
    }
}

// The desktop's picture for the box's kind; null for a box without one.
const char* IconName(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "dialog-error";
    case MB_ICONQUESTION: return "dialog-question";
    case MB_ICONEXCLAMATION: return "dialog-warning";
    case MB_ICONASTERISK: return "dialog-information";
    default: return nullptr;
    }
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    const MessageBoxButtons buttons = GetMessageBoxButtons(type);
    GtkWidget* dialog = gtk_message_dialog_new(GtkWindowOf(owner), GTK_DIALOG_DESTROY_WITH_PARENT, Kind(type),
                                               GTK_BUTTONS_NONE, "%s", GbkToUtf8(text).c_str());
    // The message dialog of this toolkit version shows no picture of its own:
    // ours goes before the text, in the row that holds it.
    GtkWidget* row = gtk_widget_get_parent(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog)));
    if (const char* icon = IconName(type); icon && GTK_IS_BOX(row)) {
        GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(image, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
        gtk_box_reorder_child(GTK_BOX(row), image, 0);
        gtk_widget_show(image);
    }
    gtk_window_set_title(GTK_WINDOW(dialog), GbkToUtf8(caption).c_str());
    OpenDialog open{dialog, {}};
    for (int answer : buttons.answers) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), Label(answer), answer);
        open.responses[answer] = answer;
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.defaultAnswer);
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    OpenDialogs().push_back(open);
    const HeldDialog held(dialog);
    const int response = RunDialog(dialog, owner, buttons.closeAnswer);
    return response > 0 ? response : buttons.closeAnswer;
}

std::vector<std::string> ChooseFilesFromDesktop(bool multiple)
{
    HWND owner = GetActiveWindow();
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        reinterpret_cast<const char*>(u8"选择文件"), GtkWindowOf(owner), GTK_FILE_CHOOSER_ACTION_OPEN, Label(IDCANCEL),
        GTK_RESPONSE_CANCEL, reinterpret_cast<const char*>(u8"打开(_O)"), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    // In a folder, not the recent list: a path typed while the recent list is
    // still loading is wiped when the chooser then switches to folder mode.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());
    OpenDialogs().push_back(OpenDialog{dialog, {{IDOK, GTK_RESPONSE_ACCEPT}, {IDCANCEL, GTK_RESPONSE_CANCEL}}});
    const HeldDialog held(dialog);
    std::vector<std::string> picked;
    if (RunDialog(dialog, owner, GTK_RESPONSE_CANCEL) == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* f = files; f; f = f->next) {
            picked.push_back(ProgramPath(static_cast<const char*>(f->data)).Str());
            g_free(f->data);
        }
        g_slist_free(files);
    }
    return picked;
}

// The open and save dialogs of the window system: the chooser starts in the
// request's folder with its name, shows its filters and leaves the overwrite
// question to the caller.
bool ChooseFileForDialog(const win::FileDialogRequest& request, std::string& path, int& filterIndex)
{
    const GtkFileChooserAction action = request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* accept = request.save ? reinterpret_cast<const char*>(u8"保存(_S)") : reinterpret_cast<const char*>(u8"打开(_O)");
    const std::string title = !request.title.empty() ? GbkToUtf8(request.title)
                              : request.save        ? reinterpret_cast<const char*>(u8"另存为")
                                                    : reinterpret_cast<const char*>(u8"打开");
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), GtkWindowOf(request.owner), action, Label(IDCANCEL),
                                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    std::vector<GtkFileFilter*> filters;
    for (const auto& [description, patterns] : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, GbkToUtf8(description).c_str());
        size_t start = 0;
        while (start <= patterns.size()) {
            size_t end = patterns.find(';', start);
            if (end == std::string::npos)
                end = patterns.size();
            if (end > start)
                gtk_file_filter_add_pattern(filter, GbkToUtf8(patterns.substr(start, end - start)).c_str());
            start = end + 1;
        }
        gtk_file_chooser_add_filter(chooser, filter); // the chooser owns it
        filters.push_back(filter);
    }
    if (request.filterIndex >= 1 && request.filterIndex <= static_cast<int>(filters.size()))
        gtk_file_chooser_set_filter(chooser, filters[request.filterIndex - 1]);
    const std::string folder = request.folder.empty() ? std::string() : NativePath(request.folder);
    if (!folder.empty())
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (request.save && !request.name.empty())
        gtk_file_chooser_set_current_name(chooser, GbkToUtf8(request.name).c_str());
    OpenDialogs().push_back(OpenDialog{dialog, {{IDOK, GTK_RESPONSE_ACCEPT}, {IDCANCEL, GTK_RESPONSE_CANCEL}}});
    const HeldDialog held(dialog);
    bool chosen = false;
    if (RunDialog(dialog, request.owner, GTK_RESPONSE_CANCEL) == GTK_RESPONSE_ACCEPT) {
        if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
            path = ProgramPath(file).Str();
            chosen = !path.empty();
            g_free(file);
        }
        GtkFileFilter* used = gtk_file_chooser_get_filter(chooser);
        for (size_t i = 0; i < filters.size(); ++i)
            if (filters[i] == used)
                filterIndex = static_cast<int>(i + 1);
    }
    return chosen;
}

// Minimised by the desktop, as the window manager's own record has it now.
// Our copy of the window's state follows the desktop's events, and those may
// still be on their way when the owner is shown again from a timer or a
// message rather than from input: the box would be left minimised.
bool MinimisedByDesktop(GdkWindow* window)
{
    if (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED)
        return true;
    if (!GDK_IS_X11_WINDOW(window))
        return false;
    GdkDisplay* display = gdk_window_get_display(window);
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const Atom wmState = gdk_x11_get_xatom_by_name_for_display(display, "WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(display);
    const int status = XGetWindowProperty(x, GDK_WINDOW_XID(window), wmState, 0, 1, False, wmState, &type, &format,
                                          &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    const bool iconic = status == Success && data && format == 32 && count >= 1 &&
                        reinterpret_cast<const long*>(data)[0] == IconicState;
    if (data)
        XFree(data);
    return iconic;
}

} // namespace

int RunDialog(GtkWidget* dialog, HWND owner, int deleteResponse)
{
    // Modal to the owner's top-level window, as a box of the platform is.
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    const bool disable = top && IsWindowEnabled(top);
    if (disable)
        EnableWindow(top, FALSE);
    Run run;
    run.thread = GetCurrentThreadId();
    g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &run);
    g_signal_connect(dialog, "delete-event", G_CALLBACK(KeepOnDelete), &run);
    g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &run);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // A box cannot be minimised: minimised with its owner it would be left
    // behind it, and the owner waits for it.
    gtk_widget_realize(dialog);
    FrameHints hints;
    hints.dialog = true;
    hints.resize = gtk_window_get_resizable(GTK_WINDOW(dialog));
    hints.close = true;
    AskForFrame(gtk_widget_get_window(dialog), hints);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    // The loop below hands out the program's messages before it reads the
    // desktop's: the box's raise and activation would wait behind them and
    // undo a minimise the desktop did meanwhile.
    SendRequestsNow();
    MSG msg;
    while (!run.done) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is quitting: the box closes and the quit goes on.
            PostQuitMessage(static_cast<int>(msg.wParam));
            run.response = deleteResponse;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // A destroyed dialog has lost its handlers already.
    g_signal_handlers_disconnect_by_data(dialog, &run);
    auto& open = OpenDialogs();
    std::erase_if(open, [&](const OpenDialog& d) { return d.dialog == dialog; });
    gtk_widget_hide(dialog);
    if (disable && IsWindow(top)) {
        EnableWindow(top, TRUE);
        SetActiveWindow(top);
    }
    return run.response == GTK_RESPONSE_DELETE_EVENT ? deleteResponse : run.response;
}

void SendRequestsNow()
{
    gdk_display_flush(gdk_display_get_default());
}

void BringBackDialogs()
{
    for (const OpenDialog& open : OpenDialogs()) {
        GtkWindow* window = GTK_WINDOW(open.dialog);
        GdkWindow* gdk = gtk_widget_get_window(open.dialog);
        GtkWindow* parent = gtk_window_get_transient_for(window);
        GdkWindow* parentGdk = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
        if (!gdk || !gtk_widget_get_visible(open.dialog))
            continue;
        if (parent && (!parentGdk || !gtk_widget_get_visible(GTK_WIDGET(parent)) ||
                       (gdk_window_get_state(parentGdk) & GDK_WINDOW_STATE_ICONIFIED)))
            continue;
        if (!MinimisedByDesktop(gdk))
            continue;
        gtk_window_deiconify(window);
        gtk_window_present(window);
    }
    SendRequestsNow();
}

bool AnswerOpenDialog(int answer)
{
    auto& open = OpenDialogs();
    if (open.empty())
        return false;
    const OpenDialog& newest = open.back();
    auto it = newest.responses.find(answer);
    if (it == newest.responses.end())
        return false;
    gtk_dialog_response(GTK_DIALOG(newest.dialog), it->second);
    return true;
}

void InstallDialogs()
{
    win::SetMessageBoxPresenter(ShowMessageBox);
    browser::SetFileChooser(ChooseFilesFromDesktop);
    win::SetFileDialogPresenter(ChooseFileForDialog);
}

} // namespace tavrin::display::gtk
