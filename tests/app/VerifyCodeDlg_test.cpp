// The verification-code dialog headless: the 4-byte rule with its error box,
// the missing picture replaced by the styles folder's, and the GIF control
// painting only the first frame at its own offset.
#include "app/GifCtrl.h"
#include "app/dialogs/VerifyCodeDlg.h"
#include "platform/base/Path.h"
#include "platform/controls/CommCtrl.h"
#include "platform/controls/Edit.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/MessageBox.h"
#include "platform/win/User.h"
#include "res/resource.h"
#include "tests/app/ComposeTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tavrin::test;

namespace {

// Expected ShownPixel results: frames coloured 1, 2 and 3 by SolidFramesGif in SetUp are checked
// against red, green and blue in that order.
constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0x0000FF;

// Runs a step once the modal loop is idle.
class CProbeVerifyCodeDlg : public CVerifyCodeDlg {
public:
    // A one-shot action run on the dialog's next idle turn inside DoModal; an action may set a new
    // step, which runs on a later idle turn.
    std::function<void(CProbeVerifyCodeDlg&)> step;
    LRESULT OnKickIdle(WPARAM, LPARAM)
    {
        if (step) {
            // The step is moved out and cleared before it runs, so a step set by run survives;
            // clearing after the call would erase it.
            auto run = std::move(step);
            step = nullptr;
            run(*this);
        }
        return 0;
    }
    // Sets the edit's text directly, with no keystrokes.
    void Type(const char* text) { SetDlgItemText(IDC_VERIFY_CODE, text); }
    // BM_CLICK makes the button report its command to the dialog, so the OK or Cancel handler has
    // run by the time this returns.
    void Click(int id) { ::SendMessageA(::GetDlgItem(m_hWnd, id), BM_CLICK, 0, 0); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CProbeVerifyCodeDlg, CVerifyCodeDlg)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

class VerifyCodeDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        // Drops queued answers and drains earlier records, so each test's TakeMessageBoxLog holds
        // only its own boxes.
        tavrin::win::ClearMessageBoxAnswers();
        tavrin::win::TakeMessageBoxLog();
        // The dialog looks up the fallback picture under the program folder, so it must point at
        // the temp tree written below.
        tavrin::SetProgramFolder(CString(m_temp.Path().string().c_str()));
        // The code picture: red first frame at (5, 3), green second frame over all.
        WriteFile(m_temp.Path() / "class" / "auth.gif",
                  SolidFramesGif(40, 12, {{5, 3, 10, 6, 1}, {0, 0, 40, 12, 2}}));
        // The fallback picture: one blue frame of 8×4 at (2, 1).
        WriteFile(m_temp.Path() / "styles" / "common" / "images" / "auth_missing.gif",
                  SolidFramesGif(20, 8, {{2, 1, 8, 4, 3}}));
    }
    void TearDown() override
    {
        // Resets the program folder so later tests never reach this temp tree after it is deleted.
        tavrin::SetProgramFolder(CString());
        tavrin::win::ClearMessageBoxAnswers();
    }
    // Builds a path under class/, which may name a file that was never written, as gone.gif is.
    CString ImagePath(const char* name) const { return CString((m_temp.Path() / "class" / name).string().c_str()); }
    // Declared before m_temp, so it is built first and destroyed last.
    CWinApp m_app;
    TempDir m_temp;
};

} // namespace

TEST_F(VerifyCodeDlgTest, OnlyFourBytesClose)
{
    // Acceptance goes by byte count with spaces kept: " ab " passes untrimmed, and the mixed cases
    // pass only where each Chinese character takes two bytes.
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"abc", false}, {"abcde", false}, {"", false},   {"甲", false},
        {"aBc9", true}, {"甲乙", true},   {"a甲b", true}, {" ab ", true},
    };
    for (const Case& c : cases) {
        // A new dialog per case, so no typed text or box carries over.
        CProbeVerifyCodeDlg dlg;
        dlg.SetImagePath(ImagePath("auth.gif"));
        std::vector<tavrin::win::MessageBoxRecord> boxes;
        dlg.step = [&](CProbeVerifyCodeDlg& d) {
            d.Type(c.typed);
            d.Click(IDOK);
            // The box is shown inside the OK handler, so the log is complete as soon as Click
            // returns.
            boxes = tavrin::win::TakeMessageBoxLog();
            if (!boxes.empty()) {
                // Still open, the whole code selected in its focused edit.
                HWND edit = ::GetDlgItem(d.m_hWnd, IDC_VERIFY_CODE);
                EXPECT_EQ(::GetFocus(), edit) << c.typed;
                DWORD start = 0, end = 0;
                ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                EXPECT_EQ(start, 0u) << c.typed;
                // EM_GETSEL reports byte positions, so the end of a full selection equals the byte
                // length of the typed text.
                EXPECT_EQ(end, std::string(c.typed).size()) << c.typed;
            }
            // Reached only while the dialog still runs.
            d.step = [](CProbeVerifyCodeDlg& again) { again.Click(IDCANCEL); };
        };
        // An accepted case ends with IDOK from the OK click; a rejected one ends with IDCANCEL
        // from the follow-up Cancel step.
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(boxes.empty()) << c.typed;
            // m_strCode keeps exactly the typed bytes, surrounding spaces included.
            EXPECT_EQ(std::string(dlg.m_strCode.View()), c.typed);
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.typed;
            EXPECT_EQ(boxes[0].text, "请正确输入图中的4位验证码字符！");
            EXPECT_EQ(boxes[0].caption, "错误");
            // Only the icon bits are compared, so the button flags may vary.
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        }
    }
}

TEST_F(VerifyCodeDlgTest, OpensTopmostWithTheCodeEditFocused)
{
    CProbeVerifyCodeDlg dlg;
    dlg.SetImagePath(ImagePath("auth.gif"));
    dlg.step = [](CProbeVerifyCodeDlg& d) {
        CString title;
        d.GetWindowText(title);
        EXPECT_EQ(std::string(title.View()), "认证信息");
        EXPECT_TRUE(d.GetExStyle() & WS_EX_TOPMOST);
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(d.m_hWnd, IDC_VERIFY_CODE));
        CString code;
        d.GetDlgItemText(IDC_VERIFY_CODE, code);
        EXPECT_TRUE(code.IsEmpty());
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Cancel leaves m_strCode empty.
    EXPECT_TRUE(dlg.m_strCode.IsEmpty());
}

TEST_F(VerifyCodeDlgTest, AskedAgainAfterARejectionThePromptSaysSo)
{
    for (bool rejected : {false, true}) {
        CProbeVerifyCodeDlg dlg;
        dlg.SetImagePath(ImagePath("auth.gif"));
        // Set before DoModal; the prompt text is chosen from this flag.
        dlg.SetRejected(rejected);
        CString prompt;
        dlg.step = [&](CProbeVerifyCodeDlg& d) {
            d.GetDlgItemText(IDC_VERIFY_PROMPT, prompt);
            d.Click(IDCANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(std::string(prompt.View()), rejected ? "验证码错误, 请重新输入:" : "请输入上图中的验证信息:");
    }
}

TEST_F(VerifyCodeDlgTest, ThePictureOrTheMissingOneIsShown)
{
    struct Case {
        const char* what;
        CString path;
        POINT inside; // a pixel of the first frame
        DWORD colour;
    } cases[] = {
        {"the code picture", ImagePath("auth.gif"), {7, 5}, kRed},
        {"a deleted picture", ImagePath("gone.gif"), {4, 2}, kBlue},
    };
    for (const Case& c : cases) {
        CProbeVerifyCodeDlg dlg;
        dlg.SetImagePath(c.path);
        dlg.step = [&](CProbeVerifyCodeDlg& d) {
            HWND picture = ::GetDlgItem(d.m_hWnd, IDC_VERIFY_PICTURE);
            ::UpdateWindow(d.m_hWnd);
            EXPECT_EQ(ShownPixel(picture, c.inside.x, c.inside.y), c.colour) << c.what;
            d.Click(IDCANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.what;
    }
}

TEST(GifCtrl, PaintsTheFirstFrameAtItsOffset)
{
    TempDir temp;
    const auto twoFrames = temp.Path() / "two.gif";
    WriteFile(twoFrames, SolidFramesGif(40, 12, {{5, 3, 10, 6, 1}, {0, 0, 40, 12, 2}}));
    const auto broken = temp.Path() / "broken.gif";
    // A header cut short, too short to decode.
    WriteFile(broken, "GIF89a\x28\x00");
    struct Case {
        const char* what;
        std::string path; // empty: nothing loaded
        bool red;
    } cases[] = {
        {"two frames", twoFrames.string(), true},
        {"a file that does not decode", broken.string(), false},
        {"a file that is not there", (temp.Path() / "none.gif").string(), false},
        {"nothing loaded", "", false},
    };
    for (const Case& c : cases) {
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))),
                                    "", WS_POPUP | WS_VISIBLE, 100, 100, 120, 60, nullptr, nullptr));
        CGifCtrl picture;
        // A 63×28 control, so the loops below cover its whole client area, from (0, 0) to (62,
        // 27).
        ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, CRect(10, 10, 73, 38), &parent, 1029));
        if (!c.path.empty())
            picture.LoadImage(CString(c.path.c_str()));
        parent.UpdateWindow();
        HWND h = picture.m_hWnd;
        int red = 0;
        int green = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 63; ++x) {
                const DWORD px = ShownPixel(h, x, y);
                red += px == kRed;
                green += px == kGreen;
            }
        // 60 is the 10×6 first frame: all of it is shown, unclipped and drawn once.
        EXPECT_EQ(red, c.red ? 60 : 0) << c.what;
        EXPECT_EQ(green, 0) << c.what << ": only the first frame";
        if (c.red) {
            // The red frame's corners are (5, 3) and (14, 8), that is 5+10−1 and 3+6−1; (4, 3) and
            // (15, 9) lie just outside it.
            EXPECT_EQ(ShownPixel(h, 5, 3), kRed) << c.what;
            EXPECT_EQ(ShownPixel(h, 14, 8), kRed) << c.what;
            EXPECT_NE(ShownPixel(h, 4, 3), kRed) << c.what;
            EXPECT_NE(ShownPixel(h, 15, 9), kRed) << c.what;
        }
        // The SS_BLACKFRAME border paints black corners in every case, even with nothing loaded.
        EXPECT_EQ(ShownPixel(h, 0, 0), 0u) << c.what << ": the black frame";
        EXPECT_EQ(ShownPixel(h, 62, 27), 0u) << c.what;
        // The child is destroyed before its parent.
        picture.DestroyWindow();
        parent.DestroyWindow();
    }
}
