// The read-all dialog: the page count it opens with, its range, and what a
// count of 0 stands for.
#include "tests/app/AppTestSupport.h"

#include "app/dialogs/ReadAllDlg.h"
#include "platform/controls/Edit.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"

using namespace tavrin;
using test::DialogDriver;

namespace {

// Runs the read-all dialog modally while a driver, once the dialog titled 读取全部 shows, records its
// starting text and selection, types each case's count and presses OK then Cancel. A refused count
// leaves the dialog open, so Cancel ends it with IDCANCEL and one message box logged.
class ReadAllDlgTest : public test::FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        DeclineFirstAccount();
    }
};

} // namespace

TEST_F(ReadAllDlgTest, OpensWithZeroSelectedAndTakesACountInRange)
{
    struct Case {
        const char* typed;
        bool refused;
        int pages;
    };
    // 841219 is the highest count taken and 841220 the first refused; negative and non-numeric
    // text are refused too.
    const Case cases[] = {
        {"0", false, 0}, {"2", false, 2}, {"841219", false, 841219}, {"841220", true, 0}, {"-1", true, 0},
        {"x", true, 0},
    };
    for (const Case& c : cases) {
        DialogDriver driver;
        std::string opened;
        DWORD selection = 0;
        driver.Then("读取全部", [&](HWND dlg) {
            opened = DialogDriver::Text(dlg, IDC_READ_ALL_PAGES);
            // EM_GETSEL packs the selection's start in the low word and its end in the high word,
            // so 0 and 1 mean the lone "0" is selected.
            selection = static_cast<DWORD>(::SendMessage(::GetDlgItem(dlg, IDC_READ_ALL_PAGES), EM_GETSEL, 0, 0));
            DialogDriver::SetText(dlg, IDC_READ_ALL_PAGES, c.typed);
            DialogDriver::Press(dlg, IDOK);
            // Cancel is pressed after OK so that a refused count still ends the dialog.
            DialogDriver::Press(dlg, IDCANCEL);
        });
        CReadAllDlg dlg;
        const INT_PTR answer = dlg.DoModal();
        EXPECT_EQ(opened, "0") << c.typed;
        EXPECT_EQ(LOWORD(selection), 0) << c.typed;
        EXPECT_EQ(HIWORD(selection), 1) << c.typed;
        const auto log = win::TakeMessageBoxLog();
        EXPECT_EQ(answer, c.refused ? IDCANCEL : IDOK) << c.typed;
        EXPECT_EQ(log.size(), c.refused ? 1u : 0u) << c.typed;
        if (!c.refused) {
            EXPECT_EQ(dlg.m_nPages, c.pages) << c.typed;
        }
    }
    // A count of 0 reads as kMaxPages, while a count of 2 stays 2.
    EXPECT_EQ(CReadAllDlg::PagesToRead(0), CReadAllDlg::kMaxPages);
    EXPECT_EQ(CReadAllDlg::PagesToRead(2), 2);
}
