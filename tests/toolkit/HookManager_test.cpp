// The hook manager, and the keyboard and mouse managers' own rules (what
// they do with tracking bars is in the tracking tests).
#include "ToolkitTestSupport.h"

#include "platform/base/Clock.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/User.h"
#include "toolkit/commandbars/input/XTPHookManager.h"
#include "toolkit/commandbars/input/XTPKeyboardManager.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"

#include <functional>
#include <string>
#include <vector>

using tavrin::test::ToolkitTest;

namespace {

// One message as the windows' own procedure received it, including any parameter changes made by
// sinks.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the windows' own procedure saw, and what it checks on WM_NCDESTROY.
std::vector<Seen> g_procSeen;
// Names of the sinks in the order they were asked.
std::vector<std::string> g_log;
// Optional test hook, called by PlainProc after it records each message.
std::function<void(HWND, UINT)> g_onProc;

// Records every message and runs the test hook; WM_USER returns 7, so a result of 7 shows that the
// original procedure produced the answer.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_procSeen.push_back({hwnd, message, wParam, lParam});
    if (g_onProc)
        g_onProc(hwnd, message);
    if (message == WM_USER)
        return 7;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Registers the class on first use only; the static flag stops later calls from registering it
// again.
const char* PlainClass()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "HookTestWindow";
        RegisterClassA(&wc);
        registered = true;
    }
    return "HookTestWindow";
}

// With a parent the window is a visible child, otherwise a visible popup; rc is converted into a
// position and a size.
HWND MakeWindow(RECT rc = {0, 0, 100, 100}, HWND parent = nullptr)
{
    DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    return CreateWindowExA(0, PlainClass(), "", style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                           parent, nullptr, nullptr, nullptr);
}

int ProcCount(UINT message)
{
    int n = 0;
    for (const Seen& s : g_procSeen)
        n += s.message == message;
    return n;
}

// Dispatches everything queued, capped at 10000 messages so a message that keeps reposting itself
// cannot hang the test.
void Pump()
{
    MSG msg;
    for (int guard = 0; guard < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A sink with a scripted answer and an action run when it is asked.
class ScriptedSink : public CXTPHookSink {
public:
    // Answer 0 is the default, which the cases show lets the next sink and the window's procedure
    // run.
    ScriptedSink(std::string name, int answer = 0) : m_name(std::move(name)), m_answer(answer) {}
    // Handles only WM_USER and WM_KEYDOWN, so the messages of window creation and destruction
    // leave the log alone; it logs, copies the current message, runs the action, then sets the
    // result and changes the parameters.
    int OnHookMessage(HWND, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override
    {
        if (nMessage != WM_USER && nMessage != WM_KEYDOWN)
            return 0;
        g_log.push_back(m_name);
        // Copied before the parameters are changed, so it holds the values as sent.
        m_lastMessage = *CWnd::GetCurrentMessage();
        if (m_action)
            m_action();
        // Answer 1 sets the result to 99; the cases show it also stops both the remaining sinks
        // and the window's procedure.
        if (m_answer == 1)
            lResult = 99;
        // The parameters are references, so these changes reach the sinks asked after this one and
        // the window's procedure.
        wParam += m_addToParams;
        lParam += m_addToParams;
        return m_answer;
    }
    std::string m_name;
    int m_answer;
    int m_addToParams = 0;
    MSG m_lastMessage{};
    std::function<void()> m_action;
};

// A sink that deletes itself while it is asked, unhooking in its destructor
// as a shadow does.
class SelfDeletingSink : public CXTPHookSink {
public:
    // Unhooks itself from every window when deleted, so deleting it in the middle of a call also
    // takes its entries away.
    ~SelfDeletingSink() override { XTPHookManager()->RemoveAll(this); }
    int OnHookMessage(HWND, UINT nMessage, WPARAM&, LPARAM&, LRESULT&) override
    {
        if (nMessage == WM_USER) {
            g_log.push_back("self");
            // Nothing touches the object after delete; it returns straight away.
            delete this;
        }
        return 0;
    }
};

class HookManagerTest : public ToolkitTest {
protected:
    // The globals outlive each test, so they are reset before every one.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_procSeen.clear();
        g_log.clear();
        g_onProc = nullptr;
    }
    void TearDown() override
    {
        // The hook may capture a finished test's locals by reference, so it is cleared before the
        // windows are destroyed and their WM_NCDESTROY runs.
        g_onProc = nullptr;
        for (HWND hwnd : m_windows)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        ToolkitTest::TearDown();
    }
    // Records each window for TearDown, which destroys only those still alive.
    HWND Window(RECT rc = {0, 0, 100, 100}, HWND parent = nullptr)
    {
        HWND hwnd = MakeWindow(rc, parent);
        m_windows.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> m_windows;
};

} // namespace

TEST_F(HookManagerTest, SinksAreAskedNewestFirstAndTheirAnswersDecide)
{
    struct Case {
        std::vector<int> answers; // in the order the sinks are hooked
        std::vector<std::string> asked;
        bool procCalled;
        LRESULT result;
    };
    // Answers follow hook order a, b, c, and c is asked first: 0 asks on, 1 stops everything with
    // 99, and 2 stops the remaining sinks but still calls the procedure, which returns 7.
    const Case cases[] = {
        {{0, 0, 0}, {"c", "b", "a"}, true, 7},
        {{0, 1, 0}, {"c", "b"}, false, 99},
        {{0, 2, 0}, {"c", "b"}, true, 7},
        {{1, 0, 0}, {"c", "b", "a"}, false, 99},
        {{0, 0, 2}, {"c"}, true, 7},
    };
    for (const Case& c : cases) {
        HWND hwnd = Window();
        WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
        ScriptedSink a("a", c.answers[0]), b("b", c.answers[1]), d("c", c.answers[2]);
        XTPHookManager()->SetHook(hwnd, &a);
        XTPHookManager()->SetHook(hwnd, &b);
        XTPHookManager()->SetHook(hwnd, &d);
        // Hooking b a second time adds no entry, so the count stays at 3.
        XTPHookManager()->SetHook(hwnd, &b); // no second entry
        EXPECT_EQ(XTPHookManager()->GetSinkCount(hwnd), 3);
        EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)), original);
        g_log.clear();
        g_procSeen.clear();
        LRESULT result = SendMessageA(hwnd, WM_USER, 1, 2);
        EXPECT_EQ(g_log, c.asked);
        EXPECT_EQ(ProcCount(WM_USER), c.procCalled ? 1 : 0);
        EXPECT_EQ(result, c.result);
        // Once the last sink is gone the window is unhooked and its original procedure is back.
        XTPHookManager()->RemoveAll(&a);
        XTPHookManager()->RemoveAll(&b);
        XTPHookManager()->RemoveAll(&d);
        EXPECT_FALSE(XTPHookManager()->IsHooked(hwnd));
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)), original);
    }
}

TEST_F(HookManagerTest, SinksMayChangeTheParametersAndSeeTheCurrentMessage)
{
    HWND hwnd = Window();
    ScriptedSink a("a");
    a.m_addToParams = 10;
    XTPHookManager()->SetHook(hwnd, &a);
    SendMessageA(hwnd, WM_USER, 1, 2);
    ASSERT_EQ(ProcCount(WM_USER), 1);
    // The sink added 10 to both parameters, so the procedure sees 11 and 12, while the current
    // message still shows the wParam of 1 that was sent.
    EXPECT_EQ(g_procSeen.back().wParam, 11u);
    EXPECT_EQ(g_procSeen.back().lParam, 12);
    EXPECT_EQ(a.m_lastMessage.hwnd, hwnd);
    EXPECT_EQ(a.m_lastMessage.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(a.m_lastMessage.wParam, 1u);
    XTPHookManager()->RemoveHook(hwnd, &a);
}

TEST_F(HookManagerTest, DestroyingTheWindowRemovesTheRecordBeforeItsProcedureRuns)
{
    HWND hwnd = Window();
    WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    ScriptedSink a("a");
    XTPHookManager()->SetHook(hwnd, &a);
    bool hookedAtEnd = true;
    WNDPROC procAtEnd = nullptr;
    // Runs inside the original procedure's WM_NCDESTROY and records whether the hook record and
    // the replaced procedure still exist at that moment.
    g_onProc = [&](HWND h, UINT message) {
        if (message == WM_NCDESTROY) {
            hookedAtEnd = XTPHookManager()->IsHooked(h);
            procAtEnd = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC));
        }
    };
    DestroyWindow(hwnd);
    EXPECT_EQ(ProcCount(WM_NCDESTROY), 1);
    EXPECT_FALSE(hookedAtEnd);
    EXPECT_EQ(procAtEnd, original);
    EXPECT_FALSE(XTPHookManager()->IsHooked(hwnd));
}

TEST_F(HookManagerTest, SinksThatUnhookOrDestroyWhileAskedAreSafe)
{
    // Each case hooks three sinks a, b, c (c asked first) and gives c an action.
    struct Case {
        const char* name;
        std::function<void(HWND, ScriptedSink&, ScriptedSink&, ScriptedSink&)> action;
        std::vector<std::string> asked;
        int procCalls;
        bool hookedAfter;
    };
    // After c's action: removing c alone still asks b and a; removing b skips it; removing every
    // sink or calling RemoveAll() leaves the procedure called once and the window unhooked;
    // destroying the window means the procedure never sees WM_USER.
    const Case cases[] = {
        {"removes itself", [](HWND h, ScriptedSink&, ScriptedSink&, ScriptedSink& c) {
             XTPHookManager()->RemoveHook(h, &c);
         }, {"c", "b", "a"}, 1, true},
        {"removes a later sink", [](HWND h, ScriptedSink&, ScriptedSink& b, ScriptedSink&) {
             XTPHookManager()->RemoveHook(h, &b);
         }, {"c", "a"}, 1, true},
        {"removes every sink", [](HWND h, ScriptedSink& a, ScriptedSink& b, ScriptedSink& c) {
             XTPHookManager()->RemoveHook(h, &a);
             XTPHookManager()->RemoveHook(h, &b);
             XTPHookManager()->RemoveHook(h, &c);
         }, {"c"}, 1, false},
        {"unhooks everything", [](HWND, ScriptedSink&, ScriptedSink&, ScriptedSink&) {
             XTPHookManager()->RemoveAll();
         }, {"c"}, 1, false},
        {"destroys the window", [](HWND h, ScriptedSink&, ScriptedSink&, ScriptedSink&) {
             DestroyWindow(h);
         }, {"c"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = Window();
        ScriptedSink a("a"), b("b"), last("c");
        XTPHookManager()->SetHook(hwnd, &a);
        XTPHookManager()->SetHook(hwnd, &b);
        XTPHookManager()->SetHook(hwnd, &last);
        // The action captures the loop's locals by reference; it runs only during the SendMessageA
        // below, while they are alive.
        last.m_action = [&] { c.action(hwnd, a, b, last); };
        g_log.clear();
        g_procSeen.clear();
        SendMessageA(hwnd, WM_USER, 0, 0);
        EXPECT_EQ(g_log, c.asked);
        EXPECT_EQ(ProcCount(WM_USER), c.procCalls);
        EXPECT_EQ(XTPHookManager()->IsHooked(hwnd) != FALSE, c.hookedAfter);
        XTPHookManager()->RemoveAll(&a);
        XTPHookManager()->RemoveAll(&b);
        XTPHookManager()->RemoveAll(&last);
        // In every case that leaves the window alive, WM_USER must reach the plain procedure
        // directly and return 7.
        if (IsWindow(hwnd)) {
            g_procSeen.clear();
            EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 7);
        }
    }
}

TEST_F(HookManagerTest, ASinkMayDeleteItselfWhileAsked)
{
    HWND hwnd = Window();
    ScriptedSink a("a");
    XTPHookManager()->SetHook(hwnd, &a);
    // The self-deleting sink is newest, so it is asked first; a is still asked after it and is the
    // only entry left.
    XTPHookManager()->SetHook(hwnd, new SelfDeletingSink);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"self", "a"}));
    EXPECT_EQ(XTPHookManager()->GetSinkCount(hwnd), 1);
    // The last sink deleting itself takes the record with it.
    XTPHookManager()->RemoveHook(hwnd, &a);
    XTPHookManager()->SetHook(hwnd, new SelfDeletingSink);
    g_procSeen.clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 7);
    EXPECT_EQ(ProcCount(WM_USER), 1);
    EXPECT_FALSE(XTPHookManager()->IsHooked(hwnd));
}

TEST_F(HookManagerTest, AWindowSubclassedAgainAfterUsStillReachesItsProcedure)
{
    HWND hwnd = Window();
    ScriptedSink a("a");
    XTPHookManager()->SetHook(hwnd, &a);
    // Static because the lambda must convert to a plain function pointer and so cannot capture.
    static WNDPROC s_next = nullptr;
    // Installs another procedure on top of the hook manager's, which calls on through whatever it
    // replaced.
    s_next = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            return CallWindowProcA(s_next, h, m, w, l);
        })));
    // Unhooking beneath a later subclass must still leave the chain working through to PlainProc,
    // with no sink asked.
    XTPHookManager()->RemoveHook(hwnd, &a);
    g_log.clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 7);
    EXPECT_TRUE(g_log.empty());
    // Hooking it again asks the sink once more, through the same chain.
    XTPHookManager()->SetHook(hwnd, &a);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a"}));
    XTPHookManager()->RemoveHook(hwnd, &a);
}

TEST_F(HookManagerTest, KeyboardHooksExistOnlyWhileSinksAreListed)
{
    CXTPKeyboardManager* pManager = XTPKeyboardManager();
    ScriptedSink a("a"), b("b");
    EXPECT_FALSE(pManager->IsKeyboardHooked());
    pManager->HookKeyboard(&a);
    pManager->HookKeyboard(&b);
    // A duplicate hook is not listed twice: the count is 2.
    pManager->HookKeyboard(&a);
    EXPECT_TRUE(pManager->IsKeyboardHooked());
    EXPECT_EQ(pManager->GetSinkCount(), 2);
    pManager->UnhookKeyboard(&a);
    EXPECT_TRUE(pManager->IsKeyboardHooked());
    pManager->UnhookKeyboard(&b);
    EXPECT_FALSE(pManager->IsKeyboardHooked());
}

TEST_F(HookManagerTest, ProcessKeyboardHooksAsksNewestFirst)
{
    struct Case {
        std::vector<int> answers;
        std::vector<std::string> asked;
        BOOL swallowed;
    };
    // Answers follow hook order, a first and b newest: 0 asks on, 1 stops and swallows the key, 2
    // stops and lets it through; when no sink stops it, the key is swallowed, even with no sinks
    // at all.
    const Case cases[] = {
        {{}, {}, TRUE},
        {{0, 0}, {"b", "a"}, TRUE},
        {{0, 2}, {"b"}, FALSE},
        {{2, 0}, {"b", "a"}, FALSE},
        {{2, 1}, {"b"}, TRUE},
    };
    CXTPKeyboardManager* pManager = XTPKeyboardManager();
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<ScriptedSink>> sinks;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            // Sinks are named "a", "b" and so on in hook order.
            sinks.push_back(std::make_unique<ScriptedSink>(std::string(1, char('a' + i)), c.answers[i]));
            pManager->HookKeyboard(sinks.back().get());
        }
        g_log.clear();
        EXPECT_EQ(pManager->ProcessKeyboardHooks(WM_KEYDOWN, 'A'), c.swallowed);
        EXPECT_EQ(g_log, c.asked);
        for (auto& sink : sinks)
            pManager->UnhookKeyboard(sink.get());
    }
    // A sink that unhooks the others while asked: they are not asked.
    ScriptedSink a("a"), b("b");
    pManager->HookKeyboard(&a);
    pManager->HookKeyboard(&b);
    // b's action unhooks both sinks, so a is not asked and the keyboard hook goes away.
    b.m_action = [&] {
        pManager->UnhookKeyboard(&a);
        pManager->UnhookKeyboard(&b);
    };
    g_log.clear();
    EXPECT_TRUE(pManager->ProcessKeyboardHooks(WM_KEYDOWN, 'A'));
    EXPECT_EQ(g_log, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(pManager->IsKeyboardHooked());
}

TEST_F(HookManagerTest, KeysGoToTheSinksInsteadOfTheFocusWindow)
{
    HWND hwnd = Window();
    // The window must be active and focused so that the injected keys go to it.
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    Pump();
    ScriptedSink taker("taker", 0), passer("passer", 2);
    XTPKeyboardManager()->HookKeyboard(&taker);
    g_procSeen.clear();
    tavrin::win::InjectKey('Q', true);
    tavrin::win::InjectKey('Q', false);
    Pump();
    EXPECT_EQ(ProcCount(WM_KEYDOWN), 0);
    EXPECT_EQ(ProcCount(WM_CHAR), 0);
    // The taker answers 0, so presses and their characters never arrive, while the release does.
    EXPECT_EQ(ProcCount(WM_KEYUP), 1) << "releases are not the sinks'";
    // A sink that lets keys through (an edit box on a bar).
    XTPKeyboardManager()->HookKeyboard(&passer);
    tavrin::win::InjectKey('Q', true);
    tavrin::win::InjectKey('Q', false);
    Pump();
    EXPECT_EQ(ProcCount(WM_KEYDOWN), 1);
    EXPECT_EQ(ProcCount(WM_CHAR), 1);
    XTPKeyboardManager()->UnhookKeyboard(&passer);
    XTPKeyboardManager()->UnhookKeyboard(&taker);
    // Without sinks the keys reach the window.
    g_procSeen.clear();
    tavrin::win::InjectKey('Q', true);
    tavrin::win::InjectKey('Q', false);
    Pump();
    EXPECT_EQ(ProcCount(WM_CHAR), 1);
}

TEST_F(HookManagerTest, TheMouseHookSwallowsExactlyOneReleaseWhenAsked)
{
    HWND hwnd = Window({0, 0, 100, 100});
    CXTPMouseManager* pManager = XTPMouseManager();
    // The mouse hook is expected to be installed already, before any request is made.
    EXPECT_TRUE(pManager->IsMouseHooked());
    using tavrin::win::InjectMouseButton;
    using tavrin::win::MouseButton;
    tavrin::win::InjectMouseMove(50, 50);
    InjectMouseButton(MouseButton::Left, true);
    Pump();
    pManager->SetIgnoreRelease();
    g_procSeen.clear();
    InjectMouseButton(MouseButton::Left, false);
    InjectMouseButton(MouseButton::Left, true);
    InjectMouseButton(MouseButton::Left, false);
    Pump();
    // Only the first release is swallowed; the following press and release arrive, and the request
    // is cleared.
    EXPECT_EQ(ProcCount(WM_LBUTTONUP), 1);
    EXPECT_EQ(ProcCount(WM_LBUTTONDOWN), 1);
    EXPECT_FALSE(pManager->IsIgnoreRelease());
    // A press in between clears the request: the release after it is the press's.
    pManager->SetIgnoreRelease();
    g_procSeen.clear();
    InjectMouseButton(MouseButton::Left, true);
    InjectMouseButton(MouseButton::Left, false);
    Pump();
    EXPECT_EQ(ProcCount(WM_LBUTTONUP), 1);
    (void)hwnd;
}

TEST_F(HookManagerTest, TheLeaveTimerPostsMouseLeaveOnceTheCursorIsOut)
{
    // Time runs only through Advance, so each 50 ms step decides when the leave check runs.
    tavrin::clock::ManualScope clock(1000000);
    HWND a = Window({0, 0, 100, 100});
    HWND b = Window({200, 0, 300, 100});
    CXTPMouseManager* pManager = XTPMouseManager();
    tavrin::win::InjectMouseMove(50, 50);
    Pump();
    pManager->TrackMouseLeave(a);
    EXPECT_EQ(pManager->GetMouseLeaveWindow(), a);
    g_procSeen.clear();
    tavrin::clock::Advance(50);
    Pump();
    EXPECT_EQ(ProcCount(WM_MOUSELEAVE), 0) << "the cursor is still inside";
    // A fast exit: no mouse move inside the window ever says the mouse left.
    SetCursorPos(500, 500);
    Pump();
    // Moving the cursor out is not enough by itself: the leave is found only when the next 50 ms
    // pass.
    EXPECT_EQ(ProcCount(WM_MOUSELEAVE), 0);
    tavrin::clock::Advance(50);
    Pump();
    ASSERT_EQ(ProcCount(WM_MOUSELEAVE), 1);
    // a receives WM_MOUSELEAVE and the watch is cleared; 200 ms more produce nothing further.
    EXPECT_EQ(g_procSeen.back().hwnd, a);
    EXPECT_EQ(pManager->GetMouseLeaveWindow(), nullptr);
    tavrin::clock::Advance(200);
    Pump();
    EXPECT_EQ(ProcCount(WM_MOUSELEAVE), 1) << "the timer stopped";

    // Watching another window tells the first at once, and only once.
    tavrin::win::InjectMouseMove(50, 50);
    Pump();
    pManager->TrackMouseLeave(a);
    g_procSeen.clear();
    // Switching the watch to b tells a straight away.
    pManager->TrackMouseLeave(b);
    EXPECT_EQ(ProcCount(WM_MOUSELEAVE), 1);
    tavrin::clock::Advance(50);
    Pump();
    // The cursor is not in b: b is told, a is not told again.
    ASSERT_EQ(ProcCount(WM_MOUSELEAVE), 2);
    EXPECT_EQ(g_procSeen.back().hwnd, b);

    // A destroyed window ends its watch quietly.
    tavrin::win::InjectMouseMove(250, 50);
    Pump();
    // b is destroyed while being watched; the next tick must not fail, and watching a afterwards
    // still works.
    pManager->TrackMouseLeave(b);
    DestroyWindow(b);
    tavrin::clock::Advance(50);
    Pump();
    pManager->TrackMouseLeave(a);
    EXPECT_EQ(pManager->GetMouseLeaveWindow(), a);
    pManager->TrackMouseLeave(nullptr);
}
