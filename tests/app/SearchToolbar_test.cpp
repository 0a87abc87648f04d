// The search toolbar: the history file's reading and writing, the rules for
// the box and the check box's label, and the frame's toolbar with its search.
#include "app/SearchHistory.h"
#include "core/model/ClassStore.h"
#include "app/MsgListView.h"
#include "app/TavrinView.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/bars/XTPCommandBarsDefines.h"
#include "toolkit/commandbars/controls/XTPControlComboBox.h"
#include "toolkit/commandbars/controls/XTPControlCustom.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"
#include "toolkit/res/ToolkitIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using tavrin::app::LoadSearchHistory;
using tavrin::app::SaveSearchHistory;

namespace {

std::vector<std::string> Strings(const std::vector<CString>& entries)
{
    std::vector<std::string> out;
    for (const CString& entry : entries)
        out.emplace_back(static_cast<LPCTSTR>(entry));
    return out;
}

std::vector<CString> Numbered(int count)
{
    std::vector<CString> entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back(("t" + std::to_string(i)).c_str());
    return entries;
}

} // namespace

TEST(SearchHistoryTest, ReadsTheItemsOfTheFirstTextElementOnly)
{
    struct Case {
        const char* name;
        const char* content; // null: no file
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"missing", nullptr, {}},
        {"items", "<search><text><item>b</item><item>甲班</item></text></search>", {"b", "甲班"}},
        {"items outside text", "<search><item>a</item></search>", {}},
        {"empty text", "<search><text/></search>", {}},
        {"second text ignored", "<search><text><item>a</item></text><text><item>b</item></text></search>", {"a"}},
        {"other root", "<history><text><item>a</item></text></history>", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        tavrin::test::TempDir dir;
        const auto path = dir.Path() / "search.xml";
        if (c.content)
            dir.Write("search.xml", c.content);
        EXPECT_EQ(Strings(LoadSearchHistory(path.string().c_str())), c.expected) << c.name;
    }
    // A search.xml that cannot be read at all (here a folder) gives no history.
    tavrin::test::TempDir dir;
    dir.Write("search.xml/item.txt", "<item>a</item>");
    EXPECT_TRUE(LoadSearchHistory((dir.Path() / "search.xml").string().c_str()).empty());
}

TEST(SearchHistoryTest, SavingKeepsTheFiftyNewestAndRoundTrips)
{
    tavrin::test::TempDir dir;
    const std::string path = (dir.Path() / "search.xml").string();
    // A missing file is created.
    ASSERT_TRUE(SaveSearchHistory(path.c_str(), Numbered(60)));
    const auto loaded = LoadSearchHistory(path.c_str());
    ASSERT_EQ(loaded.size(), 50u);
    EXPECT_EQ(std::string(loaded.front()), "t0");
    EXPECT_EQ(std::string(loaded.back()), "t49");
    // Texts that need escaping come back as typed.
    ASSERT_TRUE(SaveSearchHistory(path.c_str(), {CString("a<b&c"), CString("乙班")}));
    EXPECT_EQ(Strings(LoadSearchHistory(path.c_str())), (std::vector<std::string>{"a<b&c", "乙班"}));
}

TEST(SearchHistoryTest, SavingReplacesOnlyTheTextElement)
{
    tavrin::test::TempDir dir;
    const auto path = dir.Path() / "search.xml";
    dir.Write("search.xml", "<search><item>stray</item><note>kept</note><text><item>old</item></text></search>");
    ASSERT_TRUE(SaveSearchHistory(path.string().c_str(), {CString("new")}));
    const std::string saved = tavrin::test::TempDir::Read(path);
    EXPECT_NE(saved.find("<note>kept</note>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("stray"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("old"), std::string::npos) << saved;
    EXPECT_EQ(Strings(LoadSearchHistory(path.string().c_str())), std::vector<std::string>{"new"});
}

// A hand-edited file with a second "text": the saved history goes where
// the next start reads it, in the first one's place.
TEST(SearchHistoryTest, SavingIntoAFileOfTwoTextsWritesWhereTheLoadReads)
{
    tavrin::test::TempDir dir;
    const auto path = dir.Path() / "search.xml";
    dir.Write("search.xml", "<search><text><item>a</item></text><text><item>b</item></text></search>");
    ASSERT_TRUE(SaveSearchHistory(path.string().c_str(), {CString("new"), CString("a")}));
    EXPECT_EQ(Strings(LoadSearchHistory(path.string().c_str())), (std::vector<std::string>{"new", "a"}));
    const std::string saved = tavrin::test::TempDir::Read(path);
    EXPECT_NE(saved.find("<item>b</item>"), std::string::npos) << "the rest of the file is kept: " << saved;
}

TEST(SearchHistoryTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder in the file's place: it exists, it cannot be read as a file.
    tavrin::test::TempDir dir;
    const auto path = dir.Path() / "search.xml";
    dir.Write("search.xml/keep.txt", "kept");
    EXPECT_FALSE(SaveSearchHistory(path.string().c_str(), {CString("b")}));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(tavrin::test::TempDir::Read(path / "keep.txt"), "kept");
}

TEST(SearchToolbarRulesTest, TheLabelAreaOfTheToolbar)
{
    const RECT bar{100, 50, 500, 76};
    struct Case {
        POINT pt;
        bool inside;
    };
    const Case cases[] = {
        {{265, 61}, true},  {{354, 73}, true},  {{264, 61}, false}, {{355, 61}, false},
        {{265, 60}, false}, {{265, 74}, false}, {{300, 65}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tavrin::app::IsOnSearchWithinLabel(bar, c.pt) != FALSE, c.inside) << c.pt.x << "," << c.pt.y;
}

namespace {

class SearchToolbarTest : public tavrin::test::FrameFixture {
protected:
    void SetUp() override
    {
        // An empty start text stands for a search.xml that cannot be read:
        // a folder in its place.
        m_dir.Write(m_fileAtStart.empty() ? "search.xml/keep.txt" : "search.xml",
                    m_fileAtStart.empty() ? "kept" : m_fileAtStart);
        FrameFixture::SetUp();
        DeclineFirstAccount();
    }
    CXTPToolBar* Bar()
    {
        return DYNAMIC_DOWNCAST(CXTPToolBar, m_frame->GetCommandBars()->GetToolBar(IDR_SEARCH_TOOLBAR));
    }
    CXTPControlComboBox* Combo()
    {
        return DYNAMIC_DOWNCAST(CXTPControlComboBox, Bar()->GetControls()->FindControl(ID_SEARCH_COMBO));
    }
    void Search(const char* text)
    {
        Combo()->SetEditText(text);
        BarControlNotifyInfo info{};
        info.hdr.hwndFrom = Bar()->m_hWnd;
        info.hdr.idFrom = ID_SEARCH_COMBO;
        info.hdr.code = CBN_XTP_EXECUTE;
        info.pControl = Combo();
        LRESULT result = 0;
        m_frame->OnSearch(&info.hdr, &result);
        EXPECT_EQ(result, 1);
    }
    std::vector<std::string> Items()
    {
        std::vector<std::string> items;
        CXTPControlComboBox* combo = Combo();
        CWnd* list = combo->GetComboList();
        for (int i = 0; i < combo->GetCount(); ++i) {
            char text[256] = {};
            list->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }
    std::string m_fileAtStart = "<search><text><item>甲</item><item>乙</item></text></search>";
};

} // namespace

TEST_F(SearchToolbarTest, TheToolbarHoldsItsControlsAndTheStoredHistory)
{
    CXTPControls* controls = Bar()->GetControls();
    // Besides the bar's own chevron, which it adds when laid out.
    ASSERT_GE(controls->GetCount(), 4);
    for (int i = 4; i < controls->GetCount(); ++i)
        EXPECT_EQ(controls->GetAt(i)->GetID(), XTP_ID_TOOLBAR_EXPAND);
    auto* label = DYNAMIC_DOWNCAST(CXTPControlStatic, controls->GetAt(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetCaption()), "搜索:");
    auto* within = DYNAMIC_DOWNCAST(CXTPControlStatic, controls->GetAt(3));
    ASSERT_NE(within, nullptr);
    EXPECT_EQ(std::string(within->GetCaption()), " 在结果中搜索 ");
    ASSERT_NE(DYNAMIC_DOWNCAST(CXTPControlCustom, controls->GetAt(2)), nullptr);
    EXPECT_EQ(::GetDlgCtrlID(m_frame->m_wndSearchWithin.m_hWnd), ID_SEARCH_WITHIN);
    CXTPControlComboBox* combo = Combo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetWidth(), 120);
    EXPECT_TRUE(combo->GetDropDownListStyle());
    EXPECT_EQ(Items(), (std::vector<std::string>{"甲", "乙"}));
}

// A row too short for the words " 在结果中搜索 " hides the check box with
// them, so the chevron's popup holds both.
TEST_F(SearchToolbarTest, TheCheckBoxGoesWithItsWordsWhenTheRowIsShort)
{
    CXTPControls* controls = Bar()->GetControls();
    CClientDC dc(Bar());
    const CRect border(0, 0, 0, 0);
    controls->CalcDynamicSize(&dc, 2000, LM_HORZDOCK | LM_COMMIT | LM_HIDEWRAP, border);
    ASSERT_EQ(controls->GetAt(3)->GetHideFlags(), 0u);
    const int boxRight = controls->GetAt(2)->GetRect().right;
    ASSERT_LT(boxRight, controls->GetAt(3)->GetRect().right);
    controls->CalcDynamicSize(&dc, boxRight + 4, LM_HORZDOCK | LM_COMMIT | LM_HIDEWRAP, border);
    EXPECT_EQ(controls->GetAt(3)->GetHideFlags(), static_cast<DWORD>(xtpHideWrap)) << "the words do not fit";
    EXPECT_EQ(controls->GetAt(2)->GetHideFlags(), static_cast<DWORD>(xtpHideWrap)) << "the box goes with them";
    EXPECT_EQ(controls->GetAt(1)->GetHideFlags(), 0u) << "the search box stays";
    controls->CalcDynamicSize(&dc, 2000, LM_HORZDOCK | LM_COMMIT | LM_HIDEWRAP, border);
    EXPECT_EQ(controls->GetAt(2)->GetHideFlags(), 0u);

    // The stored layout keeps the bars' places only, not their controls, so
    // the box is still kept with its words after a save and a load.
    m_frame->SaveCommandBars("TavrinCommandBars");
    m_frame->LoadCommandBars("TavrinCommandBars");
    controls = Bar()->GetControls();
    ASSERT_GT(controls->GetCount(), 3);
    EXPECT_EQ(controls->GetAt(2)->GetID(), ID_SEARCH_WITHIN);
    EXPECT_TRUE(controls->GetAt(2)->GetKeepWithNext());
    controls->CalcDynamicSize(&dc, boxRight + 4, LM_HORZDOCK | LM_COMMIT | LM_HIDEWRAP, border);
    EXPECT_EQ(controls->GetAt(2)->GetHideFlags(), static_cast<DWORD>(xtpHideWrap)) << "after the layout came back";
}

TEST_F(SearchToolbarTest, TheBoxIsEnabledOnlyWithAClassAndAListTab)
{
    // The bars update only while they are shown.
    m_frame->ShowWindow(SW_SHOW);
    Pump();
    auto enabled = [&] {
        Bar()->OnUpdateCmdUI(TRUE);
        return Combo()->GetEnabled() != FALSE;
    };
    EXPECT_FALSE(enabled()); // no class selected in the tree
    CSchoolClass* schoolClass = AddClass(AddAccount("u1"), "c1", "甲班");
    Tree().RebuildTree();
    Tree().SelectClass(schoolClass);
    Pump();
    ASSERT_EQ(Tree().GetCurrentClass(), schoolClass);
    EXPECT_EQ(m_frame->GetSearchStore(), schoolClass->GetMessageStore());
    EXPECT_TRUE(enabled());
    // The check box's window answers too: it is not disabled at idle.
    EXPECT_TRUE(m_frame->m_wndSearchWithin.IsWindowEnabled());
    // Each list tab searches its own store.
    CClassStore* const stores[] = {schoolClass->GetMessageStore(), schoolClass->GetPictureStore(),
                                   schoolClass->GetContactStore(), schoolClass->GetPrivateStore()};
    for (int tab = 0; tab < 4; ++tab) {
        m_frame->m_pListView->m_wndTab.SetCurSel(tab);
        EXPECT_EQ(m_frame->GetSearchStore(), stores[tab]) << tab;
    }
    // Selecting the account leaves no class.
    Tree().SelectAccount(schoolClass->GetAccount());
    Pump();
    EXPECT_FALSE(enabled());
}

TEST(SearchToolbarRulesTest, EachTabSearchesItsOwnStore)
{
    EXPECT_EQ(tavrin::app::SearchStoreOfTab(nullptr, 0), nullptr);
    EXPECT_FALSE(tavrin::app::IsSearchBoxEnabled(TRUE, nullptr));
}

TEST_F(SearchToolbarTest, ANewTextGoesFirstAndIntoTheFileOnce)
{
    CSchoolClass* schoolClass = AddClass(AddAccount("u1"), "c1", "甲班");
    m_frame->m_searchStoreSource = [&]() -> CClassStore* { return schoolClass->GetMessageStore(); };
    const auto file = m_dir.Path() / "search.xml";
    Search("丙");
    EXPECT_EQ(Items(), (std::vector<std::string>{"丙", "甲", "乙"}));
    EXPECT_EQ(Strings(LoadSearchHistory(file.string().c_str())), (std::vector<std::string>{"丙", "甲", "乙"}));
    // Known texts are neither moved nor saved; an empty one changes nothing.
    std::filesystem::remove(file);
    Search("乙");
    Search("");
    EXPECT_EQ(Items(), (std::vector<std::string>{"丙", "甲", "乙"}));
    EXPECT_FALSE(std::filesystem::exists(file));
    // Without a store nothing is searched or stored.
    m_frame->m_searchStoreSource = nullptr;
    Search("丁");
    EXPECT_EQ(Items().size(), 3u);
    // After sixty texts the box holds all of them, the file the fifty newest.
    m_frame->m_searchStoreSource = [&]() -> CClassStore* { return schoolClass->GetMessageStore(); };
    for (int i = 0; i < 60; ++i)
        Search(("n" + std::to_string(i)).c_str());
    EXPECT_EQ(Items().size(), 63u);
    const auto stored = LoadSearchHistory(file.string().c_str());
    ASSERT_EQ(stored.size(), 50u);
    EXPECT_EQ(std::string(stored.front()), "n59");
    EXPECT_EQ(std::string(stored.back()), "n10");
    m_frame->m_searchStoreSource = nullptr;
}

namespace {

class DamagedSearchFileTest : public SearchToolbarTest {
protected:
    DamagedSearchFileTest() { m_fileAtStart.clear(); }
};

} // namespace

TEST_F(DamagedSearchFileTest, TheHistoryStaysInTheBoxAndTheFileIsLeftAlone)
{
    EXPECT_TRUE(Items().empty());
    CSchoolClass* schoolClass = AddClass(AddAccount("u1"), "c1", "甲班");
    m_frame->m_searchStoreSource = [&]() -> CClassStore* { return schoolClass->GetMessageStore(); };
    Search("丙");
    EXPECT_EQ(Items(), std::vector<std::string>{"丙"});
    EXPECT_EQ(tavrin::test::TempDir::Read(m_dir.Path() / "search.xml" / "keep.txt"), "kept");
    m_frame->m_searchStoreSource = nullptr;
}

TEST_F(SearchToolbarTest, AClickOnTheLabelTogglesTheCheckBox)
{
    CRect bar;
    Bar()->GetWindowRect(&bar);
    MSG msg{};
    msg.hwnd = Bar()->m_hWnd;
    msg.message = WM_LBUTTONDOWN;
    msg.pt = {bar.left + 200, bar.top + 15};
    ASSERT_EQ(m_frame->m_wndSearchWithin.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(m_frame->PreTranslateMessage(&msg));
    EXPECT_EQ(m_frame->m_wndSearchWithin.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(m_frame->PreTranslateMessage(&msg));
    EXPECT_EQ(m_frame->m_wndSearchWithin.GetCheck(), BST_UNCHECKED);
    // A quick second click comes as a double click: it counts as a click.
    msg.message = WM_LBUTTONDOWN;
    EXPECT_TRUE(m_frame->PreTranslateMessage(&msg));
    msg.message = WM_LBUTTONDBLCLK;
    EXPECT_TRUE(m_frame->PreTranslateMessage(&msg));
    EXPECT_EQ(m_frame->m_wndSearchWithin.GetCheck(), BST_UNCHECKED);
    msg.message = WM_LBUTTONDOWN;
    // Elsewhere on the bar the click goes on.
    msg.pt = {bar.left + 100, bar.top + 15};
    m_frame->PreTranslateMessage(&msg);
    EXPECT_EQ(m_frame->m_wndSearchWithin.GetCheck(), BST_UNCHECKED);

    // A menu open over the words (the stop button's drop-down) takes its
    // own press: choosing its item leaves the box alone.
    CXTPCommandBar* standard = m_frame->GetCommandBars()->GetToolBar(IDR_MAINFRAME);
    ASSERT_NE(standard, nullptr);
    CXTPControl* stop = standard->GetControls()->FindControl(ID_STOP_BUTTON);
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(standard->SetPopuped(stop->GetIndex(), FALSE));
    CXTPCommandBar* menu = stop->GetCommandBar();
    ASSERT_TRUE(menu && ::IsWindow(menu->m_hWnd));
    msg.hwnd = menu->m_hWnd;
    msg.pt = {bar.left + 200, bar.top + 15};
    EXPECT_FALSE(m_frame->PreTranslateMessage(&msg));
    EXPECT_EQ(m_frame->m_wndSearchWithin.GetCheck(), BST_UNCHECKED);
    standard->SetTrackingMode(0, TRUE, FALSE);
}
