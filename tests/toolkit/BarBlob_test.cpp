// The customised bars' blob: the property sets of bars and controls, the
// list of bars to save with their popup ids, where the blob goes by size,
// the merge with the program's bars, and hostile blobs.
#include "ToolkitTestSupport.h"

#include "tests/support/TempDir.h"
#include "tests/support/UserConfigScope.h"
#include "tests/toolkit/CommandBarTestSupport.h"
#include "tests/toolkit/ToolBarTestFrame.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "toolkit/commandbars/state/XTPCommandBarList.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControlButton.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPMenuBar.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using tavrin::test::CToolBarTestFrame;
using tavrin::test::ScopedTestTheme;
using tavrin::test::ScopedToolBarResources;

// A button that counts its live objects, so a load is seen to free all it made.
class CCountedButton : public CXTPControlButton {
    // Gives the class MFC's dynamic creation and serialization, so an archive that names this
    // class can build a new object of it while loading.
    DECLARE_SERIAL(CCountedButton)
public:
    // Each object counts itself in and out; TearDown expects zero, so any button a load creates
    // and fails to free shows up there.
    CCountedButton() { ++s_nLive; }
    ~CCountedButton() override { --s_nLive; }
    // Shared by every test and every CCountedButton ever built; it is never reset, so a leak in
    // one test also fails the tests after it.
    static int s_nLive;
};
int CCountedButton::s_nLive = 0;
// VERSIONABLE_SCHEMA lets an archive load a stream written with another schema number instead of
// rejecting it; the number 8 is the schema this class writes.
IMPLEMENT_SERIAL(CCountedButton, CXTPControlButton, VERSIONABLE_SCHEMA | 8)

namespace {

// The section prefix passed to SaveBarState and LoadBarState; the tests read the section
// "TavrinCommandBars-Controls" that is built from it.
constexpr const char* kPrefix = "TavrinCommandBars";
// MFC puts profile sections under HKCU\Software\<registry key>\<application name>, so this is the
// section the App below writes for the prefix.
constexpr const char* kControlsKey = "Software\\Tavrin\\TavrinApp\\TavrinCommandBars-Controls";

struct App : CWinApp {
    // SetRegistryKey sends the profile calls (GetProfileInt, GetProfileString, the bar state) to
    // the registry rather than to an INI file.
    App() : CWinApp("TavrinApp") { SetRegistryKey("Tavrin"); }
};

// An archive exchange that stores with an older schema.
class SchemaArchive : public CXTPPropExchangeArchive {
public:
    // Setting m_nSchema makes the bar's property exchange work as if the stream were of that older
    // schema, so values newer than nSchema are left out of what it writes.
    SchemaArchive(CArchive& ar, UINT nSchema) : CXTPPropExchangeArchive(ar) { m_nSchema = nSchema; }
};

std::vector<BYTE> Bytes(CMemFile& file)
{
    // A CMemFile stands at its end after writing, so the copy seeks back to the start before
    // reading the whole length.
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The bar stored as an object of its class's older schema, then released.
std::vector<BYTE> StoreWithSchema(CXTPCommandBar* pBar, CRuntimeClass* pClass, UINT nSchema)
{
    // The runtime class is process-wide data; its schema is saved here and put back below, or
    // every later store in any test would write the older schema.
    const UINT nCurrent = pClass->m_wSchema;
    CMemFile file;
    // ExchangeObjectInstance writes the class's schema into the class header of the stream, and
    // the loader reads it back with GetSchema; this is how the stream declares nSchema.
    pClass->m_wSchema = VERSIONABLE_SCHEMA | nSchema;
    {
        CArchive ar(&file, CArchive::store);
        SchemaArchive px(ar, nSchema);
        CObject* pObject = pBar;
        // The class header and the object go first, then the properties; a load must run the same
        // two steps in the same order.
        px.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CXTPCommandBar));
        pBar->DoPropExchange(&px);
        // Close flushes the archive's buffer into the memory file; without it Bytes could read a
        // short stream.
        ar.Close();
    }
    pClass->m_wSchema = nCurrent;
    // The function takes the caller's reference: it releases pBar, so callers must not use the bar
    // afterwards.
    pBar->InternalRelease();
    return Bytes(file);
}

// The bars of the list stored as a blob.
std::vector<BYTE> StoreList(CXTPCommandBarList& list, CXTPCommandBars* pCommandBars)
{
    // The param reaches the bars' exchange through m_dwData; ToolbarBlob passes nullptr for the
    // command bars, as the blob is built outside any frame.
    CXTPCommandBarsPropExchangeParam param;
    param.pCommandBars = pCommandBars;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        px.m_dwData = &param;
        // The list writes its count of bars first and then each bar;
        // HostileBlobsFailWithNothingMerged relies on that layout.
        EXPECT_TRUE(list.DoPropExchange(&px));
        ar.Close();
    }
    return Bytes(file);
}

CXTPControl* AddButton(CXTPControls* pControls, int nID, LPCTSTR lpszCaption)
{
    // Every button the tests add is a CCountedButton, so the live count covers the buttons stored
    // as well as those a load creates.
    CXTPControl* pControl = pControls->Add(new CCountedButton, nID);
    pControl->SetCaption(lpszCaption);
    return pControl;
}

// A popup control on the bar opening a new popup bar with one button.
CXTPPopupBar* AddPopup(CXTPCommandBar* pBar, int nID, CXTPCommandBars* pCommandBars)
{
    // Adding with xtpControlPopup creates a popup control, which is why the cast is made.
    auto* pPopup = static_cast<CXTPControlPopup*>(pBar->GetControls()->Add(xtpControlPopup, nID));
    CXTPPopupBar* pPopupBar = CXTPPopupBar::CreatePopupBar(pCommandBars);
    AddButton(pPopupBar->GetControls(), nID + 1, "内");
    pPopup->SetCommandBar(pPopupBar);
    // Drops the reference from CreatePopupBar once the control has the bar; the tests keep using
    // the returned pointer while the control stays linked to it.
    pPopupBar->InternalRelease();
    return pPopupBar;
}

class BarBlobTest : public tavrin::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The config scope comes before the app and is reset after it in TearDown, so it outlives
        // every profile write; it also gives the folder for the blob file.
        m_config = std::make_unique<tavrin::test::UserConfigScope>();
        m_app = std::make_unique<App>();
        m_pResources = std::make_unique<ScopedToolBarResources>();
        m_pTheme = std::make_unique<ScopedTestTheme>();
        // Queued answers and logged message boxes are cleared so that boxes from an earlier test
        // are neither answered nor counted here.
        tavrin::win::ClearMessageBoxAnswers();
        tavrin::win::TakeMessageBoxLog();
    }
    void TearDown() override
    {
        // The frame goes first, while the theme, resources and app it was built with still exist.
        CloseFrame();
        tavrin::win::ClearMessageBoxAnswers();
        m_pTheme.reset();
        m_pResources.reset();
        m_app.reset();
        m_config.reset();
        // Checked after the frame and every bar it owned are gone, so any button still alive was
        // made and never freed.
        EXPECT_EQ(CCountedButton::s_nLive, 0) << "every loaded control is freed";
        ToolkitTest::TearDown();
    }

    // A frame that allows customisation, with toolbar 128 at the top,
    // optionally below the menu bar.
    void OpenFrame(bool bMenuBar = false)
    {
        // Each call builds a new frame, which the tests use as the program's next start.
        CloseFrame();
        m_pFrame = new CToolBarTestFrame;
        // Customisation must be on before the command bars are created, or IsCustomizeAvail below
        // fails.
        m_pFrame->m_bCustomize = TRUE;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 400)));
        ASSERT_TRUE(m_pFrame->InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
        ASSERT_TRUE(Bars()->IsCustomizeAvail());
        // SizeDecidesBetweenRegistryAndFile and AFailedFileWriteKeepsThePreviousLayout expect the
        // blob file at this path inside the config folder.
        Bars()->SetCustomizationDataFileName((m_config->Dir().Path() / "bars.blob").string().c_str());
        m_pMenuBar = bMenuBar ? Bars()->SetMenu("菜单条", IDM_MAIN) : nullptr;
        ASSERT_EQ(m_pMenuBar != nullptr, bMenuBar);
        m_pStandard = Bars()->Add("标准", xtpBarTop);
        ASSERT_TRUE(m_pStandard && m_pStandard->LoadToolBar(IDT_STANDARD));
        // Takes the toolbar's loaded buttons as its reference copy, the one GetOriginalControls
        // returns and a stored bar is compared with.
        m_pStandard->GetControls()->CreateInitialControls();
    }
    void CloseFrame()
    {
        // Safe to call with no frame, as SetUp, OpenFrame and TearDown all do.
        if (!m_pFrame)
            return;
        // The window may already be destroyed, for example after a failed Create in OpenFrame; the
        // C++ object is deleted either way.
        if (::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        delete m_pFrame;
        m_pFrame = nullptr;
    }
    CXTPCommandBars* Bars() const { return m_pFrame->GetCommandBars(); }
    // The control ids in bar order, for comparing a bar's contents as one vector.
    static std::vector<int> Ids(CXTPCommandBar* pBar)
    {
        std::vector<int> ids;
        for (int i = 0; i < pBar->GetControlCount(); ++i)
            ids.push_back(pBar->GetControl(i)->GetID());
        return ids;
    }
    // A blob holding one toolbar of the id with the given buttons; its
    // reference copy is a copy of pOriginal, else the original buttons.
    std::vector<BYTE> ToolbarBlob(UINT nBarID, std::vector<int> ids, std::vector<int> original,
                                  CXTPControls* pOriginal = nullptr)
    {
        auto* pBar = new CXTPToolBar;
        // The bar is not in any frame; nBarID decides which of the program's bars it merges with
        // on load.
        pBar->SetBarID(nBarID);
        pBar->SetTitle("存");
        for (int nID : original)
            AddButton(pBar->GetControls(), nID, "原");
        // Makes the original buttons the reference copy; with pOriginal given, a duplicate of it
        // replaces that copy next.
        pBar->GetControls()->CreateInitialControls();
        if (pOriginal)
            pBar->GetControls()->SetOriginalControls(pOriginal->Duplicate(TRUE));
        // The current controls are then replaced by ids, so the stored bar differs from its
        // reference copy. For example ids {77, 78} with original {1, 2} stores buttons 77, 78 and
        // a copy of 1, 2.
        pBar->GetControls()->RemoveAll();
        for (int nID : ids)
            AddButton(pBar->GetControls(), nID, "新");
        CXTPCommandBarList list;
        list.Add(pBar);
        // The list keeps the bar; releasing here leaves the list as its only holder, freed when
        // the list goes.
        pBar->InternalRelease();
        return StoreList(list, nullptr);
    }

    std::unique_ptr<tavrin::test::UserConfigScope> m_config;
    std::unique_ptr<App> m_app;
    std::unique_ptr<ScopedToolBarResources> m_pResources;
    std::unique_ptr<ScopedTestTheme> m_pTheme;
    CToolBarTestFrame* m_pFrame = nullptr;
    CXTPMenuBar* m_pMenuBar = nullptr;
    CXTPToolBar* m_pStandard = nullptr;
};

} // namespace

TEST_F(BarBlobTest, RegistryKeepsOnlyValuesThatDifferTheArchiveWritesAll)
{
    // Ids without a prompt string, so no tooltip or description is loaded.
    auto* pButton = new CXTPControlButton;
    // 4242 has no prompt string in the resources, so no tooltip or description gets values and
    // only the id and caption differ from a new button.
    pButton->SetID(4242);
    pButton->SetCaption("打开");
    {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tavrin\\Button", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(hKey);
        // FALSE stores: the button writes its values into the key created just above.
        CXTPPropExchangeRegistry px(FALSE, HKEY_CURRENT_USER, "Software\\Tavrin\\Button");
        pButton->DoPropExchange(&px);
    }
    std::set<std::string> names;
    HKEY hKey = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tavrin\\Button", 0, KEY_READ, &hKey), ERROR_SUCCESS);
    // RegEnumValueA fails once the index passes the last value, which ends the loop.
    for (DWORD i = 0;; ++i) {
        char name[128];
        // size is in and out: reset to the buffer size each time, it comes back as the name's
        // length without its terminator.
        DWORD size = sizeof(name);
        if (RegEnumValueA(hKey, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.insert(std::string(name, size));
    }
    RegCloseKey(hKey);
    EXPECT_EQ(names, (std::set<std::string>{"Id", "Caption"}));

    // Through an archive every value is written: a button with other
    // numbers but the same texts takes exactly as many bytes.
    auto store = [](CXTPControl* pControl) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        pControl->DoPropExchange(&px);
        ar.Close();
        return Bytes(file);
    };
    auto* pOther = new CXTPControlButton;
    pOther->SetID(7);
    pOther->SetCaption("打开");
    // Flags, group and style differ from the first button while the texts are the same, so equal
    // sizes show that fixed-size values are written whatever they hold.
    pOther->SetFlags(0x55);
    pOther->SetBeginGroup(TRUE);
    pOther->SetStyle(3);
    const std::vector<BYTE> plain = store(pButton), other = store(pOther);
    EXPECT_EQ(plain.size(), other.size());
    EXPECT_NE(plain, other);
    // And they load back.
    CMemFile file(const_cast<BYTE*>(other.data()), static_cast<UINT>(other.size()));
    CArchive ar(&file, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    auto* pLoaded = new CXTPControlButton;
    pLoaded->DoPropExchange(&px);
    EXPECT_EQ(pLoaded->GetID(), 7);
    EXPECT_EQ(pLoaded->GetFlags(), 0x55u);
    EXPECT_TRUE(pLoaded->GetBeginGroup());
    EXPECT_EQ(pLoaded->GetStyle(), 3);
    EXPECT_EQ(pLoaded->GetCaption(), CString("打开"));
    // Each button starts with one reference from new and is released once.
    for (CXTPControl* p : {static_cast<CXTPControl*>(pButton), static_cast<CXTPControl*>(pOther), static_cast<CXTPControl*>(pLoaded)})
        p->InternalRelease();
}

TEST_F(BarBlobTest, AnOlderSchemaGatesTheNewerToolbarValues)
{
    struct Case {
        UINT nSchema;
        BOOL bStoredCloseable; // read from the stream, else the new bar's own
        BOOL bStoredContextMenu;
    };
    // Schema 8 stores both values, 7 only the closeable flag, 6 neither.
    const Case cases[] = {{8, TRUE, TRUE}, {7, TRUE, FALSE}, {6, FALSE, FALSE}};
    // A new toolbar's own values, which a load keeps for any value its stream does not carry.
    auto* pFresh = new CXTPToolBar;
    const BOOL bNewCloseable = pFresh->IsCloseable(), bNewContextMenu = pFresh->IsContextMenuPresent();
    pFresh->InternalRelease();
    CRuntimeClass* pClass = RUNTIME_CLASS(CXTPToolBar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSchema);
        auto* pBar = new CXTPToolBar;
        pBar->SetBarID(300);
        // Set to the opposite of the defaults, so a value read from the stream can be told apart
        // from one left as it was.
        pBar->SetCloseable(!bNewCloseable);
        pBar->SetContextMenuPresent(!bNewContextMenu);
        // StoreWithSchema releases pBar; only the bytes remain.
        std::vector<BYTE> bytes = StoreWithSchema(pBar, pClass, c.nSchema);
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        CXTPPropExchangeArchive px(ar);
        CObject* pObject = nullptr;
        // Builds the object from the class named in the stream, which must derive from
        // CXTPCommandBar.
        ASSERT_TRUE(px.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CXTPCommandBar)));
        auto* pLoaded = static_cast<CXTPToolBar*>(pObject);
        EXPECT_EQ(px.GetSchema(), c.nSchema);
        pLoaded->DoPropExchange(&px);
        EXPECT_EQ(pLoaded->GetBarID(), 300u);
        // For schema 7: the closeable flag is read, giving !bNewCloseable, while the context menu
        // flag keeps bNewContextMenu.
        EXPECT_EQ(pLoaded->IsCloseable(), c.bStoredCloseable ? !bNewCloseable : bNewCloseable);
        EXPECT_EQ(pLoaded->IsContextMenuPresent(), c.bStoredContextMenu ? !bNewContextMenu : bNewContextMenu);
        // The load reads exactly what the store wrote under the same schema, so a gated value read
        // or skipped on only one side would leave bytes over or run short.
        EXPECT_EQ(in.GetPosition(), in.GetLength()) << "the whole stream is read";
        pLoaded->InternalRelease();
    }
}

TEST_F(BarBlobTest, PopupBarsGetIdsInListOrderAndUnchangedBarsAreSkipped)
{
    OpenFrame();
    CXTPCommandBarsPropExchangeParam param;
    {
        CXTPCommandBarList list;
        // Collects the bars that need saving; a bar that still equals its reference copy is left
        // out.
        tavrin::commandbars::GenerateCommandBarList(Bars(), list, param);
        EXPECT_EQ(list.GetCount(), 0) << "the program's own bar, unchanged";
    }
    // Each AddPopup adds a popup control and a new popup bar to the toolbar, so the toolbar now
    // differs from its reference copy.
    CXTPPopupBar* pFirst = AddPopup(m_pStandard, 500, Bars());
    CXTPPopupBar* pSecond = AddPopup(m_pStandard, 600, Bars());
    CXTPCommandBarList list;
    tavrin::commandbars::GenerateCommandBarList(Bars(), list, param);
    // The toolbar, the popups of its controls in order (the two split
    // buttons', then the new ones), then those of its reference copy.
    ASSERT_EQ(list.GetCount(), 7);
    EXPECT_EQ(list.GetAt(0), m_pStandard);
    EXPECT_EQ(list.GetAt(3), pFirst);
    EXPECT_EQ(list.GetAt(4), pSecond);
    // Popup ids count up from 0x1000000 in list order, so entry 1 gets 0x1000000 and pSecond at
    // entry 4 gets 0x1000003.
    for (int i = 1; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetAt(i)->GetBarID(), 0x1000000u + static_cast<UINT>(i - 1)) << i;
    EXPECT_EQ(m_pStandard->GetBarID(), static_cast<UINT>(IDT_STANDARD)) << "a toolbar keeps its id";
}

TEST_F(BarBlobTest, LinksFollowPendingIdsAndAnUnknownIdLeavesNoPopup)
{
    auto* pBar = new CXTPToolBar;
    pBar->SetBarID(300);
    auto* pKnown = static_cast<CXTPControlPopup*>(pBar->GetControls()->Add(xtpControlPopup, 1));
    auto* pUnknown = static_cast<CXTPControlPopup*>(pBar->GetControls()->Add(xtpControlPopup, 2));
    auto* pPopupBar = new CXTPPopupBar;
    pPopupBar->SetBarID(0x1000000);
    // The pending id of a loaded popup control names the bar it opens; 0x1000000 is in the list,
    // 0x1000005 is not.
    pKnown->m_nPendingBarID = 0x1000000;
    pUnknown->m_nPendingBarID = 0x1000005;
    CXTPCommandBarList list;
    list.Add(pBar);
    list.Add(pPopupBar);
    // The list now holds both bars; releasing the creation references leaves it as their holder.
    pBar->InternalRelease();
    pPopupBar->InternalRelease();
    // An id without a bar does not fail the restore: that control gets no popup and its pending id
    // is cleared.
    ASSERT_TRUE(tavrin::commandbars::RestoreCommandBarLinks(list));
    EXPECT_EQ(pKnown->GetCommandBar(), pPopupBar);
    EXPECT_EQ(pUnknown->GetCommandBar(), nullptr);
    EXPECT_EQ(pUnknown->m_nPendingBarID, 0u);
}

TEST_F(BarBlobTest, TheMenuBarKeepsItsResourceAndItsCachedMenus)
{
    // A stream of an older schema would leave menu bar values unread, which the checks after
    // LoadBarState depend on.
    EXPECT_EQ(RUNTIME_CLASS(CXTPMenuBar)->m_wSchema, static_cast<UINT>(VERSIONABLE_SCHEMA | 8))
        << "a loaded menu bar reads every value of its stream";
    OpenFrame(true);
    CXTPCommandBarsPropExchangeParam param;
    {
        CXTPCommandBarList list;
        tavrin::commandbars::GenerateCommandBarList(Bars(), list, param);
        // A menu bar that equals its resource and has no cached menus is not saved at all.
        EXPECT_EQ(list.GetCount(), 0) << "an unchanged menu bar without cached menus is not saved";
    }
    // A changed menu of another document type, with a submenu, and an
    // unchanged one, which the save drops.
    auto* pChanged = new CXTPControls;
    AddButton(pChanged, 700, "文档");
    auto* pSubmenu = static_cast<CXTPControlPopup*>(pChanged->Add(xtpControlPopup, 710));
    CXTPPopupBar* pPopupBar = CXTPPopupBar::CreatePopupBar(Bars());
    AddButton(pPopupBar->GetControls(), 711, "子");
    pSubmenu->SetCommandBar(pPopupBar);
    pPopupBar->InternalRelease();
    // The cache for document type 300 differs from its resource and holds a submenu, so it is
    // saved with its popup bar.
    m_pMenuBar->SetCachedMenu(300, pChanged);
    auto* pUnchanged = new CXTPControls;
    AddButton(pUnchanged, 800, "旧");
    // Making the reference copy equal to the controls marks this cache as unchanged, and
    // SaveBarState drops it.
    pUnchanged->CreateInitialControls();
    m_pMenuBar->SetCachedMenu(301, pUnchanged);
    Bars()->SaveBarState(kPrefix);
    // Written whole, the toolbars item of the menu ("工具栏") among its controls.
    EXPECT_EQ(m_app->GetProfileInt("TavrinCommandBars-Controls", "LoadFromFile", 9), 0u) << "the blob is stored";
    EXPECT_EQ(m_pMenuBar->GetMenuCache().count(301), 0u) << "unchanged: dropped before saving";

    // The next start: the program's menu bar takes the cached menu back.
    OpenFrame(true);
    // A new frame starts with no cached menus, so anything found after the load came from the
    // blob.
    ASSERT_TRUE(m_pMenuBar->GetMenuCache().empty());
    Bars()->LoadBarState(kPrefix);
    EXPECT_EQ(Bars()->GetMenuBar(), m_pMenuBar);
    ASSERT_EQ(m_pMenuBar->GetMenuCache().size(), 1u);
    CXTPControls* pLoaded = m_pMenuBar->GetMenuCache().at(300);
    ASSERT_EQ(pLoaded->GetCount(), 2);
    EXPECT_EQ(pLoaded->GetAt(0)->GetID(), 700);
    EXPECT_EQ(std::string(pLoaded->GetAt(0)->GetCaption()), "文档");
    // The submenu's popup was stored as a separate bar; LoadBarState links it back by its id.
    CXTPCommandBar* pLoadedPopup = pLoaded->GetAt(1)->GetCommandBar();
    ASSERT_NE(pLoadedPopup, nullptr) << "the submenu is linked again";
    EXPECT_EQ(Ids(pLoadedPopup), (std::vector<int>{711}));
    EXPECT_EQ(m_pMenuBar->GetMenuResource(), static_cast<UINT>(IDM_MAIN));

    // A frame without a menu bar gets the stored one as its menu bar.
    OpenFrame(false);
    ASSERT_EQ(Bars()->GetMenuBar(), nullptr);
    Bars()->LoadBarState(kPrefix);
    auto* pMenuBar = Bars()->GetMenuBar();
    ASSERT_NE(pMenuBar, nullptr);
    // With no menu bar of the program's, the stored one is added as it was saved, id and menu
    // resource included.
    EXPECT_EQ(pMenuBar->GetBarID(), 1u);
    EXPECT_EQ(pMenuBar->GetMenuResource(), static_cast<UINT>(IDM_MAIN));
    EXPECT_EQ(pMenuBar->GetMenuCache().size(), 1u);
    // The frame gets no window menu; the loaded menu bar is used instead.
    EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), nullptr);
}

TEST_F(BarBlobTest, SizeDecidesBetweenRegistryAndFile)
{
    OpenFrame();
    CXTPControl* pLong = AddButton(m_pStandard->GetControls(), 900, "x");
    // Sets the extra button's caption to nCaption letters, saves, and returns the type and byte
    // size of the "Controls" value.
    auto blobSize = [&](int nCaption) {
        pLong->SetCaption(CString(std::string(static_cast<size_t>(nCaption), 'a').c_str()));
        Bars()->SaveBarState(kPrefix);
        HKEY hKey = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kControlsKey, 0, KEY_READ, &hKey), ERROR_SUCCESS);
        DWORD type = 0, size = 0;
        // A null buffer asks only for the type and size of the value.
        RegQueryValueExA(hKey, "Controls", nullptr, &type, nullptr, &size);
        RegCloseKey(hKey);
        return std::make_pair(type, size);
    };
    const auto base = blobSize(1000);
    ASSERT_EQ(base.first, static_cast<DWORD>(REG_BINARY));
    // Each letter of the caption adds one byte to the blob. For example, if 1000 letters give
    // 15200 bytes, nExact is 1800 and the blob is exactly 16000 bytes.
    const int nExact = 1000 + (16000 - static_cast<int>(base.second));
    const auto exact = blobSize(nExact);
    EXPECT_EQ(exact.first, static_cast<DWORD>(REG_BINARY));
    // 16000 bytes still fit in the registry as binary.
    EXPECT_EQ(exact.second, 16000u);
    EXPECT_EQ(m_app->GetProfileInt("TavrinCommandBars-Controls", "LoadFromFile", 9), 0u);

    // One byte more moves the blob to the file; the registry then keeps the file's path as a
    // string and LoadFromFile is 1.
    const auto over = blobSize(nExact + 1);
    EXPECT_EQ(over.first, static_cast<DWORD>(REG_SZ));
    const std::filesystem::path blob = m_config->Dir().Path() / "bars.blob";
    EXPECT_EQ(m_app->GetProfileString("TavrinCommandBars-Controls", "Controls"), CString(blob.string().c_str()));
    EXPECT_EQ(m_app->GetProfileInt("TavrinCommandBars-Controls", "LoadFromFile", 9), 1u);
    ASSERT_TRUE(std::filesystem::exists(blob));
    EXPECT_EQ(std::filesystem::file_size(blob), 16001u);

    // A new frame loads the customised bar back from the file.
    OpenFrame();
    Bars()->LoadBarState(kPrefix);
    CXTPControl* pLoaded = m_pStandard->GetControls()->FindControl(900);
    ASSERT_TRUE(pLoaded);
    // The caption of nExact + 1 letters comes back whole from the file.
    EXPECT_EQ(pLoaded->GetCaption().GetLength(), nExact + 1);

    // Back under the limit: the registry holds it and the file goes.
    OpenFrame();
    // A short new button keeps this blob under 16000 bytes, so the save goes to the registry and
    // removes the file it had written before.
    AddButton(m_pStandard->GetControls(), 901, "b");
    Bars()->SaveBarState(kPrefix);
    EXPECT_EQ(m_app->GetProfileInt("TavrinCommandBars-Controls", "LoadFromFile", 9), 0u);
    EXPECT_FALSE(std::filesystem::exists(blob));
}

TEST_F(BarBlobTest, AFailedFileWriteKeepsThePreviousLayout)
{
    OpenFrame();
    // 17000 letters make the blob too large for the registry, so it goes to the file.
    AddButton(m_pStandard->GetControls(), 900, std::string(17000, 'a').c_str());
    Bars()->SaveBarState(kPrefix);
    ASSERT_EQ(m_app->GetProfileInt("TavrinCommandBars-Controls", "LoadFromFile", 9), 1u);
    const CString strFirst = m_app->GetProfileString("TavrinCommandBars-Controls", "Controls");
    // The next save cannot write its file: a folder stands at the new name.
    const std::filesystem::path blocked = m_config->Dir().Path() / "blocked";
    // A folder with something inside stands at the new file name, so the blob file cannot be
    // written there.
    std::filesystem::create_directories(blocked / "inside");
    Bars()->SetCustomizationDataFileName(blocked.string().c_str());
    AddButton(m_pStandard->GetControls(), 901, "b");
    Bars()->SaveBarState(kPrefix);
    // After the failed write the registry still names the first file, and that file is still there
    // to load.
    EXPECT_EQ(m_app->GetProfileString("TavrinCommandBars-Controls", "Controls"), strFirst);
    EXPECT_EQ(m_app->GetProfileInt("TavrinCommandBars-Controls", "LoadFromFile", 9), 1u);
    EXPECT_TRUE(std::filesystem::exists(std::string(strFirst)));
}

TEST_F(BarBlobTest, MergeWithTheProgramsBars)
{
    struct Case {
        const char* what;
        UINT nBarID;
        BOOL bSameOriginal; // the stored reference copy equals the program's
        BOOL bSilent;
        int nAnswer; // 0: no question expected
        BOOL bLoadedControls;
    };
    // With equal reference copies no question is asked; with a changed program bar the answer
    // decides, and a silent load keeps the customisation without asking.
    const Case cases[] = {
        {"equal reference copies", IDT_STANDARD, TRUE, FALSE, 0, TRUE},
        {"changed bar, No keeps the customisation", IDT_STANDARD, FALSE, FALSE, IDNO, TRUE},
        {"changed bar, Yes takes the program's bar", IDT_STANDARD, FALSE, FALSE, IDYES, FALSE},
        {"changed bar, silent", IDT_STANDARD, FALSE, TRUE, 0, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFrame();
        const std::vector<int> before = Ids(m_pStandard);
        // The frame's reference copy of toolbar 128, as OpenFrame made it from the loaded buttons.
        CXTPControls* pProgram = m_pStandard->GetControls()->GetOriginalControls();
        const int nProgram = pProgram->GetCount();
        // Buttons 77 and 78 are stored; the stored reference copy is the program's own, or buttons
        // 1 and 2, which differ from it.
        std::vector<BYTE> blob = ToolbarBlob(c.nBarID, {77, 78}, {1, 2}, c.bSameOriginal ? pProgram : nullptr);
        // The answer is queued before the load so the question takes it instead of waiting for the
        // user.
        if (c.nAnswer)
            tavrin::win::QueueMessageBoxAnswer(c.nAnswer);
        ASSERT_TRUE(Bars()->LoadCustomizedBars(blob.data(), blob.size(), c.bSilent));
        const auto log = tavrin::win::TakeMessageBoxLog();
        EXPECT_EQ(log.size(), c.nAnswer ? 1u : 0u);
        // Only Yes throws the stored buttons away and keeps the program's; every other case shows
        // 77 and 78.
        EXPECT_EQ(Ids(m_pStandard), c.bLoadedControls ? (std::vector<int>{77, 78}) : before);
        // A bar of a known id merges into the program's bar rather than being added.
        EXPECT_EQ(Bars()->GetCount(), 1);
        ASSERT_TRUE(m_pStandard->GetControls()->GetOriginalControls());
        EXPECT_EQ(m_pStandard->GetControls()->GetOriginalControls()->GetCount(), nProgram)
            << "the program's reference copy stays";
    }
    {
        SCOPED_TRACE("a bar the program does not have is appended");
        OpenFrame();
        // Id 4321 matches no bar of the program, so the merge adds it as a second bar at the top.
        std::vector<BYTE> blob = ToolbarBlob(4321, {77}, {});
        ASSERT_TRUE(Bars()->LoadCustomizedBars(blob.data(), blob.size(), FALSE));
        ASSERT_EQ(Bars()->GetCount(), 2);
        CXTPCommandBar* pAdded = Bars()->GetToolBar(4321);
        ASSERT_TRUE(pAdded);
        EXPECT_EQ(Ids(pAdded), std::vector<int>{77});
        EXPECT_EQ(pAdded->GetPosition(), xtpBarTop);
    }
}

TEST_F(BarBlobTest, HostileBlobsFailWithNothingMerged)
{
    OpenFrame();
    // A popup bar whose control opens that same bar, directly or through a submenu.
    auto selfLinked = [&](bool bThroughSubmenu) {
        auto* pBar = new CXTPToolBar;
        pBar->SetBarID(IDT_STANDARD);
        AddButton(pBar->GetControls(), 55, "新");
        // nullptr command bars: the bars are built only to be stored.
        CXTPPopupBar* pPopupBar = AddPopup(pBar, 700, nullptr);
        // Fixed popup ids, so the stored links name bars that are in the list.
        pPopupBar->SetBarID(0x1000000);
        CXTPPopupBar* pInner = pPopupBar;
        if (bThroughSubmenu) {
            pInner = AddPopup(pPopupBar, 800, nullptr);
            pInner->SetBarID(0x1000001);
        }
        auto* pLoop = static_cast<CXTPControlPopup*>(pInner->GetControls()->Add(xtpControlPopup, 900));
        pLoop->SetCommandBar(pPopupBar);
        CXTPCommandBarList list;
        list.Add(pBar);
        list.Add(pPopupBar);
        // Without the submenu pInner is the popup bar itself, so the list holds that bar twice.
        list.Add(pInner);
        // Only the toolbar is released here; AddPopup already released the popup bars.
        pBar->InternalRelease();
        std::vector<BYTE> bytes = StoreList(list, nullptr);
        // Unlinking breaks the cycle between the bars, so they can be freed once the list goes.
        pLoop->SetCommandBar(nullptr); // the test's own cycle goes before the release
        return bytes;
    };
    std::vector<BYTE> good = ToolbarBlob(IDT_STANDARD, {77, 78}, {});
    // The blob starts with the count of bars as a 16-bit number; the long
    // form is 0xFFFF and 32 bits.
    ASSERT_GE(good.size(), 2u);
    // A blob of one bar begins 01 00, the count in little-endian order.
    ASSERT_EQ(good[0], 1);
    ASSERT_EQ(good[1], 0);
    // 0xFFFF announces the long form, and the next four bytes, FF FF FF 7F, are 0x7FFFFFFF; the
    // good blob's bars follow.
    std::vector<BYTE> hugeCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    hugeCount.insert(hugeCount.end(), good.begin() + 2, good.end());
    struct Case {
        const char* what;
        std::vector<BYTE> blob;
    };
    const Case cases[] = {
        {"a popup linking to its own bar", selfLinked(false)},
        {"a popup linking to its bar through a submenu", selfLinked(true)},
        {"cut in the middle of a bar", std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"cut before its last byte", std::vector<BYTE>(good.begin(), good.end() - 1)},
        {"a count of 0x7FFFFFFF bars", hugeCount},
    };
    const std::vector<int> before = Ids(m_pStandard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Silent, so no question is asked; each blob must fail while the toolbar, the bar count
        // and the live buttons stay as before.
        EXPECT_FALSE(Bars()->LoadCustomizedBars(c.blob.data(), c.blob.size(), TRUE));
        EXPECT_EQ(Ids(m_pStandard), before);
        EXPECT_EQ(Bars()->GetCount(), 1);
        EXPECT_EQ(CCountedButton::s_nLive, 0);
    }
    // A good blob behind more than 16 MB of padding is not read at all.
    std::vector<BYTE> oversized = good;
    oversized.resize(tavrin::commandbars::kMaxBlobSize + 1, 0);
    EXPECT_FALSE(Bars()->LoadCustomizedBars(oversized.data(), oversized.size(), TRUE));
    EXPECT_EQ(Ids(m_pStandard), before);
    // After every failed load a good blob still merges, so the failures left the bars usable.
    EXPECT_TRUE(Bars()->LoadCustomizedBars(good.data(), good.size(), TRUE));
    EXPECT_EQ(Ids(m_pStandard), (std::vector<int>{77, 78}));
}

// A popup's tear-off values, shadow flag and borders survive a copy of the
// popup and a store and load of its properties; an older stream (schema 3)
// carries no borders nor shadow flag, so those keep the loading bar's own.
TEST_F(BarBlobTest, TearOffValuesSurviveACopyAndThePropertyExchange)
{
    struct Values {
        BOOL bTearOff;
        const char* caption;
        UINT nID;
        int nWidth;
        BOOL bShadow;
        CRect rcBorders;
    };
    struct Case {
        UINT nSchema;
        Values set;
        Values loaded; // after the exchange
    };
    // plain holds a new popup bar's values, which schema 3 leaves in place for the shadow flag and
    // borders.
    const Values plain{FALSE, "", 0, 400, TRUE, CRect(2, 4, 2, 4)};
    const Values torn{TRUE, "撕下的菜单", 4242, 250, FALSE, CRect(3, 5, 7, 9)};
    const Case cases[] = {
        {8, plain, plain},
        {8, torn, torn},
        {3, torn, {TRUE, "撕下的菜单", 4242, 250, TRUE, CRect(2, 4, 2, 4)}},
    };
    // Compares every tear-off, shadow and border value of a bar with v; what names the copy or the
    // load in a failure.
    auto check = [](CXTPPopupBar* pBar, const Values& v, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(pBar->IsTearOffPopup(), v.bTearOff);
        EXPECT_STREQ(pBar->GetTearOffCaption(), v.caption);
        EXPECT_EQ(pBar->GetTearOffID(), v.nID);
        EXPECT_EQ(pBar->GetTearOffWidth(), v.nWidth);
        EXPECT_EQ(pBar->GetShowShadow(), v.bShadow);
        EXPECT_EQ(pBar->GetToolBarBorders(), v.rcBorders);
    };
    OpenFrame();
    CRuntimeClass* pClass = RUNTIME_CLASS(CXTPPopupBar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSchema);
        SCOPED_TRACE(c.set.caption);
        CXTPPopupBar* pBar = CXTPPopupBar::CreatePopupBar(Bars());
        // A popup bar that is not torn off keeps the empty caption, id 0 and width 400 that plain
        // expects.
        if (c.set.bTearOff)
            pBar->SetTearOffPopup(c.set.caption, c.set.nID, static_cast<DWORD>(c.set.nWidth));
        pBar->SetShowShadow(c.set.bShadow);
        pBar->SetToolBarBorders(c.set.rcBorders);

        // The copy must carry the same values as the source before the store is tried.
        auto* pCopy = static_cast<CXTPPopupBar*>(pBar->Clone());
        ASSERT_NE(pCopy, nullptr);
        check(pCopy, c.set, "copy");
        pCopy->InternalRelease();

        // StoreWithSchema releases pBar, so only the loaded bar is left to release.
        std::vector<BYTE> bytes = StoreWithSchema(pBar, pClass, c.nSchema);
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        CXTPPropExchangeArchive px(ar);
        CObject* pObject = nullptr;
        ASSERT_TRUE(px.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CXTPCommandBar)));
        auto* pLoaded = static_cast<CXTPPopupBar*>(pObject);
        pLoaded->DoPropExchange(&px);
        check(pLoaded, c.loaded, "loaded");
        // The load reads exactly what the store wrote for this schema, neither more nor less.
        EXPECT_EQ(in.GetPosition(), in.GetLength()) << "the whole stream is read";
        pLoaded->InternalRelease();
    }
}
