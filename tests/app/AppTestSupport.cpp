/*
 * Support code for the main window's tests. A DialogDriver installs a thread-local CBT hook; each
 * time a standard dialog is activated, it records the title and, when the title matches the head
 * of its queue, runs that step. Free functions write ready-made account files into a program
 * folder. FrameFixture builds the main frame over a temporary program folder, adds accounts and
 * classes to its tree, renders the tree as text and drains the message queue. SetUp must run
 * before any helper, and TearDown resets the global program folder, configuration and resource
 * handle for the next test.
 */
#include "tests/app/AppTestSupport.h"
#include "core/model/Account.h"
#include "core/model/AccountFactory.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "platform/controls/CommCtrl.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/OleControl.h"
#include "platform/mfc/Resource.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageBox.h"
#include "providers/5460/Provider5460.h"
#include "providers/chinaren/ProviderChinaRen.h"
#include "res/resource.h"

#include <filesystem>

namespace tavrin::test {

// The hook callback is static and gets no context pointer, so it reaches the driver through this
// pointer; only one driver can be live at a time.
DialogDriver* DialogDriver::s_current = nullptr;

DialogDriver::DialogDriver()
{
    s_current = this;
    // The hook is limited to the calling thread, so it sees only dialogs shown by the test's own
    // thread, including those inside nested modal loops.
    m_hook = ::SetWindowsHookEx(WH_CBT, &DialogDriver::Hook, nullptr, ::GetCurrentThreadId());
}

DialogDriver::~DialogDriver()
{
    ::UnhookWindowsHookEx(m_hook);
    s_current = nullptr;
}

void DialogDriver::Then(const std::string& title, std::function<void(HWND)> step)
{
    m_steps.emplace_back(title, std::move(step));
}

LRESULT CALLBACK DialogDriver::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    // For HCBT_ACTIVATE, wParam is the handle of the window about to become active.
    if (code == HCBT_ACTIVATE && s_current)
        s_current->OnActivate(reinterpret_cast<HWND>(wParam));
    // Once the driver is gone, s_current is null and the chain call gets a null hook handle.
    return ::CallNextHookEx(s_current ? s_current->m_hook : nullptr, code, wParam, lParam);
}

void DialogDriver::OnActivate(HWND hwnd)
{
    char title[256] = {};
    char cls[64] = {};
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    // "#32770" is the window class of standard dialogs and message boxes; other windows, such as
    // the frame, are ignored.
    if (std::string(cls) != "#32770")
        return;
    ::GetWindowTextA(hwnd, title, sizeof(title));
    // Activated again after a box of its own: not a new showing.
    if (::GetPropA(hwnd, "driven"))
        return;
    seen.emplace_back(title);
    ::SetPropA(hwnd, "driven", reinterpret_cast<HANDLE>(1));
    // Only the head of the queue is compared, so steps must be queued in the order their dialogs
    // appear; a dialog with another title is recorded but consumes no step.
    if (m_steps.empty() || m_steps.front().first != title)
        return;
    // The step is taken off the queue before it runs, so a dialog it opens in turn is matched
    // against the next step rather than this one.
    auto step = std::move(m_steps.front().second);
    m_steps.pop_front();
    step(hwnd);
}

std::string DialogDriver::Text(HWND dialog, int id)
{
    // Longer control text is cut to fit this buffer.
    char text[512] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

void DialogDriver::SetText(HWND dialog, int id, const char* text) { ::SetDlgItemTextA(dialog, id, text); }

// The command is posted rather than sent, so it is handled by the dialog's own modal loop after
// the step returns; the notify code and control handle are both zero.
void DialogDriver::Press(HWND dialog, int id) { ::PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

namespace {

struct PreparedClass {
    const char* id;
    const char* name;
    const char* school;
};

CAccount* MakeAccount(const char* provider, const std::filesystem::path& programFolder, const char* folderName,
                      const char* userName, const char* password, const PreparedClass& c)
{
    // The result is null when no provider of that name is registered, so callers register the
    // provider first.
    CAccount* account = CreateAccount(provider);
    if (!account)
        return nullptr;
    // The same user name and password are passed on; PrepareAccount passes the user name for both.
    account->SetUserNameAndPassword(userName, password);
    // For example, a program folder C:/t and folder name "a" give the data folder C:\t\accounts\a,
    // because ProgramPath turns the folder into the program's '\' form.
    account->SetDataFolder(ProgramPath(programFolder.string()) + "\\accounts\\" + folderName);
    CSchoolClass* schoolClass = account->CreateClass();
    // The class gets its account before it is added to that account.
    schoolClass->SetAccount(account);
    schoolClass->SetId(c.id);
    schoolClass->SetName(c.name);
    schoolClass->SetSchoolName(c.school);
    schoolClass->SetCustoName(c.name);
    account->AddClass(schoolClass);
    return account;
}

bool SaveAndClose(CAccount* account)
{
    // The save result is kept before the account is closed and freed; the account is deleted
    // whether or not the save worked.
    const bool saved = account->SaveAccountFile() != FALSE;
    account->Close();
    delete account;
    return saved;
}

} // namespace

bool PrepareAccount(const std::filesystem::path& programFolder, const char* folderName, const char* userName,
                    const char* custoName, const char* accessPassword, const char* secondClassName)
{
    RegisterProvider5460();
    // The user name also serves as the password, and the first class is always "20001".
    CAccount* account = MakeAccount("5460(电信用户)", programFolder, folderName, userName, userName,
                                    {"20001", "高三(2)班", "北京市第一中学"});
    if (!account)
        return false;
    account->SetCustoName(custoName);
    // A null name means the account has only the one class.
    if (secondClassName) {
        CSchoolClass* second = account->CreateClass();
        second->SetAccount(account);
        second->SetId("20002");
        second->SetName(secondClassName);
        second->SetSchoolName("北京大学");
        second->SetCustoName(secondClassName);
        account->AddClass(second);
    }
    if (accessPassword) {
        account->SetAccessEnabled(TRUE);
        account->SetAccessPassword(accessPassword);
    }
    return SaveAndClose(account);
}

bool PrepareChinaRenAccount(const std::filesystem::path& programFolder, const char* folderName, const char* userName,
                            const char* password, bool bothClasses)
{
    RegisterProviderChinaRen();
    CAccount* account = MakeAccount("ChinaRen(ChinaRen用户)", programFolder, folderName, userName, password,
                                    {"8801", "初三(4)班", "上海市实验中学"});
    if (!account)
        return false;
    if (bothClasses) {
        CSchoolClass* second = account->CreateClass();
        second->SetAccount(account);
        second->SetId("8802");
        second->SetName("物理系2001级");
        second->SetSchoolName("复旦大学");
        second->SetCustoName("物理系2001级");
        account->AddClass(second);
    }
    account->SetCustoName(userName);
    return SaveAndClose(account);
}

void FrameFixture::SetUp()
{
    ::InitCommonControls();
    // As the application does at start: the browser panes host controls.
    AfxEnableControlContainer();
    // The copy is recursive, so the style pages the views load exist under the temporary folder;
    // m_dir is new for each test, so there is no existing target to collide with.
    std::filesystem::copy(std::filesystem::path(TAVRIN_SOURCE_DIR) / "styles", m_dir.Path() / "styles",
                          std::filesystem::copy_options::recursive);
    // The program folder is set before the configuration is reloaded, so settings are read from
    // and written to the temporary folder and not the real one.
    SetProgramFolder(ProgramPath(m_dir.Path().string()));
    ReloadConfig();
    RegisterProvider5460();
    RegisterProviderChinaRen();
    // Resources are looked up in the test executable, which holds IDR_MAINFRAME; without this,
    // LoadFrame cannot find the menu and icons.
    AfxSetResourceHandle(::GetModuleHandle(nullptr));
    m_frame = new CMainFrame;
    CCreateContext context;
    // ASSERT_TRUE returns from SetUp on failure, which leaves m_frame unusable for the rest of the
    // test.
    ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
    m_app.m_pMainWnd = m_frame;
    m_hwnd = m_frame->m_hWnd;
    m_frame->InitialUpdateFrame(nullptr, FALSE);
}

void DestroyMainFrame(HWND frame)
{
    if (::IsWindow(frame))
        ::DestroyWindow(frame);
    MSG msg;
    // Only WM_QUIT is removed from the queue; any other pending message stays.
    while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

void FrameFixture::TearDown()
{
    DestroyMainFrame(m_hwnd);
    // Messages that the destruction left in the queue are delivered while the process-wide state
    // they may read is still in place.
    Pump();
    m_app.m_pMainWnd = nullptr;
    AfxSetResourceHandle(nullptr);
    // An empty program folder followed by a reload puts the configuration back to its defaults for
    // the next test.
    SetProgramFolder("");
    ReloadConfig();
}

void FrameFixture::DeclineFirstAccount()
{
    // A box about damaged files may come first: only the question is No.
    win::ClearMessageBoxAnswers();
    win::SetMessageBoxPresenter([](HWND, const std::string&, const std::string& caption, UINT type) {
        // Only a box captioned "提示" gets No; any other box, such as one about damaged files, gets
        // its default button.
        return caption == "提示" ? IDNO : win::DefaultMessageBoxButton(type);
    });
    Pump();
    win::SetMessageBoxPresenter(nullptr);
    // The log of the boxes shown is taken and thrown away, so later checks start from an empty
    // log.
    win::TakeMessageBoxLog();
}

CString FrameFixture::AppDir() const { return ProgramPath(m_dir.Path().string()); }

CAccount* FrameFixture::AddAccount(const char* userName, const char* provider, const char* custoName)
{
    CAccount* account = CreateAccount(provider);
    if (!account)
        return nullptr;
    account->SetUserNameAndPassword(userName, "pw");
    account->SetCustoName(custoName);
    account->SetDataFolder(AppDir() + "\\accounts\\" + userName);
    // On success the account list owns the account; on failure it is freed here and null is
    // returned.
    if (!Tree().GetAccountList().Add(account)) {
        delete account;
        return nullptr;
    }
    return account;
}

namespace {

template <typename Item>
void AddUnread(CClassStore* store, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* item = new Item;
        // Each id is one more than the current item count; a store holding 2 items gets "3", then
        // "4".
        item->m_custoId.Format("%d", store->GetItemCount() + 1);
        item->m_id = item->m_custoId;
        store->AddItem(item);
    }
}

} // namespace

CSchoolClass* FrameFixture::AddClass(CAccount* account, const char* id, const char* custoName, int unreadMessages,
                                     int unreadPictures, int unreadNotes)
{
    CSchoolClass* schoolClass = account->CreateClass();
    schoolClass->SetAccount(account);
    schoolClass->SetId(id);
    schoolClass->SetCustoName(custoName);
    schoolClass->SetSchoolName("第一中学");
    // The stores are created before the items are added, because AddUnread writes through the
    // store pointers returned below.
    schoolClass->CreateStores();
    AddUnread<CMessageItem>(schoolClass->GetMessageStore(), unreadMessages);
    AddUnread<CPictureItem>(schoolClass->GetPictureStore(), unreadPictures);
    AddUnread<CPrivateItem>(schoolClass->GetPrivateStore(), unreadNotes);
    account->AddClass(schoolClass);
    return schoolClass;
}

std::string FrameFixture::Caption() const
{
    CString text;
    m_frame->m_wndCaption.GetWindowText(text);
    return text.GetString();
}

std::string FrameFixture::Outline(HTREEITEM item)
{
    CTreeCtrl& tree = TreeCtrl();
    std::string out;
    for (; item; item = tree.GetNextSiblingItem(item)) {
        if (!out.empty())
            out += " ";
        // Both images start at -1, so an item whose images cannot be read shows as "[-1]".
        int image = -1, selected = -1;
        tree.GetItemImage(item, image, selected);
        out += std::string(tree.GetItemText(item).GetString()) + "[" + std::to_string(image) + "]";
        // The selected image is shown only when it differs; for example, an expanded bold item "A"
        // with image 3, selected image 4 and one child "B" with image 5 gives "A[3]!sel4+*(B[5])".
        if (image != selected)
            out += "!sel" + std::to_string(selected);
        if (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)
            out += "+";
        if (Tree().GetItemBold(item))
            out += "*";
        // Children are written recursively inside the parentheses, and siblings are separated by a
        // single space.
        if (HTREEITEM child = tree.GetChildItem(item))
            out += "(" + Outline(child) + ")";
    }
    return out;
}

void FrameFixture::Pump()
{
    MSG msg;
    // PeekMessage never blocks, so the loop ends as soon as the queue is empty; messages posted
    // while it runs are handled in the same call.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

} // namespace tavrin::test
