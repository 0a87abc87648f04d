// The item lists over a real frame built headless: columns, cells and row
// images of the owner-data lists, the page captions (also those the tree
// sets), the selection path with its page files and read timers on the
// manual clock, the change of tab, sorting by header click, the photo
// viewer's selection and the display pane's list links; photo browsing: the
// viewer's keys, links and pages, and the paged thumbnail pages.
#include "tests/app/AppTestSupport.h"

#include "app/ComposeView.h"
#include "app/ItemListRules.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/PictureViewerDlg.h"
#include "app/Thumbnails.h"
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/base/Clock.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tavrin;
using namespace tavrin::app;
namespace fs = std::filesystem;

namespace {

// Pages rendered as "page <custo_id>"; a custo_id in `blank` renders nothing.
std::set<std::string> g_blank;

template <class Base>
class CPageStore : public Base {
public:
    ~CPageStore() override { this->Close(); }
    CString RenderPage(CString custoId) override
    {
        if (g_blank.count(custoId.GetString()))
            return CString();
        CString page;
        page.Format("page %s", custoId.GetString());
        return page;
    }
    CString RenderDetailPage(CString custoId, int width) override
    {
        CString page;
        page.Format("photo %s %d", custoId.GetString(), width);
        return page;
    }
};

int g_thumbnailRenders = 0;

// Thumbnail pages rendered as "thumbs <first> <page size> <columns>".
class CPhotoPageStore : public CPageStore<CPictureStore> {
public:
    CString RenderThumbnails(int first, int pageSize, int columns) override
    {
        ++g_thumbnailRenders;
        CString page;
        page.Format("thumbs %d %d %d", first, pageSize, columns);
        return page;
    }
};

class CListsClass : public CSchoolClass {
public:
    ~CListsClass() override { Close(); }
    void CreateStores() override
    {
        m_messageStore = new CPageStore<CMessageStore>;
        m_pictureStore = new CPhotoPageStore;
        m_contactStore = new CPageStore<CContactStore>;
        m_privateStore = new CPageStore<CPrivateStore>;
        // The class's own folder, as a provider's class has: its saves never
        // land in whatever folder the tests run from.
        const CString folder = GetAccount()->GetDataFolder() + "\\" + GetId();
        for (CClassStore* store : {static_cast<CClassStore*>(m_messageStore), static_cast<CClassStore*>(m_pictureStore),
                                   static_cast<CClassStore*>(m_contactStore),
                                   static_cast<CClassStore*>(m_privateStore)}) {
            store->SetClassFolder(folder);
            store->SetSchoolClass(this);
        }
    }
};

class CListsAccount : public CAccount {
public:
    ~CListsAccount() override { Close(); }
    CString GetPrivateFeatureName() override { return "悄悄话"; }
};

CString Custo(int n)
{
    CString text;
    text.Format("%d", n);
    return text;
}

class ItemListsTest : public test::FrameFixture {
protected:
    clock::ManualScope m_clock{1000000};
    CListsAccount* m_account = nullptr;
    CListsClass* m_class = nullptr;

    void SetUp() override
    {
        FrameFixture::SetUp();
        // No update pass: its tasks end on workers whenever those run, and
        // the captions these tests read would show them or not by chance.
        for (int key : {CFG_UPDATE_MESSAGE, CFG_UPDATE_PICTURE, CFG_UPDATE_CONTACT, CFG_UPDATE_PRIVATE_MESSAGE,
                        CFG_UPDATE_OTHER_INFO})
            SetConfig(key, "0");
        // The frame starts without accounts and asks once for one.
        win::QueueMessageBoxAnswer(IDNO);
        Pump();
        win::TakeMessageBoxLog();
        g_blank.clear();
        m_account = new CListsAccount;
        m_account->SetUserNameAndPassword("lists", "pw");
        m_account->SetDataFolder(AppDir() + "\\accounts\\lists");
        ASSERT_TRUE(Tree().GetAccountList().Add(m_account));
        m_class = new CListsClass;
        m_class->SetAccount(m_account);
        m_class->SetId("c1");
        m_class->SetCustoName("一班");
        m_class->CreateStores();
        // An empty message document, as a class without a file has.
        const CString file = m_account->GetDataFolder() + "\\" + m_class->GetId() + "\\" + Messages()->GetXmlFileName();
        Messages()->GetXmlFile()->Load(file, TRUE);
        m_account->AddClass(m_class);
        Tree().RebuildTree();
    }
    void TearDown() override
    {
        g_blank.clear();
        win::ClearMessageBoxAnswers();
        FrameFixture::TearDown();
    }

    CMsgListView& Lists() { return *m_frame->m_pListView; }
    CMsgDispView& Disp() { return *m_frame->m_pDispView; }
    CMessageStore* Messages() { return m_class->GetMessageStore(); }
    CPictureStore* Pictures() { return m_class->GetPictureStore(); }
    CContactStore* Contacts() { return m_class->GetContactStore(); }
    CPrivateStore* Notes() { return m_class->GetPrivateStore(); }
    fs::path ClassPath() const { return m_dir.Path() / "accounts" / "lists" / "c1"; }

    CMessageItem* AddMessage(const char* title, int read = 0, int pinned = 0)
    {
        auto* item = new CMessageItem;
        item->m_custoId = Custo(Messages()->GetItemCount() + 1);
        item->m_id = item->m_custoId;
        item->m_title = title;
        item->m_user = "张三";
        item->m_time = "2005-06-01 10:00";
        item->m_read = read;
        item->m_pinned = pinned;
        Messages()->AddItem(item);
        // Also in the document, whose order the message pages walk.
        CXmlFile& xml = *Messages()->GetXmlFile();
        CXmlCursor cursor(xml);
        xml.ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message", TRUE) && cursor.InsertChildElemBefore("item", "item") &&
            cursor.FindChildElem("item"))
            cursor.SetAttrib("custo_id", item->m_custoId);
        return item;
    }
    void AddMessages(int count)
    {
        for (int i = 0; i < count; ++i)
            AddMessage(("m" + std::to_string(i)).c_str());
    }
    void AddContact(const char* realName, const char* userName)
    {
        auto* item = new CContactItem;
        item->m_custoId = Custo(Contacts()->GetItemCount() + 1);
        item->m_realName = realName;
        item->m_userName = userName;
        Contacts()->AddItem(item);
    }
    void AddPicture(const char* id, const char* smallId)
    {
        auto* item = new CPictureItem;
        item->m_custoId = Custo(Pictures()->GetItemCount() + 1);
        item->m_id = id;
        item->m_smallId = smallId;
        item->m_tile = id;
        Pictures()->AddItem(item);
    }
    void AddNote(const char* title, const char* reply)
    {
        auto* item = new CPrivateItem;
        item->m_custoId = Custo(Notes()->GetItemCount() + 1);
        item->m_title = title;
        item->m_replyStatus = reply;
        Notes()->AddItem(item);
    }

    void SelectTheClass()
    {
        Tree().SelectClass(m_class);
        Pump();
    }
    std::string TabText(int page)
    {
        char text[256] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        Lists().m_wndTab.GetItem(page, &item);
        return text;
    }
    std::vector<std::string> Captions()
    {
        return {TabText(0), TabText(1), TabText(2), TabText(3)};
    }
    // A click on the tab, as the user changes pages.
    void ClickTab(int page)
    {
        CRect rect;
        Lists().m_wndTab.GetItemRect(page, &rect);
        const LPARAM at = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
        Lists().m_wndTab.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Lists().m_wndTab.SendMessage(WM_LBUTTONUP, 0, at);
        Pump();
    }
    void Select(int page, int row)
    {
        Lists().GetList(page).SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        Pump();
    }
    std::vector<int> SelectedRows(int page)
    {
        std::vector<int> rows;
        CXTListCtrl& list = Lists().GetList(page);
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
            rows.push_back(row);
        return rows;
    }
    std::string Shown() { return Disp().GetLocationURL().GetString(); }
    static bool EndsWith(const std::string& text, const std::string& tail)
    {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    std::string ReadPage(const char* name) const { return test::TempDir::Read(ClassPath() / name); }
    void Wait(int ms)
    {
        clock::Advance(ms);
        Pump();
    }
    std::vector<int> ReadFlags(CClassStore* store)
    {
        std::vector<int> flags;
        CClassStore::ItemsLock lock = store->LockItems();
        for (int i = 0; i < store->GetItemCount(); ++i)
            flags.push_back(store->GetItem(i)->m_read);
        return flags;
    }
    // What the given header click does: the list hears it from its header.
    void ClickHeader(int page, int column, int button)
    {
        CXTListCtrl& list = Lists().GetList(page);
        CWnd* header = list.GetHeaderCtrl();
        ASSERT_NE(header, nullptr);
        if (button == 1) {
            // The header's own menu stored the direction first.
            Lists().GetHeader(page).SetSortColumn(column, FALSE);
        }
        NMHEADERA nm{};
        nm.hdr.hwndFrom = header->m_hWnd;
        nm.hdr.idFrom = 0;
        nm.hdr.code = HDN_ITEMCLICKA;
        nm.iItem = column;
        nm.iButton = button;
        list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
        Pump();
    }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        CClassStore::ItemsLock lock = Messages()->LockItems();
        for (int i = 0; i < Messages()->GetItemCount(); ++i)
            titles.push_back(static_cast<CMessageItem*>(Messages()->GetItem(i))->m_title.GetString());
        return titles;
    }
    void Navigate(const char* url)
    {
        CByteArray none;
        BOOL cancel = FALSE;
        Disp().OnBeforeNavigate2(url, 0, nullptr, none, nullptr, &cancel);
        EXPECT_TRUE(cancel) << url;
        Pump();
    }
};

// Rules without a window

TEST(ItemListRules, ColumnWidthsFollowTheListWidthAndNeverGoNegative)
{
    struct Case {
        int page;
        int width;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {kMessagePage, 800, {16, 445, 144, 176}},
        {kPicturePage, 800, {16, 231, 133, 133, 106, 160}},
        {kContactPage, 800, {16, 133, 133, 157, 133, 207}},
        {kNotePage, 800, {16, 445, 106, 160, 53}},
        {kMessagePage, 100, {16, 25, 18, 22}},
        {kContactPage, 100, {16, 16, 16, 40, 16, 0}},
        {kMessagePage, 30, {16, 0, 5, 6}},
        {kNotePage, 30, {16, 0, 4, 6, 2}},
        {kPicturePage, 0, {16, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnWidths(c.page, c.width, 17), c.widths) << c.page << " at " << c.width;
        EXPECT_EQ(ColumnCaptions(c.page).size(), c.widths.size());
    }
}

TEST(ItemListRules, CellsShowTheirFieldsAndTheReplyColumnOnlyExactYes)
{
    CMessageItem message;
    message.m_title = "主题一";
    message.m_user = "李四";
    message.m_time = "2005-06-01";
    CPictureItem picture;
    picture.m_tile = "春游";
    picture.m_uploadUser = "王五";
    picture.m_click = "12";
    picture.m_commentNum = "3";
    picture.m_uploadTime = "2005-07-01";
    CContactItem contact;
    contact.m_realName = "赵六";
    contact.m_userName = "zl";
    contact.m_membership = "同学";
    contact.m_visitTime = "7";
    contact.m_lastVisit = "2005-08-01";
    CPrivateItem note;
    note.m_title = "你好";
    note.m_realName = "钱七";
    note.m_time = "2005-09-01";
    struct Case {
        int page;
        const CStoreItem* item;
        int column;
        const char* text;
    };
    const Case cases[] = {
        {kMessagePage, &message, 0, ""},          {kMessagePage, &message, 1, "主题一"},
        {kMessagePage, &message, 2, "李四"},      {kMessagePage, &message, 3, "2005-06-01"},
        {kMessagePage, &message, 4, ""},          {kPicturePage, &picture, 1, "春游"},
        {kPicturePage, &picture, 2, "王五"},      {kPicturePage, &picture, 3, "12"},
        {kPicturePage, &picture, 4, "3"},         {kPicturePage, &picture, 5, "2005-07-01"},
        {kContactPage, &contact, 1, "赵六"},      {kContactPage, &contact, 2, "zl"},
        {kContactPage, &contact, 3, "同学"},      {kContactPage, &contact, 4, "7"},
        {kContactPage, &contact, 5, "2005-08-01"}, {kNotePage, &note, 1, "你好"},
        {kNotePage, &note, 2, "钱七"},            {kNotePage, &note, 3, "2005-09-01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellText(c.page, *c.item, c.column), c.text) << c.page << "/" << c.column;
    for (const auto& [reply, shown] : std::vector<std::pair<const char*, const char*>>{
             {"yes", "是"}, {"Yes", "否"}, {"YES", "否"}, {"yes ", "否"}, {"", "否"}, {"no", "否"}}) {
        note.m_replyStatus = reply;
        EXPECT_EQ(CellText(kNotePage, note, 4), shown) << "[" << reply << "]";
    }
}

TEST(ItemListRules, RowImagesByPageWithPinnedMessages)
{
    CMessageItem message;
    EXPECT_EQ(RowImage(kMessagePage, &message), 0);
    message.m_pinned = 1;
    EXPECT_EQ(RowImage(kMessagePage, &message), 3);
    EXPECT_EQ(RowImage(kMessagePage, nullptr), 0);
    EXPECT_EQ(RowImage(kPicturePage, nullptr), 1);
    EXPECT_EQ(RowImage(kContactPage, nullptr), 2);
    EXPECT_EQ(RowImage(kNotePage, nullptr), 0);
}

TEST(ItemListRules, CaptionsCarryCountsAndTheSearchWinsOverTheUpdate)
{
    struct Case {
        int page;
        CaptionState state;
        const char* caption;
    };
    auto state = [](int unread, int count, bool text, bool searching, bool updating) {
        CaptionState s;
        s.unread = unread;
        s.count = count;
        s.searchText = text;
        s.searching = searching;
        s.updating = updating;
        s.privateName = "小纸条";
        return s;
    };
    const Case cases[] = {
        {kMessagePage, state(3, 40, false, false, false), "留言(3/40)"},
        {kMessagePage, state(3, 40, true, true, true), "留言(3/40)[搜索中...]"},
        {kMessagePage, state(3, 40, true, false, true), "留言(3/40)[搜索]"},
        {kMessagePage, state(0, 0, false, true, true), "留言(0/0)[更新中...]"},
        {kPicturePage, state(1, 2, false, false, true), "照片(1/2)[更新中...]"},
        {kPicturePage, state(1, 2, true, false, false), "照片(1/2)[搜索]"},
        {kContactPage, state(9, 4, false, false, false), "通讯录(4)"},
        {kContactPage, state(0, 4, true, true, false), "通讯录(4)[搜索中...]"},
        {kNotePage, state(2, 5, false, false, false), "小纸条(2/5)"},
        {kNotePage, state(2, 5, false, false, true), "小纸条(2/5)[更新中...]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCaption(c.page, c.state), c.caption);
    EXPECT_EQ(IdleCaption(kNotePage, ""), "在线消息");
    EXPECT_EQ(IdleCaption(kNotePage, "悄悄话"), "悄悄话");
}

TEST(ItemListRules, NumbersAndPaging)
{
    const std::pair<const char*, int> numbers[] = {{"3", 3},   {"-2", -2}, {"+7x", 7}, {"abc", 0},
                                                   {"", 0},    {" 5", 0},  {"12ab", 12}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(LeadingNumber(text), value) << text;
    struct Case {
        int row, count, size, previous, next;
    };
    const Case messages[] = {
        {10, 12, 5, 5, 0}, {0, 12, 5, 7, 5}, {3, 12, 5, 0, 8}, {8, 12, 5, 3, 0}, {0, 3, 5, 0, 0}, {-1, 12, 5, 7, 4},
        {2, 12, 1, 1, 3},
    };
    for (const Case& c : messages) {
        EXPECT_EQ(PreviousMessageRow(c.row, c.count, c.size), c.previous) << c.row << "/" << c.count;
        EXPECT_EQ(NextMessageRow(c.row, c.count, c.size), c.next) << c.row << "/" << c.count;
    }
    EXPECT_EQ(PreviousPictureRow(0, 1), 0);
    EXPECT_EQ(PreviousPictureRow(0, 5), 4);
    EXPECT_EQ(PreviousPictureRow(3, 5), 2);
    EXPECT_EQ(NextPictureRow(4, 5), 0);
    EXPECT_EQ(NextPictureRow(2, 5), 3);
}

// The view in the frame

TEST_F(ItemListsTest, CaptionsWithoutAClassWithAnAccountAndWithAClass)
{
    EXPECT_EQ(Captions(), (std::vector<std::string>{"留言", "照片", "通讯录", "在线消息"}));
    Tree().SelectAccount(m_account);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"留言", "照片", "通讯录", "悄悄话"}));

    AddMessages(3);
    Messages()->GetItem(0)->m_read = 1;
    AddPicture("p1", "s1");
    AddContact("赵六", "zl");
    AddContact("钱七", "qq");
    SelectTheClass();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"留言(2/3)", "照片(1/1)", "通讯录(2)", "悄悄话(0/0)"}));
    EXPECT_EQ(Lists().GetList(kMessagePage).GetItemCount(), 3);
    EXPECT_EQ(Lists().GetList(kContactPage).GetItemCount(), 2);

    // A set flag empties its page; only the message page gets a zero caption.
    Lists().UpdateTabTitles(TRUE, TRUE, FALSE, FALSE);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"留言(0/0)[更新中...]", "照片(1/1)", "通讯录(2)", "悄悄话(0/0)"}));
    EXPECT_EQ(Lists().GetList(kMessagePage).GetItemCount(), 0);
    EXPECT_EQ(Lists().GetList(kPicturePage).GetItemCount(), 0);
    EXPECT_EQ(Lists().GetList(kContactPage).GetItemCount(), 2);
    Messages()->SetLastSearch("关键");
    Lists().UpdateTabTitles(TRUE, FALSE, FALSE, FALSE);
    EXPECT_EQ(TabText(0), "留言(0/0)[搜索中...]");
    // A finished search keeps its text.
    Lists().UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    EXPECT_EQ(TabText(0), "留言(2/3)[搜索]");
    EXPECT_EQ(Lists().GetList(kPicturePage).GetItemCount(), 1);

    // The tree's refresh sets the captions of the current class.
    Messages()->SetLastSearch("");
    AddNote("n", "yes");
    Tree().UpdateItemStates();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"留言(2/3)", "照片(1/1)", "通讯录(2)", "悄悄话(1/1)"}));
    // Back to the root: bare captions and empty lists.
    TreeCtrl().SelectItem(TreeCtrl().GetRootItem());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"留言", "照片", "通讯录", "在线消息"}));
    EXPECT_EQ(Lists().GetList(kMessagePage).GetItemCount(), 0);
}

TEST_F(ItemListsTest, RowsReadTheStoreAndARowWithoutARecordIsEmpty)
{
    AddMessage("置顶", 0, 1);
    AddMessage("普通");
    AddNote("n1", "yes");
    SelectTheClass();
    CXTListCtrl& list = Lists().GetList(kMessagePage);
    EXPECT_EQ(list.GetItemText(0, 1), "置顶");
    EXPECT_EQ(list.GetItemText(1, 2), "张三");
    EXPECT_EQ(list.GetItemText(1, 0), "");
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 0;
    list.GetItem(&item);
    EXPECT_EQ(item.iImage, 3);
    item.iItem = 1;
    list.GetItem(&item);
    EXPECT_EQ(item.iImage, 0);
    // The store lost its records before the row count changed.
    Messages()->RemoveAllItems();
    EXPECT_EQ(list.GetItemText(1, 1), "");
    // Only the current page answers.
    EXPECT_EQ(Lists().GetList(kNotePage).GetItemText(0, 1), "");
    ClickTab(kNotePage);
    EXPECT_EQ(Lists().GetList(kNotePage).GetItemText(0, 4), "是");
}

TEST_F(ItemListsTest, SelectingARowWritesItsPageShowsItAndItsTimerMarksItRead)
{
    SetConfig(CFG_READ_TIMEOUT, "3");
    AddMessages(4);
    SelectTheClass();
    Select(kMessagePage, 1);
    EXPECT_EQ(ReadPage("message.htm"), "page 2");
    EXPECT_TRUE(EndsWith(Shown(), "/message.htm")) << Shown();
    EXPECT_EQ(Messages()->GetCurrentCustoId(), "2");
    // Selecting another row before the delay restarts the timer.
    Wait(2000);
    Select(kMessagePage, 2);
    Wait(2000);
    EXPECT_EQ(ReadFlags(Messages()), (std::vector<int>{0, 0, 0, 0}));
    Wait(1000);
    EXPECT_EQ(ReadFlags(Messages()), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(TabText(0), "留言(3/4)");

    // An empty page changes nothing and starts no timer.
    g_blank.insert("4");
    Select(kMessagePage, 3);
    EXPECT_EQ(ReadPage("message.htm"), "page 3");
    EXPECT_EQ(Messages()->GetCurrentCustoId(), "3");
    Wait(5000);
    EXPECT_EQ(ReadFlags(Messages()), (std::vector<int>{0, 0, 1, 0}));

    // A contact page starts no timer; a photo page is laid out for the pane.
    AddContact("赵六", "zl");
    AddPicture("p1", "s1");
    Lists().UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    ClickTab(kContactPage);
    Select(kContactPage, 0);
    EXPECT_EQ(ReadPage("contact.htm"), "page 1");
    EXPECT_TRUE(EndsWith(Shown(), "/contact.htm"));
    ClickTab(kPicturePage);
    Select(kPicturePage, 0);
    CRect pane;
    Disp().GetClientRect(&pane);
    EXPECT_EQ(ReadPage("picture.htm"), "photo 1 " + std::to_string(pane.Width()));
    Wait(3000);
    EXPECT_EQ(ReadFlags(Pictures()), (std::vector<int>{1}));
}

TEST_F(ItemListsTest, APageThatCannotBeWrittenShowsTheEmptyPageNotTheOlderFile)
{
    AddMessages(2);
    SelectTheClass();
    Select(kMessagePage, 0);
    ASSERT_EQ(ReadPage("message.htm"), "page 1");
    // The pending name of the next write is taken by a folder, so the write fails.
    fs::create_directories(ClassPath() / ".message.htm.tmp" / "x");
    Select(kMessagePage, 1);
    EXPECT_EQ(ReadPage("message.htm"), "page 1");
    EXPECT_TRUE(EndsWith(Shown(), "/empty.htm")) << Shown();
    // The item is still the current one.
    EXPECT_EQ(Messages()->GetCurrentCustoId(), "2");
}

TEST_F(ItemListsTest, AChangeOfTabRendersTheSameRowAgainWithoutATimer)
{
    SetConfig(CFG_READ_TIMEOUT, "3");
    AddMessages(3);
    AddContact("赵六", "zl");
    SelectTheClass();
    Select(kMessagePage, 1);
    Wait(3000);
    ASSERT_EQ(ReadFlags(Messages()), (std::vector<int>{0, 1, 0}));
    Messages()->GetItem(1)->m_read = 0;
    ClickTab(kContactPage);
    // No current contact: the empty page.
    EXPECT_TRUE(EndsWith(Shown(), "/empty.htm")) << Shown();
    fs::remove(ClassPath() / "message.htm");
    ClickTab(kMessagePage);
    EXPECT_EQ(ReadPage("message.htm"), "page 2");
    EXPECT_TRUE(EndsWith(Shown(), "/message.htm"));
    Wait(5000);
    EXPECT_EQ(ReadFlags(Messages()), (std::vector<int>{0, 0, 0}));

    // The current item is gone: the empty page.
    ClickTab(kContactPage);
    Messages()->SetCurrentCustoId("99");
    ClickTab(kMessagePage);
    EXPECT_TRUE(EndsWith(Shown(), "/empty.htm")) << Shown();

    // A current item that is not among the selected rows adds none to
    // them; its page is shown again.
    ClickTab(kContactPage);
    Messages()->SetCurrentCustoId("3");
    ClickTab(kMessagePage);
    EXPECT_EQ(SelectedRows(kMessagePage), (std::vector<int>{1}));
    EXPECT_EQ(ReadPage("message.htm"), "page 3");
}

TEST_F(ItemListsTest, TheMessageTimerMarksKeyTwentySevenRowsAndAlwaysSaves)
{
    SetConfig(CFG_READ_TIMEOUT, "0");
    SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, "3");
    AddMessages(5);
    SelectTheClass();
    Tree().UpdateItemStates();
    ASSERT_TRUE(Tree().GetItemBold(TreeCtrl().GetRootItem()));
    // Custo_ids 1 to 5 in rows 0 to 4: the page of custo_id 4 shows 4, 3
    // and 2, the next older ones.
    Select(kMessagePage, 3);
    Wait(10);
    EXPECT_EQ(ReadFlags(Messages()), (std::vector<int>{0, 1, 1, 1, 0}));
    // At the oldest message only the messages that exist.
    Select(kMessagePage, 0);
    Wait(10);
    EXPECT_EQ(ReadFlags(Messages()), (std::vector<int>{1, 1, 1, 1, 0}));
    // Already read: the tree is refreshed all the same.
    Messages()->GetItem(4)->m_read = 1;
    Select(kMessagePage, 2);
    Wait(10);
    EXPECT_FALSE(Tree().GetItemBold(TreeCtrl().GetRootItem()));

    // A negative delay reads as none.
    SetConfig(CFG_READ_TIMEOUT, "-5");
    AddNote("n1", "");
    AddNote("n2", "");
    Lists().UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    ClickTab(kNotePage);
    Select(kNotePage, 0);
    Wait(10);
    EXPECT_EQ(ReadFlags(Notes()), (std::vector<int>{1, 0}));
    EXPECT_EQ(TabText(kNotePage), "悄悄话(1/2)");
}

TEST_F(ItemListsTest, TheTimersMarkTheRecordFoundWhenTheyFire)
{
    SetConfig(CFG_READ_TIMEOUT, "3");
    AddPicture("p1", "s1");
    AddPicture("p2", "s2");
    SelectTheClass();
    ClickTab(kPicturePage);
    Select(kPicturePage, 0);
    // The store is reloaded before the timer fires: the record of the
    // current custo_id now is another object at another row.
    Pictures()->RemoveAllItems();
    AddPicture("p0", "s0");
    AddPicture("p1", "s1");
    Wait(3000);
    EXPECT_EQ(ReadFlags(Pictures()), (std::vector<int>{1, 0}));
    // Gone entirely: nothing is marked.
    Select(kPicturePage, 1);
    Pictures()->RemoveAllItems();
    AddPicture("p9", "s9");
    Wait(3000);
    EXPECT_EQ(ReadFlags(Pictures()), (std::vector<int>{0}));
}

TEST_F(ItemListsTest, ThePhotoViewersSelectionRestartsTheTimerOnAnyPage)
{
    SetConfig(CFG_READ_TIMEOUT, "3");
    AddPicture("p1", "s1");
    AddPicture("p2", "s2");
    AddMessages(1);
    SelectTheClass();
    Select(kMessagePage, 0);
    ASSERT_EQ(ReadPage("message.htm"), "page 1");
    Lists().SelectItem(1);
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{1}));
    // Another page is current: the display pane keeps its page.
    EXPECT_TRUE(EndsWith(Shown(), "/message.htm"));
    EXPECT_FALSE(fs::exists(ClassPath() / "picture.htm"));
    Lists().SelectItem(0);
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{0}));
}

TEST_F(ItemListsTest, AHeaderClickSortsASecondReversesAndTheCurrentItemIsSelectedAgain)
{
    AddMessage("b");
    AddMessage("c");
    AddMessage("a");
    // The pinned run leads the store.
    auto* pinned = new CMessageItem;
    pinned->m_custoId = "9";
    pinned->m_title = "z";
    pinned->m_pinned = 1;
    Messages()->InsertItem(pinned, 0);
    SelectTheClass();
    Select(kMessagePage, 2);  // "c"
    ClickHeader(kMessagePage, 1, 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"z", "a", "b", "c"}));
    BOOL ascending = FALSE;
    EXPECT_EQ(Lists().GetHeader(kMessagePage).GetSortColumn(&ascending), 1);
    EXPECT_TRUE(ascending);
    EXPECT_EQ(SelectedRows(kMessagePage), (std::vector<int>{3}));
    ClickHeader(kMessagePage, 1, 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"z", "c", "b", "a"}));
    Lists().GetHeader(kMessagePage).GetSortColumn(&ascending);
    EXPECT_FALSE(ascending);
    EXPECT_EQ(SelectedRows(kMessagePage), (std::vector<int>{1}));
    // Column 0 does nothing.
    ClickHeader(kMessagePage, 0, 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"z", "c", "b", "a"}));
    // The header's own menu chose descending on another column.
    ClickHeader(kMessagePage, 2, 1);
    EXPECT_EQ(Messages()->GetSortColumn(), 2);
    EXPECT_FALSE(Messages()->GetSortAscending());
    // Another column sorts ascending.
    ClickHeader(kMessagePage, 1, 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"z", "a", "b", "c"}));
}

// The read marks follow the messages the page showed (the selected one and
// the next older ones by custo_id), in any sort order of the list; a header
// click shows the same page again and restarts no timer.
TEST_F(ItemListsTest, ReadMarksFollowTheShownMessagesInAnySortAndAHeaderClickMarksNothing)
{
    SetConfig(CFG_READ_TIMEOUT, "3");
    SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, "3");
    for (const char* title : {"e", "a", "d", "b", "c"})
        AddMessage(title);  // custo_ids 1 to 5
    SelectTheClass();
    ClickHeader(kMessagePage, 1, 0);
    ASSERT_EQ(Titles(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    auto flagsByCusto = [&] {
        std::vector<int> flags(5);
        CClassStore::ItemsLock lock = Messages()->LockItems();
        for (int i = 0; i < Messages()->GetItemCount(); ++i)
            flags[std::atoi(Messages()->GetItem(i)->m_custoId) - 1] = Messages()->GetItem(i)->m_read;
        return flags;
    };
    // "b" is custo_id 4: its page shows 4, 3 and 2 ("b", "d", "a").
    Select(kMessagePage, 1);
    Wait(2000);
    // A header click in between: the same page again, the timer runs on.
    ClickHeader(kMessagePage, 1, 0);
    ASSERT_EQ(Titles(), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    EXPECT_EQ(SelectedRows(kMessagePage), (std::vector<int>{3}));
    Wait(1010);
    EXPECT_EQ(flagsByCusto(), (std::vector<int>{0, 1, 1, 1, 0}));

    // Unread again (as after an update): header clicks alone mark nothing.
    {
        CClassStore::ItemsLock lock = Messages()->LockItems();
        for (int i = 0; i < Messages()->GetItemCount(); ++i)
            Messages()->GetItem(i)->m_read = 0;
    }
    ClickHeader(kMessagePage, 2, 0);
    ClickHeader(kMessagePage, 1, 0);
    Wait(5000);
    EXPECT_EQ(flagsByCusto(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(ItemListsTest, DeleteKeyUpIsSwallowedAndSelectAllRendersNothing)
{
    AddMessages(3);
    SelectTheClass();
    MSG up{Lists().GetList(0).m_hWnd, WM_KEYUP, VK_DELETE, 0, 0, {}};
    EXPECT_TRUE(Lists().PreTranslateMessage(&up));
    // Ctrl+A typed elsewhere (the focus outside the lists) selects nothing.
    ::SetFocus(nullptr);
    Lists().OnSelectAll();
    EXPECT_TRUE(SelectedRows(kMessagePage).empty());
    Lists().GetList(0).SetFocus();
    Lists().OnSelectAll();
    EXPECT_EQ(SelectedRows(kMessagePage), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(fs::exists(ClassPath() / "message.htm"));
}

TEST_F(ItemListsTest, ADoubleClickTogglesTheComposePaneAndOnMessagesSetsReply)
{
    AddMessages(2);
    SelectTheClass();
    Select(kMessagePage, 0);
    NMHDR hdr{Lists().GetList(0).m_hWnd, IDC_MESSAGE_LIST, NM_DBLCLK};
    LRESULT result = 1;
    Lists().OnDblClkMessageList(&hdr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_frame->m_wndSplitterItems.GetHiddenRowIndex(), 1);
    EXPECT_TRUE(EndsWith(Shown(), "/message.htm"));
    Lists().OnDblClkMessageList(&hdr, &result);
    EXPECT_LT(m_frame->m_wndSplitterItems.GetHiddenRowIndex(), 0);
    EXPECT_EQ(Messages()->GetComposeMode(), 1);
    Lists().OnDblClkList(&hdr, &result);
    EXPECT_EQ(m_frame->m_wndSplitterItems.GetHiddenRowIndex(), 1);
    Lists().OnDblClkList(&hdr, &result);
    EXPECT_LT(m_frame->m_wndSplitterItems.GetHiddenRowIndex(), 0);
    // Without a class nothing happens.
    TreeCtrl().SelectItem(TreeCtrl().GetRootItem());
    Lists().OnDblClkList(&hdr, &result);
    EXPECT_LT(m_frame->m_wndSplitterItems.GetHiddenRowIndex(), 0);
}

TEST_F(ItemListsTest, ContactAndPhotoLinksSwitchPagesAndSelectTheFirstMatch)
{
    AddMessages(1);
    AddContact("赵六", "a");
    AddContact("钱七", "b");
    AddContact("钱七", "c");
    AddPicture("100", "s100");
    AddPicture("200", "s200");
    SelectTheClass();
    Select(kMessagePage, 0);
    Navigate("tavrin:点击查看[钱七]的通讯录");
    EXPECT_EQ(Lists().GetCurrentPage(), kContactPage);
    EXPECT_EQ(SelectedRows(kContactPage), (std::vector<int>{1}));
    // The compose pane follows the switch: a new note, not a new message.
    CComboBox& mode = m_frame->m_pComposeView->m_wndMode;
    ASSERT_EQ(mode.GetCount(), 1);
    CString entry;
    mode.GetLBText(0, entry);
    EXPECT_NE(std::string(entry.GetString()), "新留言");
    EXPECT_EQ(std::string(entry.GetString()).rfind("新", 0), 0u) << entry.GetString();
    EXPECT_EQ(ReadPage("contact.htm"), "page 2");
    // Nobody of that name: the selection is cleared and the page stays.
    Navigate("tavrin:点击查看[孙八]的通讯录");
    EXPECT_TRUE(SelectedRows(kContactPage).empty());
    EXPECT_TRUE(EndsWith(Shown(), "/contact.htm"));
    Navigate("tavrin:点击查看编号[200]的照片");
    EXPECT_EQ(Lists().GetCurrentPage(), kPicturePage);
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{1}));
    Navigate("tavrin:点击查看编号[s100]的照片");
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{0}));
    // The tab strip follows: a click on the messages' tab brings them back.
    ClickTab(kMessagePage);
    EXPECT_EQ(Lists().GetCurrentPage(), kMessagePage);
    EXPECT_TRUE(Lists().GetList(kMessagePage).GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(Lists().GetList(kPicturePage).GetStyle() & WS_VISIBLE);
}

TEST_F(ItemListsTest, PagingLinksMoveByKeyTwentySevenMessagesOrOnePhoto)
{
    SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, "5");
    AddMessages(12);
    AddPicture("1", "");
    AddPicture("2", "");
    AddPicture("3", "");
    SelectTheClass();
    // No current message: the empty page.
    Navigate("tavrin:下一页");
    EXPECT_TRUE(EndsWith(Shown(), "/empty.htm")) << Shown();
    struct Case {
        int from;
        const char* link;
        int to;
    };
    const Case cases[] = {
        {10, "tavrin:下一页", 0}, {0, "tavrin:上一页", 7}, {3, "tavrin:上一页", 0}, {8, "tavrin:上一页", 3},
        {2, "tavrin:下一页", 7},
    };
    for (const Case& c : cases) {
        Select(kMessagePage, c.from);
        Navigate(c.link);
        EXPECT_EQ(SelectedRows(kMessagePage), (std::vector<int>{c.to})) << c.from << " " << c.link;
        EXPECT_EQ(Messages()->GetCurrentCustoId(), Custo(c.to + 1));
    }
    ClickTab(kPicturePage);
    Select(kPicturePage, 0);
    Navigate("tavrin:上一页");
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{2}));
    Navigate("tavrin:下一页");
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{0}));
}

// Photo browsing

TEST(ThumbnailRules, PageGeometryOfTheDisplayPaneAndTheViewer)
{
    struct Case {
        bool viewer;
        int width, height;
        int columns, pageSize;
    };
    const Case cases[] = {
        {false, 600, 500, 4, 12}, {false, 293, 500, 1, 3},  {false, 294, 500, 2, 6},
        {false, 600, 189, 4, 1},  {false, 600, 190, 4, 4},  {false, 0, 0, 1, 1},
        {true, 1024, 768, 8, 32}, {true, 179, 768, 1, 1},   {true, 180, 768, 1, 4},
        {true, 1024, 287, 8, 1},  {true, 1024, 288, 8, 8},  {true, 0, 0, 1, 1},
        // Lower than the margins: the row count is negative, the page still one photo.
        {true, 1024, 5, 8, 1},
    };
    for (const Case& c : cases) {
        const ThumbnailGrid grid =
            c.viewer ? ViewerThumbnailGrid(c.width, c.height) : PaneThumbnailGrid(c.width, c.height);
        EXPECT_EQ(grid.columns, c.columns) << c.viewer << " " << c.width << "x" << c.height;
        EXPECT_EQ(grid.pageSize, c.pageSize) << c.viewer << " " << c.width << "x" << c.height;
    }
}

TEST(ThumbnailRules, FirstPhotoOfAPageAndPagingBothWaysWithWrap)
{
    EXPECT_EQ(FirstPhotoOfPage(13, 12), 12);
    EXPECT_EQ(FirstPhotoOfPage(11, 12), 0);
    EXPECT_EQ(FirstPhotoOfPage(39, 32), 32);
    EXPECT_EQ(FirstPhotoOfPage(-1, 12), 0);
    EXPECT_EQ(FirstPhotoOfPage(-1, 1), 0);
    struct Case {
        int row, count, pageSize;
        int next, previous;
    };
    const Case cases[] = {
        {35, 40, 32, 0, 0},  {5, 40, 32, 32, 39}, {24, 30, 12, 0, 12}, {0, 30, 12, 12, 29},
        {13, 30, 12, 24, 0}, {-1, 30, 12, 12, 29}, {-1, 30, 1, 0, 29},  {29, 30, 1, 0, 28},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextThumbnailPageRow(c.row, c.count, c.pageSize), c.next) << c.row << " " << c.pageSize;
        EXPECT_EQ(PreviousThumbnailPageRow(c.row, c.count, c.pageSize), c.previous) << c.row << " " << c.pageSize;
    }
    // Back from the first page of 30 in pages of 12: row 29, on the page from 24.
    EXPECT_EQ(FirstPhotoOfPage(PreviousThumbnailPageRow(0, 30, 12), 12), 24);
}

class PhotoBrowsingTest : public ItemListsTest {
protected:
    void SetUp() override
    {
        ItemListsTest::SetUp();
        g_thumbnailRenders = 0;
    }
    void AddPictures(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string id = std::to_string(Pictures()->GetItemCount() + 1);
            AddPicture(id.c_str(), ("s" + id).c_str());
        }
    }
    CPictureViewerDlg& Viewer() { return *Lists().m_pPictureViewer; }
    std::string ViewerShows() { return Viewer().m_wndPage.GetLocationURL().GetString(); }
    CRect ViewerClient()
    {
        CRect client;
        Viewer().GetClientRect(&client);
        return client;
    }
    std::string ViewerPhoto(int custo) { return "photo " + std::to_string(custo) + " " + std::to_string(ViewerClient().Width()); }
    // A key as the viewer's message loop sees it; TRUE when consumed at once.
    BOOL ViewerKey(UINT key)
    {
        MSG msg{Viewer().m_wndPage.m_hWnd, WM_KEYDOWN, key, 0, 0, {}};
        const BOOL consumed = Viewer().PreTranslateMessage(&msg);
        Pump();
        return consumed;
    }
    // A link followed in the viewer's page; true when the viewer cancelled it.
    bool ViewerLink(const char* url)
    {
        BOOL cancel = FALSE;
        Viewer().SendMessage(WM_LINK_CLICKED, reinterpret_cast<WPARAM>(url), reinterpret_cast<LPARAM>(&cancel));
        Pump();
        return cancel != FALSE;
    }
    bool ViewerShown() { return ::IsWindowVisible(Viewer().m_hWnd) != FALSE; }
    std::string Current() { return Pictures()->GetCurrentCustoId().GetString(); }
    std::string Thumbs(int first, const ThumbnailGrid& grid)
    {
        return "thumbs " + std::to_string(first) + " " + std::to_string(grid.pageSize) + " " +
               std::to_string(grid.columns);
    }
    ThumbnailGrid PaneGrid()
    {
        CRect pane;
        Disp().GetClientRect(&pane);
        return PaneThumbnailGrid(pane.Width(), pane.Height());
    }
};

TEST_F(PhotoBrowsingTest, F7OpensTheViewerMaximisedOnTheFirstPhotoAndF8F9StepAndWrapWithThePhotoList)
{
    AddMessages(1);
    AddPictures(5);
    SelectTheClass();
    ASSERT_TRUE(Lists().m_pPictureViewer);
    EXPECT_FALSE(ViewerShown());
    // The message page is current: F7 still opens the viewer, on the first photo.
    Lists().OnBrowsePictures();
    Pump();
    EXPECT_TRUE(ViewerShown());
    EXPECT_TRUE(Viewer().IsZoomed());
    EXPECT_EQ(Viewer().GetSchoolClass(), m_class);
    EXPECT_EQ(Current(), "1");
    EXPECT_EQ(ReadPage("picture_viewer.htm"), ViewerPhoto(1));
    EXPECT_TRUE(EndsWith(ViewerShows(), "/picture_viewer.htm")) << ViewerShows();

    struct Step {
        UINT key;
        int row;
    };
    const Step steps[] = {{VK_F9, 1}, {VK_F8, 0}, {VK_F8, 4}, {VK_F9, 0}, {VK_F9, 1}};
    for (const Step& step : steps) {
        EXPECT_TRUE(ViewerKey(step.key));
        EXPECT_EQ(Current(), Custo(step.row + 1).GetString()) << step.key;
        EXPECT_EQ(ReadPage("picture_viewer.htm"), ViewerPhoto(step.row + 1));
        EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{step.row}));
    }
    // The links of the photo page step too.
    EXPECT_TRUE(ViewerLink("tavrin:下一页"));
    EXPECT_EQ(Current(), "3");
    EXPECT_TRUE(ViewerLink("tavrin:上一页"));
    EXPECT_EQ(Current(), "2");

    // Enter and Esc leave it open; F7, the close box and minimising hide it.
    Viewer().SendMessage(WM_COMMAND, IDOK);
    Viewer().SendMessage(WM_COMMAND, IDCANCEL);
    Pump();
    EXPECT_TRUE(ViewerShown());
    EXPECT_TRUE(ViewerKey(VK_F7));
    EXPECT_FALSE(ViewerShown());
    Lists().OnBrowsePictures();
    Pump();
    EXPECT_TRUE(ViewerShown());
    EXPECT_EQ(Current(), "2");
    EXPECT_EQ(ReadPage("picture_viewer.htm"), ViewerPhoto(2));
    Viewer().SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(ViewerShown());
    Lists().OnBrowsePictures();
    Pump();
    Viewer().ShowWindow(SW_MINIMIZE);
    Pump();
    EXPECT_FALSE(ViewerShown());
}

TEST_F(PhotoBrowsingTest, F7InThePhotoListReachesTheListsThroughTheFramesAccelerators)
{
    AddPictures(3);
    SelectTheClass();
    ClickTab(kPicturePage);
    Select(kPicturePage, 2);
    // The tree is the active view until the photo list takes the focus.
    m_frame->SetActiveView(&Tree());
    CXTListCtrl& list = Lists().GetList(kPicturePage);
    list.SetFocus();
    Pump();
    EXPECT_EQ(m_frame->GetActiveView(), &Lists());
    MSG msg{list.m_hWnd, WM_KEYDOWN, VK_F7, 0, 0, {}};
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(m_hwnd, &msg));
    Pump();
    EXPECT_TRUE(ViewerShown());
    EXPECT_EQ(ReadPage("picture_viewer.htm"), ViewerPhoto(3));
}

TEST_F(PhotoBrowsingTest, WithoutAClassOrPhotosNothingOpens)
{
    Lists().OnBrowsePictures();
    Lists().OnThumbnails();
    Lists().PageThumbnails(1);
    Pump();
    EXPECT_FALSE(ViewerShown());
    SelectTheClass();
    Lists().OnBrowsePictures();
    Lists().OnThumbnails();
    Pump();
    EXPECT_FALSE(ViewerShown());
    EXPECT_EQ(g_thumbnailRenders, 0);
    EXPECT_FALSE(fs::exists(ClassPath() / "thumbnail.html"));
}

TEST_F(PhotoBrowsingTest, TheViewerPagesItsThumbnailsInStepWithTheList)
{
    AddPictures(3);
    SelectTheClass();
    ClickTab(kPicturePage);
    Lists().OnBrowsePictures();
    Pump();
    const CRect client = ViewerClient();
    const ThumbnailGrid grid = ViewerThumbnailGrid(client.Width(), client.Height());
    // Two pages and a bit.
    AddPictures(2 * grid.pageSize + 1 - 3);
    Lists().UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    Pump();
    const int count = Pictures()->GetItemCount();

    EXPECT_TRUE(ViewerLink("tavrin:缩略图"));
    EXPECT_TRUE(Viewer().IsShowingThumbnails());
    EXPECT_EQ(Viewer().GetThumbnailPageSize(), grid.pageSize);
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(0, grid));
    EXPECT_TRUE(EndsWith(ViewerShows(), "/thumbnail.html")) << ViewerShows();
    // Shown already: not built again.
    EXPECT_TRUE(ViewerLink("tavrin:缩略图"));
    EXPECT_EQ(g_thumbnailRenders, 1);

    ViewerKey(VK_F9);
    EXPECT_EQ(Current(), Custo(grid.pageSize + 1).GetString());
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{grid.pageSize}));
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(grid.pageSize, grid));
    EXPECT_TRUE(Viewer().IsShowingThumbnails());
    EXPECT_TRUE(ViewerLink("tavrin:下一页"));
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(2 * grid.pageSize, grid));
    // After the last page the first.
    ViewerKey(VK_F9);
    EXPECT_EQ(Current(), "1");
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(0, grid));
    // Before the first page the last photo's.
    ViewerKey(VK_F8);
    EXPECT_EQ(Current(), Custo(count).GetString());
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{count - 1}));
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(2 * grid.pageSize, grid));

    // A thumbnail's photo link shows that photo and selects its row.
    EXPECT_TRUE(ViewerLink("tavrin:点击查看编号[s2]的照片"));
    EXPECT_FALSE(Viewer().IsShowingThumbnails());
    EXPECT_EQ(Current(), "2");
    EXPECT_EQ(SelectedRows(kPicturePage), (std::vector<int>{1}));
    EXPECT_EQ(ReadPage("picture_viewer.htm"), ViewerPhoto(2));
    // No such photo: nothing changes.
    EXPECT_TRUE(ViewerLink("tavrin:点击查看编号[999]的照片"));
    EXPECT_EQ(Current(), "2");
}

TEST_F(PhotoBrowsingTest, WithNoMorePhotosThanAViewerPageF8AndF9ChangeNothing)
{
    AddPictures(1);
    SelectTheClass();
    Lists().OnBrowsePictures();
    Pump();
    EXPECT_TRUE(ViewerLink("tavrin:缩略图"));
    ASSERT_TRUE(Viewer().IsShowingThumbnails());
    ViewerKey(VK_F9);
    ViewerKey(VK_F8);
    EXPECT_EQ(g_thumbnailRenders, 1);
    EXPECT_EQ(Current(), "1");
    // F7 hides it; opened again it shows the photo, not the thumbnails.
    ViewerKey(VK_F7);
    Lists().OnBrowsePictures();
    Pump();
    EXPECT_FALSE(Viewer().IsShowingThumbnails());
    EXPECT_TRUE(EndsWith(ViewerShows(), "/picture_viewer.htm")) << ViewerShows();
}

TEST_F(PhotoBrowsingTest, ViewerLinksCountOnlyFromTheStartOfTheUrl)
{
    AddPictures(3);
    AddContact("赵六", "a");
    SelectTheClass();
    Lists().OnBrowsePictures();
    Pump();
    for (const char* url : {"http://example.com/?tavrin:下一页", "file:///tmp/tavrin:缩略图", " tavrin:上一页",
                            "x:tavrin:点击查看编号[s2]的照片"}) {
        EXPECT_FALSE(ViewerLink(url)) << url;
        EXPECT_EQ(Current(), "1") << url;
        EXPECT_FALSE(Viewer().IsShowingThumbnails()) << url;
    }
    // A contact of no such name leaves the viewer open; a known one hides it
    // and shows the contact in the main window.
    EXPECT_TRUE(ViewerLink("tavrin:点击查看[孙八]的通讯录"));
    EXPECT_TRUE(ViewerShown());
    EXPECT_TRUE(ViewerLink("tavrin:点击查看[赵六]的通讯录"));
    EXPECT_FALSE(ViewerShown());
    EXPECT_EQ(Lists().GetCurrentPage(), kContactPage);
    EXPECT_EQ(SelectedRows(kContactPage), (std::vector<int>{0}));
    EXPECT_EQ(ReadPage("contact.htm"), "page 1");
}

TEST_F(PhotoBrowsingTest, TheViewerForgetsAClassThatIsGoneAndHides)
{
    AddPictures(3);
    SelectTheClass();
    Lists().OnBrowsePictures();
    Pump();
    ASSERT_TRUE(ViewerShown());
    // Deleted as the class command deletes it: the tree is rebuilt without it.
    m_account->DeleteClass("c1");
    m_class = nullptr;
    Tree().RebuildTree();
    Pump();
    ViewerKey(VK_F9);
    EXPECT_FALSE(ViewerShown());
    EXPECT_EQ(Viewer().GetSchoolClass(), nullptr);
    // The links of the page still on show do nothing more.
    EXPECT_TRUE(ViewerLink("tavrin:下一页"));
    EXPECT_TRUE(ViewerLink("tavrin:缩略图"));
    EXPECT_FALSE(ViewerShown());
}

TEST_F(PhotoBrowsingTest, AViewerPageThatCannotBeWrittenShowsTheEmptyPage)
{
    AddPictures(3);
    SelectTheClass();
    Lists().OnBrowsePictures();
    Pump();
    ASSERT_EQ(ReadPage("picture_viewer.htm"), ViewerPhoto(1));
    fs::create_directories(ClassPath() / ".picture_viewer.htm.tmp" / "x");
    ViewerKey(VK_F9);
    EXPECT_EQ(ReadPage("picture_viewer.htm"), ViewerPhoto(1));
    EXPECT_TRUE(EndsWith(ViewerShows(), "/empty.htm")) << ViewerShows();
    EXPECT_EQ(Current(), "2");
    fs::create_directories(ClassPath() / ".thumbnail.html.tmp" / "x");
    EXPECT_TRUE(ViewerLink("tavrin:缩略图"));
    EXPECT_FALSE(fs::exists(ClassPath() / "thumbnail.html"));
    EXPECT_TRUE(EndsWith(ViewerShows(), "/empty.htm")) << ViewerShows();
}

TEST_F(PhotoBrowsingTest, TheDisplayPaneBuildsTheThumbnailPageOnceAndItsLinksPageIt)
{
    AddPictures(1);
    SelectTheClass();
    ClickTab(kPicturePage);
    const ThumbnailGrid grid = PaneGrid();
    AddPictures(2 * grid.pageSize + 1 - 1);
    Lists().UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    Pump();
    const int count = Pictures()->GetItemCount();

    // No current photo: the first page.
    Lists().OnThumbnails();
    Pump();
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(0, grid));
    EXPECT_TRUE(EndsWith(Shown(), "/thumbnail.html")) << Shown();
    EXPECT_EQ(Lists().m_nThumbnailPageSize, grid.pageSize);
    Lists().OnThumbnails();
    Navigate("tavrin:缩略图");
    EXPECT_EQ(g_thumbnailRenders, 1);

    // While the thumbnails show, the paging links page them.
    Navigate("tavrin:下一页");
    EXPECT_EQ(Current(), Custo(grid.pageSize + 1).GetString());
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(grid.pageSize, grid));
    Navigate("tavrin:下一页");
    Navigate("tavrin:下一页");
    EXPECT_EQ(Current(), "1");
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(0, grid));
    Navigate("tavrin:上一页");
    EXPECT_EQ(Current(), Custo(count).GetString());
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(2 * grid.pageSize, grid));
    EXPECT_EQ(g_thumbnailRenders, 5);

    // Another page shown: the thumbnails are built again.
    Select(kPicturePage, 1);
    EXPECT_TRUE(EndsWith(Shown(), "/picture.htm")) << Shown();
    Navigate("tavrin:缩略图");
    EXPECT_EQ(g_thumbnailRenders, 6);
    EXPECT_EQ(ReadPage("thumbnail.html"), Thumbs(FirstPhotoOfPage(1, grid.pageSize), grid));
}

TEST_F(PhotoBrowsingTest, WithNoMorePhotosThanAPaneThePagingLinksDoNothing)
{
    AddPictures(1);
    SelectTheClass();
    ClickTab(kPicturePage);
    Lists().OnThumbnails();
    Pump();
    ASSERT_EQ(g_thumbnailRenders, 1);
    Navigate("tavrin:下一页");
    Navigate("tavrin:上一页");
    EXPECT_EQ(g_thumbnailRenders, 1);
    EXPECT_TRUE(EndsWith(Shown(), "/thumbnail.html")) << Shown();
    EXPECT_TRUE(Current().empty());
}

} // namespace

// The minute's update inserts records above the rows the user looks at (its
// events empty the list and fill it again), a server delete's end removes
// some, a reply's update stores the replied message anew at the top under a
// new custo_id: the selected records stay selected, the current one is
// shown again, and the rows in view keep their places on the screen; a list at its
// top stays there and shows what came above.
TEST_F(ItemListsTest, RowsInsertedOrRemovedAboveKeepTheSelectionAndTheRowsInView)
{
    struct Case {
        const char* what;
        int top;        // the list's top row before
        int inserted;   // records inserted at row 0
        int removed;    // records removed from row 0
        bool emptied;   // the update's events (17, then 21) empty the list first
        bool restored;  // the current record is stored again at row 0, a new custo_id, its id joined with a reply's
        int expectedTop;
    };
    const Case cases[] = {
        {"three new records above a scrolled list", 20, 3, 0, true, false, 23},
        {"the same by a refresh alone", 20, 3, 0, false, false, 23},
        {"two records removed above", 20, 0, 2, false, false, 18},
        {"at its top the list stays there", 0, 3, 0, true, false, 0},
        {"the replied message stored anew at the top", 20, 0, 0, true, true, 21},
    };
    int next = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CClassStore::ItemsLock lock = Messages()->LockItems();
            Messages()->RemoveAllItems();
        }
        AddMessages(60);
        SelectTheClass();
        Lists().UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        CXTListCtrl& list = Lists().GetList(kMessagePage);
        ASSERT_EQ(list.GetItemCount(), 60);
        ASSERT_LT(list.GetCountPerPage(), 30) << "the list must scroll";
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.EnsureVisible(59, FALSE);
        list.EnsureVisible(c.top, FALSE);
        ASSERT_EQ(list.GetTopIndex(), c.top);
        // Two records selected, the second click's the current one; the
        // arrow keys last went to the first.
        list.SetItemState(c.top + 4, LVIS_FOCUSED, LVIS_FOCUSED);
        Select(kMessagePage, c.top + 4);
        Select(kMessagePage, c.top + 2);
        const CString other = Custo(c.top + 5), chosen = Custo(c.top + 3);
        ASSERT_EQ(Messages()->GetCurrentCustoId(), chosen);
        ASSERT_EQ(Messages()->GetItem(list.GetNextItem(-1, LVNI_FOCUSED))->m_custoId, other);
        CRect before;
        list.GetItemRect(c.top + 2, &before, LVIR_BOUNDS);

        // As the frame passes the store's events on.
        if (c.emptied)
            Lists().UpdateTabTitles(TRUE, FALSE, FALSE, FALSE);
        CString current = chosen;
        {
            CClassStore::ItemsLock lock = Messages()->LockItems();
            for (int i = 0; i < c.removed; ++i) {
                CStoreItem* gone = Messages()->GetItem(0);
                Messages()->RemoveItem(0);
                delete gone;
            }
            for (int i = 0; i < c.inserted; ++i) {
                auto* item = new CMessageItem;
                item->m_custoId = Custo(next++);
                item->m_id = item->m_custoId;
                item->m_title = "new";
                Messages()->InsertItem(item, 0);
            }
            if (c.restored) {
                int row = -1;
                CStoreItem* old = Messages()->LookupItem(CString(), chosen, &row);
                ASSERT_NE(old, nullptr);
                auto* again = new CMessageItem(*static_cast<CMessageItem*>(old));
                again->m_custoId = current = Custo(next++);
                again->m_id = old->m_id + "`|r1";
                Messages()->RemoveItem(row);
                delete old;
                Messages()->InsertItem(again, 0);
            }
        }
        Lists().UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        Pump();

        EXPECT_EQ(list.GetItemCount(), 60 + c.inserted - c.removed);
        EXPECT_EQ(list.GetTopIndex(), c.expectedTop);
        EXPECT_EQ(Messages()->GetCurrentCustoId(), current);
        std::vector<CString> selected;
        for (int row : SelectedRows(kMessagePage))
            selected.push_back(Messages()->GetItem(row)->m_custoId);
        std::sort(selected.begin(), selected.end());
        std::vector<CString> expected = {other, current};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected);
        const int focused = list.GetNextItem(-1, LVNI_FOCUSED);
        ASSERT_GE(focused, 0) << "the keys would start again at the top";
        EXPECT_EQ(Messages()->GetItem(focused)->m_custoId, other);
        EXPECT_EQ(ReadPage("message.htm"), "page " + std::string(current.GetString()));
        // Ctrl with an arrow key moves the focus on alone: the selected row
        // it leaves is not chosen again.
        list.SetItemState(focused + 1, LVIS_FOCUSED, LVIS_FOCUSED);
        Pump();
        EXPECT_EQ(Messages()->GetCurrentCustoId(), current);
        EXPECT_EQ(ReadPage("message.htm"), "page " + std::string(current.GetString()));
        if (c.top > 0 && !c.restored) {
            // The chosen row where it was on the screen.
            int row = -1;
            Messages()->LookupItem(CString(), chosen, &row);
            CRect after;
            list.GetItemRect(row, &after, LVIR_BOUNDS);
            EXPECT_EQ(after.top, before.top);
        }
    }
}

// A worker reloads the message store over and over (new records of the same
// custo_ids, under the items lock as the stores' loads do) while the list
// paints its rows, rows are selected and the read timers fire: no record is
// read after the reload freed it (the sanitizers watch), and the marks land
// on the records the store holds.
TEST_F(ItemListsTest, AWorkerReloadingTheStoreWhileTheListPaintsAndTheTimersFire)
{
    SetConfig(CFG_READ_TIMEOUT, "0");
    SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, "5");
    constexpr int kRows = 40;
    AddMessages(kRows);
    SelectTheClass();
    CXTListCtrl& list = Lists().GetList(kMessagePage);
    ASSERT_EQ(list.GetItemCount(), kRows);
    auto reload = [&](int round) {
        CClassStore::ItemsLock lock = Messages()->LockItems();
        Messages()->RemoveAllItems();
        for (int i = 0; i < kRows; ++i) {
            auto* item = new CMessageItem;
            item->m_custoId = Custo(i + 1);
            item->m_id = item->m_custoId;
            item->m_title = ("r" + std::to_string(round)).c_str();
            item->m_user = "张三";
            item->m_pinned = i == 0;
            Messages()->AddItem(item);
        }
    };
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < 1000; ++round)
            reload(round);
        done = true;
    });
    int row = 0;
    while (!done) {
        Select(kMessagePage, row);
        list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(list.GetItemText(row, 2), "张三");
        Wait(20);
        row = (row + 7) % kRows;
    }
    worker.join();
    // Fresh records: a timer marks the current one and the four older ones
    // its page showed (custo_ids 11 down to 7 in rows 10 down to 6).
    reload(1000);
    list.SetItemState(-1, 0, LVIS_SELECTED);
    Select(kMessagePage, 10);
    Wait(20);
    const std::vector<int> flags = ReadFlags(Messages());
    ASSERT_EQ(flags.size(), static_cast<size_t>(kRows));
    for (int i = 0; i < kRows; ++i)
        EXPECT_EQ(flags[i], i >= 6 && i <= 10 ? 1 : 0) << i;
    EXPECT_EQ(list.GetItemText(10, 1), "r1000");
}
