// The command table against the program's resources (ids, menu texts, both
// halves of the prompts, accelerators, toolbars) and the main frame's
// handling: items nobody handles are disabled, the split buttons post
// their commands, the pane toggles are ticked.
#include "app/MainFrm.h"
#include "app/SplashWnd.h"
#include "app/TavrinApp.h"
#include "platform/controls/CommCtrl.h"
#include "platform/controls/Static.h"
#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/OleControl.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/res/FrameworkIds.h"
#include "platform/win/Accelerator.h"
#include "platform/win/Input.h"
#include "platform/win/OptionalLibrary.h"
#include "platform/gdi/Icon.h"
#include "platform/win/Resource.h"
#include "platform/win/ResourceImage.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserConfigScope.h"
#include "toolkit/res/ToolkitIds.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/bars/XTPCommandBarsDefines.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlExt.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPDockBar.h"
#include "toolkit/commandbars/bars/XTPMenuBar.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

// One row of the command table: the id, its menu texts, the menu resources
// that carry it (157 is the tray menu), whether the toolbar "标准" has a
// button for it, and both halves of its prompt (nullptr: none).
struct Command {
    // Checks the program's command resources and its main frame against expected values written
    // out as data. The table of commands drives the checks on string-table prompts, menu items and
    // toolbar buttons. Further tests compare whole menus, the accelerator table, the toolbar and
    // icon resources, the splash window and the about box. MenuHolds, ToolbarCommands, Flatten and
    // MenuLines turn resources into forms that compare directly with the expected values. The
    // MainFrameCommands fixture builds a real main frame in a temporary program folder before each
    // of its tests and destroys it afterwards; its State helper reports how a menu item would be
    // enabled and checked.
    UINT id;
    // Alternative captions: a command passes a menu check if the item shows any one of these, so
    // 32820 may read "停止读取(&S)" in one menu and "留言(&M)" in another.
    std::vector<const char*> texts;
    // Menu resources that must each hold the command under one of the texts; empty means no menu
    // check is made.
    std::vector<UINT> menus;
    // Compared with membership in the IDR_MAINFRAME toolbar resource, so it must be false for
    // every command that is absent from that toolbar.
    bool onToolbar;
    // Text before the newline of the string resource with the command's id; nullptr means no
    // string resource may exist at all.
    const char* status;
    // Text after the newline; nullptr with a non-null status means the string must contain no
    // newline at all, as for 32920.
    const char* tooltip;
};

// Rows with no texts and no menus (151, 154 and the search toolbar's ids) take part only in the
// prompt and toolbar checks; 151 and 154 must be on the standard toolbar and have no string.
const Command kCommands[] = {
    {151, {}, {}, true, nullptr, nullptr},
    {154, {}, {}, true, nullptr, nullptr},
    {32771, {"选项(&O)..."}, {128, 157}, true, "设置系统参数", "选项"},
    {32773, {"添加新帐号(&N)..."}, {128, 157}, true, "添加新帐号", "添加帐号"},
    {32774, {"删除此帐号(&D)"}, {128}, false, "删除帐号", "删除帐号"},
    {32775, {"读取个人档案(&E)"}, {128}, false, "读取个人档案", "读取个人档案"},
    {32788, {"上传照片(&P)", "上传照片(&U)"}, {128, 148}, false, "上传照片", "上传照片"},
    {32790, {"重命名(&N)"}, {128}, false, "重命名班级的显示名称", "重命名班级"},
    {32791, {"删除(&D)"}, {128}, false, "删除选中的班级", "删除班级"},
    {32792, {"所有留言(&M)"}, {128}, false, "标记所有留言为已读", "标记所有留言"},
    {32793, {"所有照片(&P)"}, {128}, false, "标记所有照片为已读", "标记所有照片"},
    {32798, {"写留言(&W)"}, {128}, true, "显示或隐藏写留言窗口", "写留言窗口"},
    {32799, {"其他信息(&O)"}, {128}, true, "显示或隐藏其他信息窗口", "其他信息窗口"},
    {32800, {"默认(&D)"}, {128}, false, "使用默认风格", "默认风格"},
    {32801, {"Office XP(&X)"}, {128}, false, "使用Office XP风格", "Office XP风格"},
    {32802, {"Office 2003(&M)"}, {128}, false, "使用Office 2003风格", "Office 2003风格"},
    {32803, {"Office 2000(N)"}, {128}, false, "使用Office 2000风格", "Office 2000风格"},
    {32804, {"访问主页(&H)..."}, {128}, false, "访问主页", "访问主页"},
    {32810, {"更新班级信息(&C)"}, {128}, true, "更新本帐号的班级信息", "更新班级信息"},
    {32813, {"状态记录(&S)"}, {142}, false, "显示状态记录", "状态记录"},
    {32814, {"班级信息(&C)"}, {142}, false, "显示班级信息", "班级信息"},
    {32815, {"隐藏(&H)"}, {142}, false, "隐藏其他信息窗口", "隐藏"},
    {32817, {"全部(&A)"}, {128, 151}, false, "更新留言、照片、通讯录和在线信息", "更新所有数据"},
    {32818, {"所有留言(&A)"}, {128, 143, 151}, false, "读取所有留言", "读取所有留言"},
    {32819, {"最新留言(&N)"}, {128, 143, 151}, false, "读取最新留言", "读取最新留言"},
    {32820, {"停止读取(&S)", "留言(&M)"}, {128, 143, 151, 154}, false, "停止读取留言", "停止读取留言"},
    {32825, {"停止读取(&S)", "照片(&P)"}, {128, 148, 151, 154}, false, "停止读取照片", "停止读取照片"},
    {32826, {"停止读取(&S)", "通讯录(&C)"}, {128, 145, 151, 154}, false, "停止读取通讯录", "停止读取通讯录"},
    {32827, {"所有资料(&A)"}, {128, 151}, false, "开始读取通讯录的所有资料", "读取所有资料"},
    {32829, {"所有信息(&A)"}, {128, 147, 151}, false, "开始读取所有在线信息", "读取所有在线信息"},
    {32830, {"最新信息(&N)"}, {128, 147, 151}, false, "读取最新在线信息", "读取最新在线信息"},
    {32831, {"停止读取", "在线信息(&O)"}, {128, 147, 151, 154}, false, "停止读取在线信息", "停止读取在线信息"},
    {32832, {"所有在线信息(&O)"}, {128}, false, "标记所有在线信息为已读", "标记所有在线信息"},
    {32833, {"全部(&A)"}, {128}, false, "更新本帐号下所有班级的留言、照片、通讯录和在线信息", "更新全部"},
    {32834, {"留言(&M)"}, {128}, false, "更新本帐号下所有班级的留言", "更新留言"},
    {32835, {"照片(&P)"}, {128}, false, "更新本帐号下所有班级的照片", "更新照片"},
    {32836, {"通讯录(&C)"}, {128}, false, "更新本帐号下所有班级的通讯录", "更新通讯录"},
    {32837, {"在线信息(&O)"}, {128}, false, "更新本帐号下所有班级的在线信息", "更新在线信息"},
    {32838, {"访问信息(&B)"}, {128, 145, 151}, false, "开始读取通讯录的登录信息", "读取登录信息"},
    {32840, {"全选(&L)"}, {143}, false, "选中全部留言", "选中全部留言"},
    {32841, {"删除(&D)"}, {143}, false, "删除选中的留言", "删除选中的留言"},
    {32842, {"标记为已读(&M)"}, {143}, false, "标记选中的留言为已读", "标记为已读"},
    {32844, {"留言统计(&M)", "统计报表(&C)"}, {128, 143}, false, "生成留言统计报表", "统计留言"},
    {32845, {"全选(&L)"}, {145}, false, "选中全部通讯录", "选中全部通讯录"},
    {32846, {"删除(&D)"}, {145}, false, "删除选中的通讯录", "删除选中的通讯录"},
    {32852, {"删除(&D)"}, {147}, false, "删除选中的在线信息", "删除选中的在线信息"},
    {32854, {"全选(&L)"}, {147}, false, "选中全部在线信息", "选中全部在线信息"},
    {32855, {"标记为已读(&M)"}, {147}, false, "标记选中的在线信息为已读", "标记为已读"},
    {32857, {"所有资料(&A)"}, {145}, false, "开始读选定取通讯录的所有资料", "读取所有资料"},
    {32858, {"全选(&L)"}, {148}, false, "选中全部照片", "选中全部照片"},
    {32859, {"删除(&D)"}, {148}, false, "删除选中的照片", "删除选中的照片"},
    {32860, {"标记为已读(&M)"}, {148}, false, "标记选中的照片为已读", "标记为已读"},
    {32861, {"详细数据(&A)"}, {148}, false, "读取照片的详细数据", "读取照片的详细数据"},
    {32863, {"帐号属性(&P)..."}, {128}, false, "设置帐号属性", "设置帐号属性"},
    {32864, {"全部停止(&A)"}, {154}, false, "停止全部更新动作", "停止全部更新动作"},
    {32865, {"显示主窗口(&S)"}, {157}, false, "显示主窗口", "显示主窗口"},
    {32867, {"留言(&M)"}, {157}, false, nullptr, nullptr},
    {32868, {"照片(&P)"}, {157}, false, nullptr, nullptr},
    {32869, {"通讯录(&C)"}, {157}, false, nullptr, nullptr},
    {32870, {"在线信息(&O)"}, {157}, false, nullptr, nullptr},
    {32871, {"全部(&A)"}, {157}, false, nullptr, nullptr},
    {32872, {"复制(&C)"}, {164}, false, "复制当前选中的内容", "复制"},
    {32873, {"撤销(&U)"}, {164}, false, "撤销上一步操作", "撤销"},
    {32874, {"剪切(&T)"}, {164}, false, "剪切当前选中的内容", "剪切"},
    {32876, {"粘贴(&P)"}, {164}, false, "将剪切板中的内容粘贴到当前位置", "粘贴"},
    {32877, {"删除(&D)"}, {164}, false, "删除当前选中的内容", "删除"},
    {32878, {"全选(&A)"}, {164}, false, "选中全部内容", "全选"},
    {32879, {"预览(&R)"}, {164}, false, "预览当前内容", "预览"},
    {32914, {"浏览照片(&B)"}, {148}, false, nullptr, nullptr},
    {32919, {"导出数据(&E)..."}, {128}, false, "导出班级数据", "导出数据"},
    {32920, {"访问留言簿(&G)..."}, {128}, false, "访问Tavrin留言簿", nullptr},
    {32921, {"最新索引(&N)"}, {128, 148, 151}, false, "读取最新照片索引", "读取最新的照片索引"},
    {32922, {"全部索引(&A)"}, {128, 148, 151}, false, "读取全部照片索引", "读取全部的照片索引"},
    {32923, {"详细数据(&D)"}, {128, 151}, false, "读取照片的详细数据", "读取照片的详细数据"},
    {32924, {"所有数据(&A)"}, {128}, false, "标记所有数据为已读", "标记所有数据"},
    {32926, {"在线升级...(&U)"}, {128}, false, nullptr, nullptr},
    {32933, {"Gnome"}, {128}, false, nullptr, nullptr},
    {32940, {"缩略图(&T)"}, {148}, false, nullptr, nullptr},
    {57665, {"退出(&X)"}, {128, 157}, false, "退出应用程序", "退出"},
    {1023, {"发送(&S)"}, {164}, false, nullptr, nullptr},
    {32928, {}, {}, false, nullptr, nullptr}, // the search toolbar's controls
    {32930, {}, {}, false, nullptr, nullptr},
    {32934, {}, {}, false, nullptr, nullptr},
    {32935, {}, {}, false, nullptr, nullptr},
};

// Whether the menu (or one of its popups) holds the command under one of the texts.
bool MenuHolds(CMenu* menu, UINT id, const std::vector<const char*>& texts)
{
    // Walks the items by position; popups are searched recursively, so a command nested at any
    // depth counts as held.
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        // A popup item is never compared by id itself; only its contents are searched.
        if (CMenu* sub = menu->GetSubMenu(i)) {
            if (MenuHolds(sub, id, texts))
                return true;
            // Skips the popup once it has been searched without a match, since its own id cannot
            // be a command.
            continue;
        }
        // Items with other ids, separators among them, are passed over without reading their text.
        if (menu->GetMenuItemID(i) != id)
            continue;
        CString text;
        // MF_BYPOSITION matters: i is a position, and reading by command id could return a
        // different item that shares the id.
        menu->GetMenuString(i, text, MF_BYPOSITION);
        // The match needs both the id and an exact caption, mnemonic marker included, so "停止读取"
        // and "停止读取(&S)" differ.
        for (const char* t : texts)
            if (std::string(text) == t)
                return true;
    }
    return false;
}

// The command ids of a toolbar resource's buttons (separators left out).
std::vector<UINT> ToolbarCommands(UINT id)
{
    // Stays empty when the resource is missing or too short, which then makes the caller's
    // comparisons fail rather than crash.
    std::vector<UINT> commands;
    // Asks MFC which module carries the toolbar, so the lookup follows whatever resource handle
    // the test has set.
    HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_TOOLBAR);
    HRSRC resource = ::FindResource(module, MAKEINTRESOURCE(id), RT_TOOLBAR);
    if (!resource)
        return commands;
    const DWORD size = ::SizeofResource(module, resource);
    const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, resource)));
    // Reads the little-endian WORD at index i; the resource is a header of four WORDs (version,
    // width, height, item count) followed by one WORD per item.
    auto word = [data](size_t i) { return static_cast<UINT>(data[i * 2] | (data[i * 2 + 1] << 8)); };
    // Requires the four-word header (8 bytes) and room for every item; with a count of 8 the
    // resource must be at least 8 + 16 = 24 bytes.
    if (!data || size < 8 || 8 + word(3) * 2 > size)
        return commands;
    for (size_t i = 0; i < word(3); ++i)
        if (word(4 + i))
            commands.push_back(word(4 + i));
    return commands;
}

TEST(CommandTable, EveryCommandHasItsPromptHalvesMenusAndButton)
{
    // Read once up front; the toolbar list is shared by every row's onToolbar check and by the
    // exact-order check at the end.
    const std::vector<UINT> toolbar = ToolbarCommands(IDR_MAINFRAME);
    for (const Command& c : kCommands) {
        // Labels every failure below with the command id, as the loop covers the whole table.
        SCOPED_TRACE(c.id);
        CString text;
        // Loads the string-table entry whose id equals the command id, the same entry that
        // provides the status-bar prompt and the tooltip.
        const BOOL found = AfxLoadString(c.id, text);
        if (!c.status) {
            EXPECT_FALSE(found) << "no prompt";
        } else {
            // ASSERT stops this test here, since extracting halves from a missing string would
            // only add misleading failures.
            ASSERT_TRUE(found);
            CString status, tooltip;
            // Index 0 is the text before the first newline, the status-bar half; index 1 below is
            // the tooltip half.
            AfxExtractSubString(status, text, 0);
            EXPECT_EQ(std::string(status), c.status);
            if (c.tooltip) {
                AfxExtractSubString(tooltip, text, 1);
                EXPECT_EQ(std::string(tooltip), c.tooltip);
            } else {
                // Without a tooltip half the whole string must be the status text, so even a
                // trailing newline fails.
                EXPECT_EQ(std::string(text).find('\n'), std::string::npos) << "status-bar text only";
            }
        }
        for (UINT menuId : c.menus) {
            CMenu menu;
            // A menu that fails to load ends the test, as no later row can be checked against it.
            ASSERT_TRUE(menu.LoadMenu(menuId)) << menuId;
            EXPECT_TRUE(MenuHolds(&menu, c.id, c.texts)) << "menu " << menuId;
        }
        // Checks both ways: a command marked onToolbar must be present, and any other command must
        // be absent.
        EXPECT_EQ(std::find(toolbar.begin(), toolbar.end(), c.id) != toolbar.end(), c.onToolbar);
    }
    // The exact button order of the standard toolbar with separators removed; 57664 is not in the
    // table, so it is checked only here.
    EXPECT_EQ(toolbar, (std::vector<UINT>{32773, 32810, 151, 154, 32799, 32798, 32771, 57664}));
    // The search toolbar carries four ids in this order, the same four listed at the end of the
    // table without menus.
    EXPECT_EQ(ToolbarCommands(IDR_SEARCH_TOOLBAR), (std::vector<UINT>{32930, 32928, 32934, 32935}));
}

// A menu as lines "text=id" (popups "text>" and their items indented,
// separators "-"), for comparison with the table.
void Flatten(CMenu* menu, const std::string& indent, std::vector<std::string>& out)
{
    // Each nesting level adds one space, so a popup's items sit one space deeper than the popup's
    // own line.
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        // Popups are detected before ids are read, so a popup line ends in ">" and carries no id.
        if (CMenu* sub = menu->GetSubMenu(i)) {
            out.push_back(indent + std::string(text) + ">");
            Flatten(sub, indent + " ", out);
        } else {
            const UINT id = menu->GetMenuItemID(i);
            // An id of 0 is taken as a separator and printed as "-" without its (empty) text.
            out.push_back(id == 0 ? indent + "-" : indent + std::string(text) + "=" + std::to_string(id));
        }
    }
}

// EXPECT rather than ASSERT, because this helper returns a value; a failed load still records a
// failure and yields no lines.
std::vector<std::string> MenuLines(UINT id)
{
    CMenu menu;
    EXPECT_TRUE(menu.LoadMenu(id));
    std::vector<std::string> lines;
    Flatten(&menu, "", lines);
    return lines;
}

TEST(CommandTable, MenusHoldTheirItemsInOrder)
{
    // The stop drop-down is one popup whose items begin with stop-all and continue with the four
    // per-kind stop commands.
    const std::vector<std::string> stop = MenuLines(IDR_STOP_DROPDOWN);
    EXPECT_EQ(stop, (std::vector<std::string>{"班级工具栏下拉菜单>", " 全部停止(&A)=32864", " -", " 留言(&M)=32820",
                                              " 照片(&P)=32825", " 通讯录(&C)=32826", " 在线信息(&O)=32831"}));
    // The main, context and tray menus, whole.
    struct Whole {
        UINT id;
        std::vector<std::string> lines;
    };
    // Whole-menu comparisons catch any item that is added, removed, reordered, renamed or moved
    // between popups, and not just those the table mentions.
    const Whole wholes[] = {
        {IDR_MAINFRAME,
         {"文件(&F)>", " 选项(&O)...=32771", " -", " 退出(&X)=57665", "帐号(A)>", " 添加新帐号(&N)...=32773", " 设置(&S)>",
          "  更新班级信息(&C)=32810", "  帐号属性(&P)...=32863", " 删除此帐号(&D)=32774", " -", " 读取个人档案(&E)=32775",
          " 更新班级数据(&G)>", "  全部(&A)=32833", "  -", "  留言(&M)=32834", "  照片(&P)=32835", "  通讯录(&C)=32836",
          "  在线信息(&O)=32837", "班级(&C)>", " 读取(&U)>", "  全部(&A)=32817", "  -", "  留言(&M)>", "   最新留言(&N)=32819",
          "   所有留言(&A)=32818", "   -", "   停止读取(&S)=32820", "  照片(&P)>", "   最新索引(&N)=32921", "   全部索引(&A)=32922",
          "   详细数据(&D)=32923", "   -", "   停止读取(&S)=32825", "  通讯录(&C)>", "   访问信息(&B)=32838", "   所有资料(&A)=32827",
          "   -", "   停止读取(&S)=32826", "  在线信息(&O)>", "   最新信息(&N)=32830", "   所有信息(&A)=32829", "   -",
          "   停止读取=32831", " 上传照片(&P)=32788", " -", " 删除(&D)=32791", " 重命名(&N)=32790", " -", " 标记为已读>",
          "  所有数据(&A)=32924", "  -", "  所有留言(&M)=32792", "  所有照片(&P)=32793", "  所有在线信息(&O)=32832", " -",
          " 导出数据(&E)...=32919", " 留言统计(&M)=32844", "视图(&V)>", " 工具栏(&T)=59392", " 状态栏(&S)=59393", " -",
          " 其他信息(&O)=32799", " 写留言(&W)=32798", " -", " 界面风格(&Y)>", "  默认(&D)=32800", "  Gnome=32933",
          "  Office XP(&X)=32801", "  Office 2003(&M)=32802", "  Office 2000(N)=32803", "帮助(&H)>",
          " 访问主页(&H)...=32804", " 访问留言簿(&G)...=32920", " -", " 在线升级...(&U)=32926", " -", " 关于 Tavrin(&A)...=57664"}},
        {IDR_MISC_MENU,
         {"其他信息窗口弹出菜单>", " 状态记录(&S)=32813", " 班级信息(&C)=32814", " -", " 隐藏(&H)=32815"}},
        {IDR_MESSAGE_LIST_MENU,
         {"留言列表右键弹出菜单>", " 全选(&L)=32840", " 删除(&D)=32841", " 标记为已读(&M)=32842", " -",
          " 统计报表(&C)=32844", " -", " 读取(&G)>", "  最新留言(&N)=32819", "  所有留言(&A)=32818", "  -",
          "  停止读取(&S)=32820"}},
        {IDR_CONTACT_LIST_MENU,
         {"通讯录列表右键弹出菜单>", " 全选(&L)=32845", " 删除(&D)=32846", " -", " 读取(&G)>",
          "  访问信息(&B)=32838", "  所有资料(&A)=32857", "  -", "  停止读取(&S)=32826"}},
        {IDR_PRIVATE_LIST_MENU,
         {"在线信息列表右键弹出菜单>", " 全选(&L)=32854", " 删除(&D)=32852", " 标记为已读(&M)=32855", " -",
          " 读取(&G)>", "  最新信息(&N)=32830", "  所有信息(&A)=32829", "  -", "  停止读取=32831"}},
        {IDR_PICTURE_LIST_MENU,
         {"照片列表右键弹出菜单>", " 全选(&L)=32858", " 删除(&D)=32859", " 标记为已读(&M)=32860",
          " 浏览照片(&B)=32914", " 缩略图(&T)=32940", " -", " 读取(&G)>", "  最新索引(&N)=32921",
          "  全部索引(&A)=32922", "  详细数据(&A)=32861", "  -", "  停止读取(&S)=32825", " 上传照片(&U)=32788"}},
        {IDR_TRAY_MENU,
         {"任务栏右键菜单>", " 显示主窗口(&S)=32865", " -", " 添加新帐号(&N)...=32773", " 所有帐号更新(&G)>",
          "  全部(&A)=32871", "  -", "  留言(&M)=32867", "  照片(&P)=32868", "  通讯录(&C)=32869",
          "  在线信息(&O)=32870", " -", " 选项(&O)...=32771", " -", " 关于 Tavrin(&A)...=57664", " -",
          " 退出(&X)=57665"}},
    };
    // The menu id is streamed into each failure so a mismatch names the menu that caused it.
    for (const Whole& w : wholes)
        EXPECT_EQ(MenuLines(w.id), w.lines) << w.id;
    // Loaded again so the checks that follow can look at single lines of the main menu.
    const std::vector<std::string> main = MenuLines(IDR_MAINFRAME);
    std::vector<std::string> top;
    // Lines with no leading space are the top-level popups, which appear on the menu bar.
    for (const std::string& line : main)
        if (line[0] != ' ')
            top.push_back(line);
    EXPECT_EQ(top, (std::vector<std::string>{"文件(&F)>", "帐号(A)>", "班级(&C)>", "视图(&V)>", "帮助(&H)>"}));
    // Exact-line lookup; indentation is part of the line, so each item is also checked for its
    // depth.
    auto has = [&](const std::string& line) {
        for (const std::string& l : main)
            if (l == line)
                return true;
        return false;
    };
    // Spot checks on captions and depths that differ from the common pattern, such as no "&" in
    // "停止读取" or "(N)" with no "&".
    for (const char* line : {" 退出(&X)=57665", "   停止读取=32831", " 在线升级...(&U)=32926",
                             "  Office 2000(N)=32803", " 标记为已读>", "  帐号属性(&P)...=32863",
                             " 关于 Tavrin(&A)...=57664", " 工具栏(&T)=59392", " 状态栏(&S)=59393"})
        EXPECT_TRUE(has(line)) << line;
    // The refresh drop-down repeats the class menu's read popup.
    const std::vector<std::string> refresh = MenuLines(IDR_REFRESH_DROPDOWN);
    // Finds the read popup of the class menu; the refresh drop-down must repeat the lines that
    // follow it.
    auto read = std::find(main.begin(), main.end(), " 读取(&U)>");
    ASSERT_NE(read, main.end());
    // Starts at 1 to skip the drop-down's own popup title; an extra leading space lifts its items
    // to the main menu's depth, so " 全部(&A)=32817" must equal "  全部(&A)=32817".
    for (size_t i = 1; i < refresh.size(); ++i)
        EXPECT_EQ(" " + refresh[i], *(read + static_cast<long>(i))) << i;
    const std::vector<std::string> compose = MenuLines(IDR_COMPOSE_MENU);
    // Only the last item of the compose menu is checked: send, with id 1023.
    EXPECT_EQ(compose.back(), " 发送(&S)=1023");
}

TEST(CommandTable, AcceleratorsAreAllVirtualKeys)
{
    // Looked up through the resource handle MFC reports for the accelerator resource, as the
    // toolbar helper does.
    HACCEL table = ::LoadAccelerators(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_MAINFRAME), RT_ACCELERATOR),
                                      MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    // Room for 32 entries; CopyAcceleratorTable returns how many it copied, so a table with more
    // than 32 would show as 32 and fail the count check.
    ACCEL entries[32] = {};
    const int n = ::CopyAcceleratorTable(table, entries, 32);
    struct Key {
        BYTE mods;
        WORD key;
        WORD cmd;
    };
    // The expected order is the resource's order, compared entry by entry after the count check.
    const Key expected[] = {{0, VK_F6, ID_NEXT_PANE},   {FSHIFT, VK_F6, ID_PREV_PANE}, {0, VK_F7, ID_BROWSE_PHOTOS},
                            {0, VK_F8, ID_VIEW_COMPOSE}, {0, VK_F9, ID_VIEW_OTHER_INFO}, {0, VK_F12, ID_PREVIEW},
                            {FCONTROL, 'A', ID_SELECT_ALL}, {FCONTROL, 'C', ID_COPY}, {FCONTROL, 'X', ID_CUT},
                            {FCONTROL, 'V', ID_PASTE},   {FCONTROL, 'Z', ID_UNDO},     {FCONTROL, VK_RETURN, IDC_SEND}};
    // ASSERT so that the loop below never compares an entry against a missing expected one.
    ASSERT_EQ(n, static_cast<int>(std::size(expected)));
    for (int i = 0; i < n; ++i) {
        // FVIRTKEY must be set on each entry, so 'A' and the other letters are virtual-key codes
        // and not characters.
        EXPECT_TRUE(entries[i].fVirt & FVIRTKEY) << i;
        // Only Shift and Control are compared; other flag bits such as FNOINVERT are ignored.
        EXPECT_EQ(entries[i].fVirt & (FSHIFT | FCONTROL), expected[i].mods) << i;
        EXPECT_EQ(entries[i].key, expected[i].key) << i;
        EXPECT_EQ(entries[i].cmd, expected[i].cmd) << i;
    }
    ::DestroyAcceleratorTable(table);
}

TEST(CommandTable, ToolbarsCarryTheirButtonsAndBitmaps)
{
    // MFC loads a toolbar from two resources with the same id, the button list and its bitmap, so
    // both must exist.
    for (UINT id : {static_cast<UINT>(IDR_MAINFRAME), static_cast<UINT>(IDR_SEARCH_TOOLBAR)}) {
        // A null module makes FindResource search the executable itself, not whichever resource
        // handle MFC has been given.
        EXPECT_NE(::FindResource(nullptr, MAKEINTRESOURCE(id), RT_TOOLBAR), nullptr) << id;
        EXPECT_NE(::FindResource(nullptr, MAKEINTRESOURCE(id), RT_BITMAP), nullptr) << id;
    }
    // The command icon strips in two sizes, the splash picture and the about-box picture must all
    // be bitmaps in the executable.
    for (UINT id : {IDB_COMMAND_ICONS_16, IDB_COMMAND_ICONS_24, IDB_SPLASH, IDB_ABOUT})
        EXPECT_NE(::FindResource(nullptr, MAKEINTRESOURCE(id), RT_BITMAP), nullptr) << id;
    // The tray's busy image is an icon group and not a bitmap.
    EXPECT_NE(::FindResource(nullptr, MAKEINTRESOURCE(IDI_TRAY_ANIMATION), RT_GROUP_ICON), nullptr);
}

// The program's icon and the tray's busy frame come in every size a desktop
// asks for, each a picture of many colours (a class, not a plain disc); the
// busy frame differs from the icon at every size.
TEST(CommandTable, TheProgramsIconsComeInTheDesktopsSizes)
{
    // The widths the icon groups must hold, no more and no fewer; a 256-pixel entry would make the
    // set unequal.
    const std::set<int> sizes{16, 20, 22, 24, 32, 48, 64, 128};
    for (UINT id : {static_cast<UINT>(IDR_MAINFRAME), static_cast<UINT>(IDI_TRAY_ANIMATION)}) {
        SCOPED_TRACE(id);
        HRSRC found = ::FindResource(nullptr, MAKEINTRESOURCE(id), RT_GROUP_ICON);
        ASSERT_NE(found, nullptr);
        const auto* group = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, found)));
        // The group header is three WORDs (reserved, type, count); the entry count is the
        // little-endian WORD at byte offset 4.
        const int count = group[4] | (group[5] << 8);
        std::set<int> widths;
        for (int i = 0; i < count; ++i)
            widths.insert(group[6 + 14 * i] ? group[6 + 14 * i] : 256);
        EXPECT_EQ(widths, sizes);
    }
    for (int size : sizes) {
        SCOPED_TRACE(size);
        // Index 0 collects the program icon and index 1 the busy frame, matching the order of the
        // loop over ids.
        std::set<uint32_t> colours[2];
        std::vector<uint32_t> pixels[2];
        int i = 0;
        for (UINT id : {static_cast<UINT>(IDR_MAINFRAME), static_cast<UINT>(IDI_TRAY_ANIMATION)}) {
            HICON icon = static_cast<HICON>(
                ::LoadImage(::GetModuleHandle(nullptr), MAKEINTRESOURCE(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr);
            auto image = tavrin::IconFromHandle(icon);
            ASSERT_EQ(image->Width(), size);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    // Reads each pixel as a 32-bit value whose top byte is alpha, as the check on
                    // the top byte shows.
                    const uint32_t p = image->Colour().GetPixel(x, y);
                    pixels[i].push_back(p);
                    // Only fully opaque pixels count as colours, so smoothed edges and transparent
                    // corners cannot inflate the count.
                    if ((p >> 24) == 0xFF)
                        colours[i].insert(p);
                }
            ::DestroyIcon(icon);
            ++i;
        }
        // At least 12 distinct opaque colours at every size, including 16 by 16.
        EXPECT_GE(colours[0].size(), 12u) << "a picture, not a disc";
        // Compares the whole pixel lists, so the busy frame must differ from the program icon in
        // at least one pixel at each size.
        EXPECT_NE(pixels[0], pixels[1]) << "the busy frame shows";
    }
}

// A key or a press while the splash shows only ends it: the message is used
// up, and the next one goes through.
TEST(Splash, TheFirstKeyOrPressOnlyEndsIt)
{
    // The splash loads IDB_SPLASH through MFC, which must be pointed at this executable's
    // resources.
    AfxSetResourceHandle(::GetModuleHandle(nullptr));
    // A CWinApp object must exist for MFC windows to be created; it lives only for this test.
    CWinApp app;
    for (UINT message : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_LBUTTONDOWN)}) {
        SCOPED_TRACE(message);
        // Enabled again for each message, since the previous round ended the splash.
        CSplashWnd::EnableSplashScreen(TRUE);
        ASSERT_TRUE(CSplashWnd::ShowSplashScreen(3000, IDB_SPLASH, nullptr));
        ASSERT_NE(CSplashWnd::GetCurrent(), nullptr);
        // The handle is kept because the object is gone once the splash ends, while the handle can
        // still be checked with IsWindow.
        const HWND splash = CSplashWnd::GetCurrent()->m_hWnd;
        EXPECT_TRUE(::IsWindowVisible(splash));
        MSG msg{};
        msg.message = message;
        // A key that has its own accelerator (F8) is used so that being used up is distinct from
        // being handled by the frame.
        msg.wParam = message == WM_KEYDOWN ? VK_F8 : MK_LBUTTON;
        // TRUE means the message was consumed and must not be dispatched any further.
        EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage(&msg)) << "used up";
        // The current splash is cleared and its window destroyed by the same message that was
        // consumed.
        EXPECT_EQ(CSplashWnd::GetCurrent(), nullptr);
        EXPECT_FALSE(::IsWindow(splash));
        // With no splash left the same message is not consumed, so only the first key or press is
        // swallowed.
        EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&msg)) << "the next one goes through";
    }
    // Leaves the splash disabled for any later test in the same process.
    CSplashWnd::EnableSplashScreen(FALSE);
}

TEST(AboutBox, ShowsTheProgramsIconNameAndAnOkButton)
{
    // The dialog template, icon and banner bitmap are loaded through MFC's resource handle.
    AfxSetResourceHandle(::GetModuleHandle(nullptr));
    ::InitCommonControls();
    CWinApp app;
    CAboutDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_ABOUTBOX));
    // Reused for the dialog caption, each child's text and the OK button's caption.
    char text[128] = {};
    ::GetWindowText(dlg.m_hWnd, text, sizeof text);
    EXPECT_EQ(std::string(text), "关于 Tavrin");
    std::vector<std::string> texts;
    bool icon = false;
    HWND picture = nullptr;
    int textTop = INT_MAX;
    for (HWND child = ::GetWindow(dlg.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::GetWindowText(child, text, sizeof text);
        texts.push_back(text);
        // The low five bits of a static control's style give its type, which separates icon and
        // bitmap statics from text statics.
        const LONG type = ::GetWindowLong(child, GWL_STYLE) & 0x1F;
        if (type == SS_ICON) {
            icon = true;
            // An icon static with no icon set would answer 0 to STM_GETICON.
            EXPECT_NE(::SendMessage(child, STM_GETICON, 0, 0), 0) << "the icon is loaded";
        }
        if (type == SS_BITMAP)
            picture = child;
        RECT r;
        ::GetWindowRect(child, &r);
        ::ScreenToClient(dlg.m_hWnd, reinterpret_cast<POINT*>(&r));
        // The lowest top among all non-bitmap children (texts, icon, button) must lie below the
        // banner.
        if (type != SS_BITMAP)
            textTop = std::min(textTop, static_cast<int>(r.top));
    }
    EXPECT_TRUE(icon);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Tavrin 1.0"), texts.end());

    // The banner: the picture at its own size across the top, above the
    // icon, the texts and the button, drawn as the splash is (blue sky, the
    // blackboard, the name in white).
    ASSERT_NE(picture, nullptr);
    RECT pr, client;
    ::GetClientRect(picture, &pr);
    ::GetClientRect(dlg.m_hWnd, &client);
    // The banner picture is shown at its own 350 by 100 size, unscaled.
    ASSERT_EQ(pr.right, 350);
    ASSERT_EQ(pr.bottom, 100);
    EXPECT_GE(client.right, pr.right);
    // Every other child starts at or below the banner's bottom edge, so nothing overlaps the
    // picture.
    EXPECT_GE(textTop, pr.bottom);
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    // A screen-compatible bitmap of the picture's size; it is filled black first so any spot the
    // control leaves unpainted cannot pass as sky or blackboard.
    HBITMAP canvas = ::CreateCompatibleBitmap(screen, pr.right, pr.bottom);
    HGDIOBJ old = ::SelectObject(mem, canvas);
    ::FillRect(mem, &pr, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::SendMessage(picture, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
    auto blue = [&](int x, int y) {
        const COLORREF c = ::GetPixel(mem, x, y);
        // Blue means blue exceeds red by more than 60: RGB(70, 130, 200) passes because 200 > 130.
        return GetBValue(c) > GetRValue(c) + 60;
    };
    auto green = [&](int x, int y) {
        const COLORREF c = ::GetPixel(mem, x, y);
        // Green needs green above red by more than 40 and above blue by more than 20: RGB(40, 100,
        // 60) passes because 100 > 80 and 100 > 80.
        return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 20;
    };
    // Three corners of the banner, top left, top right and near the bottom, must all be sky.
    EXPECT_TRUE(blue(4, 4) && blue(345, 4) && blue(200, 96)) << "the sky";
    EXPECT_TRUE(green(26, 22) && green(98, 66)) << "the blackboard";
    int white = 0;
    // Counts pure white pixels in a 124 by 30 area (3720 pixels), of which more than 400 must be
    // white.
    for (int y = 18; y < 48; ++y)
        for (int x = 126; x < 250; ++x)
            white += ::GetPixel(mem, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 400) << "the name";
    ::SelectObject(mem, old);
    ::DeleteObject(canvas);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    // The OK button is found by its standard id, not by its position.
    CWnd* ok = dlg.GetDlgItem(IDOK);
    ASSERT_NE(ok, nullptr);
    ok->GetWindowText(text, sizeof text);
    EXPECT_EQ(std::string(text), "确定");
    dlg.DestroyWindow();
    // Clears MFC's resource handle so it does not leak into later tests.
    AfxSetResourceHandle(nullptr);
}

// The frame built headless in a program folder of its own.
class MainFrameCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the program folder at a fresh temporary directory so configuration reads and
        // writes stay out of the real folder.
        tavrin::SetProgramFolder(tavrin::ProgramPath(m_dir.Path().string()));
        // The configuration is reloaded at once so the frame below is built from the new folder.
        tavrin::ReloadConfig();
        AfxSetResourceHandle(::GetModuleHandle(nullptr));
        // As the application does before its frame: the panes hold browser controls.
        AfxEnableControlContainer();
        // Cleared before the frame exists, so nothing during construction sees a stale main
        // window.
        m_app.m_pMainWnd = nullptr;
        m_frame = new CMainFrame;
        CCreateContext context;
        // IDR_MAINFRAME supplies the menu, accelerators, icon and title; an empty creation context
        // lets the frame build its panes itself.
        ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
        // Made the application's main window only after creation has succeeded.
        m_app.m_pMainWnd = m_frame;
        // The handle is kept for TearDown, since the frame object deletes itself when its window
        // is destroyed.
        m_hwnd = m_frame->m_hWnd;
    }
    void TearDown() override
    {
        // Destroys whichever frame m_hwnd names; a test that replaces the frame must update
        // m_hwnd.
        tavrin::test::DestroyMainFrame(m_hwnd);
        m_app.m_pMainWnd = nullptr;
        AfxSetResourceHandle(nullptr);
        // Restores the empty program folder and reloads, reversing SetUp in the opposite order.
        tavrin::SetProgramFolder("");
        tavrin::ReloadConfig();
    }
    // Enabled and checked as the menu would show the item.
    std::pair<bool, bool> State(UINT id)
    {
        CTestCmdUI ui;
        ui.m_nID = id;
        // TRUE disables an item no handler updates, so State shows what a menu would display,
        // unhandled commands greyed out.
        ui.DoUpdate(m_frame, TRUE);
        return {ui.m_bEnabled != FALSE, ui.m_bChecked != FALSE};
    }
    tavrin::test::TempDir m_dir;
    CWinApp m_app;
    CMainFrame* m_frame = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(MainFrameCommands, ItemsWithoutAHandlerAreDisabledAndThePaneTogglesTicked)
{
    struct Case {
        UINT id;
        bool enabled;
        bool checked;
    };
    // Refresh and stop are disabled because no class is selected; the two pane toggles are enabled
    // and ticked because both panes start shown.
    const Case cases[] = {
        {ID_READ_NEWEST_MESSAGES, false, false}, // no handler yet
        {ID_DELETE_ACCOUNT, false, false},
        {ID_REFRESH_BUTTON, false, false}, // no class selected
        {ID_STOP_BUTTON, false, false},
        {ID_VIEW_COMPOSE, true, true},
        {ID_VIEW_OTHER_INFO, true, true},
        {ID_SHOW_MAIN_WINDOW, true, false},
    };
    for (const Case& c : cases) {
        const auto [enabled, checked] = State(c.id);
        EXPECT_EQ(enabled, c.enabled) << c.id;
        EXPECT_EQ(checked, c.checked) << c.id;
    }
    // Hiding the compose pane clears its tick; showing it again sets it.
    m_frame->SendMessage(WM_COMMAND, ID_VIEW_COMPOSE, 0);
    EXPECT_FALSE(State(ID_VIEW_COMPOSE).second);
    // Row 1 of the items splitter is the hidden one, so the compose pane is its second row.
    EXPECT_EQ(m_frame->m_wndSplitterItems.GetHiddenRowIndex(), 1);
    m_frame->SendMessage(WM_COMMAND, ID_VIEW_COMPOSE, 0);
    EXPECT_TRUE(State(ID_VIEW_COMPOSE).second);
}

TEST_F(MainFrameCommands, SplitButtonsPostTheirCommandsToTheFrame)
{
    struct Case {
        UINT button;
        UINT posted;
    };
    for (const Case c : {Case{ID_REFRESH_BUTTON, ID_REFRESH_CLASS_ALL}, Case{ID_STOP_BUTTON, ID_STOP_ALL}}) {
        MSG msg{};
        // Empties any WM_COMMAND already queued for the frame, so the message read below can only
        // be the one the handler posted.
        while (::PeekMessage(&msg, m_hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        }
        // The handlers themselves: while no class is selected the buttons are disabled.
        if (c.button == ID_REFRESH_BUTTON)
            m_frame->OnRefreshButton();
        else
            m_frame->OnStopButton();
        // The handler posts rather than sends, so the command is waiting in the queue and not
        // already handled.
        ASSERT_TRUE(::PeekMessage(&msg, m_hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << c.button;
        // The command id is in the low word of wParam.
        EXPECT_EQ(LOWORD(msg.wParam), c.posted);
        // lParam 0 marks a command that no control sent.
        EXPECT_EQ(msg.lParam, 0);
    }
}

TEST_F(MainFrameCommands, PanesStartAtTheirSharesOfTheClientArea)
{
    CRect client;
    m_frame->GetClientRect(&client);
    int cur = 0, min = 0;
    // GetRowInfo fills cur with the current height and min with the minimum; only the minimums are
    // checked.
    m_frame->m_wndSplitterLeft.GetRowInfo(1, cur, min);
    EXPECT_EQ(min, 18);
    m_frame->m_wndSplitterItems.GetRowInfo(1, cur, min);
    // The items splitter's second row, the compose pane, has a minimum of 19, one more than the
    // other panes.
    EXPECT_EQ(min, 19);
    m_frame->m_wndSplitterMain.GetColumnInfo(0, cur, min);
    EXPECT_EQ(min, 18);
    // All five views exist once the frame has been created.
    EXPECT_NE(m_frame->m_pTreeView, nullptr);
    EXPECT_NE(m_frame->m_pMiscView, nullptr);
    EXPECT_NE(m_frame->m_pListView, nullptr);
    EXPECT_NE(m_frame->m_pDispView, nullptr);
    EXPECT_NE(m_frame->m_pComposeView, nullptr);
}

} // namespace

namespace {

TEST_F(MainFrameCommands, TheMainSplitterNeverShrinksBelowItsPanesMinimums)
{
    // A reference, so the resizes below act on the frame's own splitter.
    CMainSplitterWnd& split = m_frame->m_wndSplitterMain;
    // The columns' minimums (18 for the left one) with a bar between and a border around.
    int cur = 0, min0 = 0, min1 = 0;
    split.GetColumnInfo(0, cur, min0);
    split.GetColumnInfo(1, cur, min1);
    ASSERT_EQ(min0, 18);
    // Width of one splitter bar in the toolkit's flat style, taken as fixed by this test.
    const int bar = 6; // the toolkit splitter's flat bars
    // Two borders of 2 pixels plus both column minimums plus one bar; with min1 also 18 this gives
    // 4 + 18 + 6 + 18 = 46.
    const int minimum = 2 * 2 + min0 + bar + min1;
    // Asks for a width of 10, far below the minimum, so the splitter must widen itself.
    split.SetWindowPos(nullptr, 100, 0, 10, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect rect;
    split.GetWindowRect(&rect);
    // Converted to frame client coordinates so rect.right can be compared with the requested right
    // edge below.
    m_frame->ScreenToClient(&rect);
    EXPECT_EQ(rect.Width(), minimum);
    // Narrowed from the left edge: the right edge stays where it was asked to be.
    split.SetWindowPos(nullptr, 0, 0, 200, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    // Requested right edge is 190 + 10 = 200; the splitter must grow leftwards, keeping the right
    // edge at 200.
    split.SetWindowPos(nullptr, 190, 0, 10, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    split.GetWindowRect(&rect);
    m_frame->ScreenToClient(&rect);
    EXPECT_EQ(rect.Width(), minimum);
    EXPECT_EQ(rect.right, 200);
    // Panes are laid out at least at their minimums, never hidden.
    split.SetColumnInfo(0, 10, 18);
    split.RecalcLayout();
    split.GetColumnInfo(0, cur, min0);
    EXPECT_GE(cur, 18);
}

} // namespace

namespace {

TEST_F(MainFrameCommands, TheFrameCarriesTheStandardAndSearchToolbarsWithTheCommandIcons)
{
    CXTPCommandBars* pBars = m_frame->GetCommandBars();
    ASSERT_NE(pBars, nullptr);
    // The toolbars do not show the expand button when everything fits.
    EXPECT_FALSE(pBars->GetOptions()->bShowExpandButtonAlways);

    // Finds a bar by its exact title; any bar that is not a toolbar comes back null from the
    // dynamic_cast.
    auto findBar = [&](const char* title) -> CXTPToolBar* {
        for (int i = 0; i < pBars->GetCount(); ++i)
            if (pBars->GetAt(i)->GetTitle() == title)
                return dynamic_cast<CXTPToolBar*>(pBars->GetAt(i));
        return nullptr;
    };
    CXTPToolBar* pStandard = findBar("标准");
    CXTPToolBar* pSearch = findBar("搜索");
    ASSERT_NE(pStandard, nullptr);
    ASSERT_NE(pSearch, nullptr);
    EXPECT_EQ(pStandard->GetPosition(), xtpBarTop);
    EXPECT_EQ(pSearch->GetPosition(), xtpBarTop);
    // The standard toolbar uses 24-pixel icons, the larger of the two command icon strips.
    EXPECT_EQ(pStandard->GetIconSize(), CSize(24, 24));

    // The refresh and stop buttons are split buttons; the others plain buttons.
    std::vector<UINT> ids;
    for (int i = 0; i < pStandard->GetControls()->GetCount(); ++i) {
        CXTPControl* pControl = pStandard->GetControl(i);
        // The toolkit's own expand button is skipped so only the program's buttons are compared.
        if (pControl->GetID() == XTP_ID_TOOLBAR_EXPAND)
            continue;
        ids.push_back(pControl->GetID());
        const bool split = pControl->GetID() == ID_REFRESH_BUTTON || pControl->GetID() == ID_STOP_BUTTON;
        // Checked both ways: refresh and stop must be split buttons with a popup, and every other
        // button must not be.
        EXPECT_EQ(pControl->GetType() == xtpControlSplitButtonPopup, split) << pControl->GetID();
    }
    const std::vector<UINT> expected{ID_ADD_ACCOUNT,     ID_REFRESH_CLASS_INFO, ID_REFRESH_BUTTON, ID_STOP_BUTTON,
                                     ID_VIEW_OTHER_INFO, ID_VIEW_COMPOSE,       ID_OPTIONS,        ID_APP_ABOUT};
    // The same order as the toolbar resource, so the bar keeps the resource's buttons without
    // reordering.
    EXPECT_EQ(ids, expected);

    // Both icon sizes of the eight commands.
    for (UINT id : expected) {
        // Each command needs an icon set registered in the command bars' image manager.
        CXTPImageManagerIconSet* pSet = pBars->GetImageManager()->GetIconSet(id);
        ASSERT_NE(pSet, nullptr) << id;
        EXPECT_NE(pBars->GetImageManager()->GetImage(id, 24), nullptr) << id;
        // Both sizes, 24 for the toolbar and 16 for menus, must be present for each command.
        EXPECT_NE(pBars->GetImageManager()->GetImage(id, 16), nullptr) << id;
    }
}

TEST_F(MainFrameCommands, CloseSavesTheBarOptionsAndLayoutForTheNextStart)
{
    // Redirects the user configuration for this test only, so saved bar state does not touch the
    // real user settings.
    tavrin::test::UserConfigScope config;
    // A registry key is set because the saved bar state is read back by the second frame through
    // the application.
    m_app.SetRegistryKey("Tavrin");
    // A user option, as the customize dialog would set it.
    m_frame->GetCommandBars()->GetOptions()->bToolBarAccelTips = TRUE;
    // The search bar moved to the left edge.
    auto* pSearch = static_cast<CXTPToolBar*>(m_frame->GetCommandBars()->GetToolBar(IDR_SEARCH_TOOLBAR));
    ASSERT_NE(pSearch, nullptr);
    // Docking to the left must succeed, or the layout check below would prove nothing.
    ASSERT_TRUE(m_frame->GetCommandBars()->DockCommandBar(pSearch, xtpBarLeft));
    // Closing is what saves the options and layout; the frame is destroyed by the same message.
    m_frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(m_hwnd));
    // A second frame reads the saved options back.
    auto* pFrame = new CMainFrame;
    CCreateContext context;
    // A second frame is built exactly as SetUp builds the first, so it loads the state the first
    // one saved.
    ASSERT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
    m_app.m_pMainWnd = pFrame;
    // Updated so TearDown destroys the second frame instead of the dead handle.
    m_hwnd = pFrame->m_hWnd;
    EXPECT_TRUE(pFrame->GetCommandBars()->GetOptions()->bToolBarAccelTips);
    // The option that was not changed keeps its default after the reload.
    EXPECT_FALSE(pFrame->GetCommandBars()->GetOptions()->bShowExpandButtonAlways);
    // And the layout: the search bar is back at the left, the menu bar still first at the top.
    CXTPCommandBars* pBars = pFrame->GetCommandBars();
    auto* pLoaded = static_cast<CXTPToolBar*>(pBars->GetToolBar(IDR_SEARCH_TOOLBAR));
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->GetPosition(), xtpBarLeft);
    // Being on the left dock bar object, and not merely reporting a left position, shows the
    // layout itself was restored.
    EXPECT_EQ(pLoaded->GetDockBar(), pBars->GetDockBar(xtpBarLeft));
    const std::vector<CXTPToolBar*>& top = pBars->GetDockBar(xtpBarTop)->GetRowArray();
    ASSERT_GE(top.size(), 2u);
    // The menu bar must still sit at index 1 of the top row array, so moving the search bar left
    // the top rows as they were.
    EXPECT_EQ(top[1], pBars->GetMenuBar());
}

} // namespace

namespace {

TEST_F(MainFrameCommands, TheMenuBarReplacesTheFramesMenu)
{
    CXTPCommandBars* pBars = m_frame->GetCommandBars();
    ASSERT_NE(pBars, nullptr);
    CXTPMenuBar* pMenuBar = pBars->GetMenuBar();
    ASSERT_NE(pMenuBar, nullptr);
    EXPECT_EQ(std::string(pMenuBar->GetTitle()), "菜单条");
    EXPECT_EQ(pMenuBar->GetMenuResource(), UINT(IDR_MAINFRAME));
    // The frame's Windows menu is removed once the command bar carries it, so the menu is not
    // shown twice.
    EXPECT_EQ(::GetMenu(m_hwnd), nullptr) << "only the bar shows the menu";
    // First in the top dock bar, on a row of its own.
    // (The row array marks the rows' ends with null entries.)
    const std::vector<CXTPToolBar*>& rows = pBars->GetDockBar(xtpBarTop)->GetRowArray();
    // Skips leading null row markers to find the first bar in the top dock.
    const auto first = std::find_if(rows.begin(), rows.end(), [](CXTPToolBar* pBar) { return pBar != nullptr; });
    ASSERT_NE(first, rows.end());
    EXPECT_EQ(*first, pMenuBar);
    ASSERT_NE(first + 1, rows.end());
    // A null right after the menu bar ends its row, so no other bar shares the row.
    EXPECT_EQ(*(first + 1), nullptr) << "nothing beside it";
    // Its titles are those of menu 128, in order.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
    // One menu bar control per top-level popup of the menu resource.
    ASSERT_EQ(pMenuBar->GetControlCount(), static_cast<int>(menu.GetMenuItemCount()));
    for (int i = 0; i < pMenuBar->GetControlCount(); ++i) {
        CString text;
        menu.GetMenuString(i, text, MF_BYPOSITION);
        // Captions are compared position by position with the resource's popup texts, mnemonic
        // markers included.
        EXPECT_EQ(pMenuBar->GetControl(i)->GetCaption(), text) << i;
    }
    // "工具栏(&T)" lists the toolbars.
    CXTPControl* pToolbars = nullptr;
    // Searches every popup of the menu bar and stops at the first one holding the toolbars item.
    for (int i = 0; i < pMenuBar->GetControlCount() && !pToolbars; ++i)
        if (CXTPCommandBar* pPopup = pMenuBar->GetControl(i)->GetCommandBar())
            pToolbars = pPopup->GetControls()->FindControl(ID_VIEW_TOOLBAR);
    ASSERT_NE(pToolbars, nullptr);
    // The item must be the toolkit's toolbar-list control, which lists the bars, and not a plain
    // command item.
    EXPECT_TRUE(pToolbars->IsKindOf(RUNTIME_CLASS(CXTPControlToolbars)));
}

} // namespace
