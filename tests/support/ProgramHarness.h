// The end-to-end harness: the real program started as a child process in a
// temporary program folder, on the test's display, watched and driven
// through the test's own X connection (window lookup by title, XTest input,
// the window manager's close, screenshots saved as PNG under the build tree).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

namespace tavrin::test {

class TempDir;

// The built program, when the build made one beside the tests.
std::string BuiltProgram();

class ProgramFolder {
public:
    // A fresh folder with a copy of the built program and the styles folder.
    ProgramFolder();
    ~ProgramFolder();
    std::string Path() const;
    // Sets (section, key, value) rows and writes config.xml with every row
    // set so far.
    void WriteConfig(const std::vector<std::vector<std::string>>& rows);
    // The proxy setting (keys 12 and 13): where the simulator listens.
    void UseProxy(const std::string& host, const std::string& port);
    // Writes a file below the folder (accounts/, class stores), making its folders.
    void Write(const std::string& relative, const std::string& bytes) const;
    // The text of config.xml, empty when there is none.
    std::string ConfigText() const;
    // The value of a key in config.xml ("<key>value</key>"); "(none)" when absent.
    std::string ConfigValue(const std::string& key) const;
    // An integer value the program stored in its registry file, in the
    // first key of that name at any depth; -1 when there is none.
    long RegistryInt(const std::string& key, const std::string& value) const;

private:
    std::unique_ptr<TempDir> m_dir;
    std::vector<std::vector<std::string>> m_rows;
};

// One run of the program with its output collected into a file.
class ProgramRun {
public:
    ProgramRun() = default;
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Starts the program of the folder with extra arguments and environment
    // (NAME=value; "NAME=" removes a variable). Its user configuration
    // folder is one of its own under the program folder.
    bool Start(const ProgramFolder& folder, const std::vector<std::string>& args = {},
               const std::vector<std::string>& env = {});
    // Waits for the exit; the exit status, or -1 when it did not end in time
    // (it is then killed) or was ended by a signal.
    int Wait(int timeoutMs = 30000);
    // True when the program ended within the time (it is left running otherwise).
    bool EndsWithin(int timeoutMs);
    bool Running();
    std::string Output() const;
    // True when a sanitizer reported in the output.
    bool SanitizerReported() const;
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_status = -1;
    std::string m_outputPath;
};

// The test's own connection to its display.
// Whether a text shows in a screenshot (0xRRGGBB rows): the text is drawn
// with our own text renderer in the given font and colours, and its inked
// pixels are looked for exactly. The place found goes to *px, *py.
bool FindText(const std::vector<unsigned>& shot, int width, int height, const char* gbkText, void* hfont,
              unsigned long textColour, unsigned long backColour, int* px = nullptr, int* py = nullptr);

class XSession {
public:
    XSession();
    ~XSession();
    bool IsOpen() const { return m_display != nullptr; }
    // The top-level window showing this title and belonging to the process;
    // 0 when none within the time. A title ending in '*' matches every title
    // that begins with the rest.
    unsigned long WaitForWindow(const std::string& title, pid_t pid, int timeoutMs = 60000);
    // All top-level client windows with this title ('*' as above).
    std::vector<unsigned long> FindWindows(const std::string& title);
    // The process the window says it belongs to (_NET_WM_PID); -1 when it
    // says nothing.
    long WindowProcess(unsigned long window);
    bool IsMapped(unsigned long window);
    // The icons the window gives the window manager (_NET_WM_ICON), by
    // width, as 0xAARRGGBB rows.
    std::map<int, std::vector<unsigned>> WindowIcons(unsigned long window);
    bool IsShown(unsigned long window);
    // Position on screen and size of the window's own area.
    bool Geometry(unsigned long window, int& x, int& y, int& width, int& height);
    void ScreenSize(int& width, int& height);
    // Asks the window to close as the window manager's close button does.
    void Close(unsigned long window);
    void Key(const char* keysym);
    // A key with a modifier held ("Control_L", "c").
    void Chord(const char* modifier, const char* keysym);
    // Button 1 (left) unless another is given (3: right).
    // Waits first until the window shows at that point (the desktop may still
    // be mapping it or playing its restore).
    void Click(unsigned long window, int x, int y, unsigned button = 1);
    // A click whose delivery the caller awaits itself (a docked icon's menu).
    void ClickForMenu(unsigned long window, int x, int y, unsigned button);
    // Two left clicks sent together, so a slow test process cannot stretch
    // them past the double-click time.
    void DoubleClick(unsigned long window, int x, int y);
    // Moves the pointer to a point of the window, pressing nothing.
    void Hover(unsigned long window, int x, int y);
    // Presses the left button at one point of the window, moves in steps to
    // the other and lets go there.
    void Drag(unsigned long window, int x0, int y0, int x1, int y1);
    // Waits until the desktop's keyboard focus is in the window.
    bool WaitForFocus(unsigned long window, int timeoutMs = 10000);
    // The clipboard's text as UTF-8, as another program pastes it; empty
    // when no one owns the clipboard or it has no text.
    std::string ClipboardText(int timeoutMs = 3000);
    // Types printable ASCII text key by key (Shift where the character needs
    // it), all at once or one key every msPerKey milliseconds.
    void Type(const std::string& text, int msPerKey = 0);
    // Types UTF-8 text through keys mapped to the characters' own keysyms,
    // as a keyboard of that script would.
    void TypeUnicode(const std::string& utf8);
    // The window's pixels as 0xRRGGBB rows; saved under the build tree as
    // name.png when a name is given (the path is printed).
    std::vector<unsigned> Capture(unsigned long window, int& width, int& height, const std::string& name = "");
    // One pixel of the window as 0xRRGGBB, read from the screen as Capture
    // does but at once; 0xFFFFFFFF when the point is not on screen.
    unsigned PixelAt(unsigned long window, int x, int y);
    // Waits until the window shows more than one colour and two captures in
    // a row agree (mapped and painted), then captures as Capture does.
    std::vector<unsigned> CapturePainted(unsigned long window, int& width, int& height, const std::string& name = "",
                                         int timeoutMs = 10000);
    // How the window manager treats a client window: typed as a dialog
    // (_NET_WM_WINDOW_TYPE), the window it is transient for (WM_TRANSIENT_FOR,
    // 0 when none) and the actions it offers (_NET_WM_ALLOWED_ACTIONS).
    struct Treatment {
        bool dialog = false;
        unsigned long transientFor = 0;
        bool managed = false; // the actions were set
        bool minimize = false, maximize = false, resize = false, close = false;
        // What the window asks for in its Motif hints (_MOTIF_WM_HINTS):
        // whether it names its functions and its decorations, and whether
        // either offers minimising.
        bool motifFunctions = false, motifDecorations = false, motifMinimize = false;
    };
    Treatment Treated(unsigned long window);
    // The window manager's WM_STATE of a client window: 1 normal, 3 iconic,
    // 0 withdrawn (also when the property is gone).
    int WmState(unsigned long window);
    // Waits until the WM_STATE is the given one.
    bool WaitForWmState(unsigned long window, int state, int timeoutMs = 10000);
    void Iconify(unsigned long window);
    // Asks the window manager for a new size of the window's own area, as a
    // user's drag of its border ends there; true once the window has it.
    bool Resize(unsigned long window, int width, int height, int timeoutMs = 10000);
    // Asks the window manager to activate the window (raise and focus it),
    // as a task switcher does.
    void Activate(unsigned long window);

    // Plays a notification area: owns the tray selection of the screen and
    // records the icons that ask to dock.
    void PlayTray();
    // The notification area goes away as when its program ends: the owner
    // of the tray selection is destroyed and a docked icon goes back to the
    // screen's root, unmapped.
    void StopTray();
    // Waits for an icon's request to dock; false when none came.
    bool WaitForDockRequest(int timeoutMs = 10000);
    // Embeds the icon of the last dock request in a 32x32 window at this
    // place of the screen (its top left unless given; a later icon moves the
    // window there), so that its pixels can be captured and clicked; its
    // window.
    unsigned long EmbedDockedIcon(int x = 0, int y = 0);
    // The screen's root window, to capture the whole screen.
    unsigned long Root();
    // The topmost window straight below the root at that point of the screen
    // (a window manager's frame, or a popup of its own such as a menu); 0
    // when only the root shows there.
    unsigned long TopWindowAt(int x, int y);
    // The popups on the screen (override-redirect windows mapped straight
    // below the root: menus, tooltips), bottom first; the test's own holder
    // of a docked icon left out.
    std::vector<unsigned long> Popups();
    // The desktop's work area (_NET_WORKAREA); false when none is set.
    bool WorkArea(int& x, int& y, int& width, int& height);
    // Plays a desktop panel of this height along the bottom edge (a dock
    // window with a strut); the window manager shrinks the work area.
    void PlayBottomPanel(int height);
    // The same along the top edge.
    void PlayTopPanel(int height);

    // Whether the window, or a window inside it, is the topmost at that
    // point of it (no other window, nor a popup of its own, covers it).
    bool ShowsAt(unsigned long window, int x, int y);

private:
    void WaitUntilShownAt(unsigned long window, int x, int y);
    void WaitForClickDelivered();
    void PlayPanel(bool top, int height);

    ::_XDisplay* m_display = nullptr;
    unsigned long m_tray = 0;
    std::vector<unsigned long> m_panels;
    unsigned long m_docked = 0;
    unsigned long m_dockHolder = 0;
};

// Another program that copied a text: it owns the display's clipboard and
// hands the text (UTF-8) to whoever pastes, until another program copies or
// this one goes.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const std::string& utf8);
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;
    // It took the clipboard.
    bool Owns() const { return m_owns; }
    // Another program has copied since.
    bool Lost() const;

private:
    struct Server;
    std::unique_ptr<Server> m_server;
    bool m_owns = false;
};

} // namespace tavrin::test
