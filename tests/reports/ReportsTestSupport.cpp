/*
 * Gives the report tests a school class whose three stores render small fixed pages, and a fixture
 * that builds a program folder holding the source tree's styles plus an account folder inside a
 * temporary folder. Each render method locks its store, finds the record by custoId and returns an
 * empty string when there is none. The message and picture stores pass the record to the test's
 * render function when one is set, and otherwise build their own page. The fixture's Add methods
 * share one counter, so custoIds run 1, 2, 3… across messages, photos and contacts in the order
 * the test adds them.
 */
#include "tests/reports/ReportsTestSupport.h"

#include "core/model/ClassStore.h"
#include "platform/base/Path.h"
#include "platform/controls/CommCtrl.h"
#include "platform/display/WebKitEngine.h"
#include "tests/support/DisplayPump.h"
#include "providers/common/Escape.h"

#include <fstream>

namespace tavrin::test {

namespace {

// Scans the items in order and returns the first whose custoId matches, or null. The dynamic_cast
// skips items of another type, so a store holding mixed items still only yields Item.
template <typename Item>
Item* FindByCustoId(CClassStore* store, const CString& custoId)
{
    auto lock = store->LockItems();
    for (int i = 0; i < store->GetItemCount(); ++i) {
        auto* item = dynamic_cast<Item*>(store->GetItem(i));
        if (item && item->m_custoId == custoId)
            return item;
    }
    return nullptr;
}

} // namespace

CString CReportMessageStore::RenderMessages(CString custoId, int count)
{
    auto lock = LockItems();
    CMessageItem* item = FindByCustoId<CMessageItem>(this, custoId);
    if (!item)
        return CString();
    if (render)
        return render(*item);
    // As the stores' pages: the message and the next older ones by custo_id.
    CString blocks;
    // Walks custoIds downward from the given one until count records are found or 1 is passed.
    // Missing ids are skipped and do not use up the count. For example, "5" with count 3 yields
    // messages 5, 4 and 3, which is how the display-count test can catch an export that keeps more
    // than its plan allows.
    for (long long n = StoreTextNumber(custoId); n > 0 && count > 0; --n) {
        CString id;
        id.Format("%lld", n);
        if (CMessageItem* shown = FindByCustoId<CMessageItem>(this, id)) {
            blocks += "<div class=\"m\">" + EscapeHtml(shown->m_title) + "</div>";
            --count;
        }
    }
    // The page links its stylesheet three levels up and carries the split and template markers.
    // The export uses the "<hr>" inside the split comment to join messages, and it rewrites the
    // link for its own folder depth.
    return "<html><head><link href=\"../../../styles/5460/default/message.css\"></head><body>"
           "<!--留言分割开始--><!--<hr>--><!--留言分割结束-->"
           "<!--留言模板开始-->" +
           blocks + "<!--留言模板结束--></body></html>";
}

CString CReportPictureStore::RenderDetailPage(CString custoId, int width)
{
    auto lock = LockItems();
    CPictureItem* item = FindByCustoId<CPictureItem>(this, custoId);
    if (!item)
        return CString();
    if (render)
        return render(*item);
    CString page;
    // The width goes into the img tag and the record's id goes into the picture path as it stands.
    // Only the title is HTML-escaped.
    page.Format("<html><body><img src=\"pictures\\%s.jpg\" width=\"%d\"><p>", item->m_id.GetString(), width);
    return page + EscapeHtml(item->m_tile) + "</p></body></html>";
}

CString CReportContactStore::RenderPage(CString custoId)
{
    auto lock = LockItems();
    CContactItem* item = FindByCustoId<CContactItem>(this, custoId);
    if (!item)
        return CString();
    return "<html><body><p>" + EscapeHtml(item->m_realName) + "</p></body></html>";
}

CReportClass::CReportClass()
{
    // The class's stores are replaced by the report stores here, and that is what lets Messages(),
    // Pictures() and Contacts() static_cast them.
    m_messageStore = new CReportMessageStore;
    m_pictureStore = new CReportPictureStore;
    m_contactStore = new CReportContactStore;
    m_messageStore->SetSchoolClass(this);
    m_pictureStore->SetSchoolClass(this);
    m_contactStore->SetSchoolClass(this);
}

// Detaches the account and clears the program folder when the class is destroyed, as well as after
// each test.
CReportClass::~CReportClass() { TearDown(); }

void ReportsFixture::SetUp()
{
    ::InitCommonControls();
    std::filesystem::create_directories(ClassFolder());
    std::filesystem::create_directories(AppFolder() / "styles");
    // The recursive copy gives each test its own styles, so WriteTemplate and RemoveTemplate
    // change only the temporary copy.
    std::filesystem::copy(std::filesystem::path(TAVRIN_SOURCE_DIR) / "styles", AppFolder() / "styles",
                          std::filesystem::copy_options::recursive);
    // The export finds the styles through the program folder; TearDown clears it again so no test
    // sees another's folder.
    tavrin::SetProgramFolder(CString(AppFolder().string().c_str()));
    m_account.SetDataFolder(CString((AppFolder() / "accounts" / "acct").string().c_str()));
    m_class.SetAccount(&m_account);
    m_class.SetId("class1");
    m_class.SetName("三班");
    m_class.SetSchoolName("第一中学");
}

void ReportsFixture::TearDown()
{
    m_class.SetAccount(nullptr);
    tavrin::SetProgramFolder(CString());
}

void ReportsFixture::AddMessage(const std::string& user, const std::string& time, const std::string& title)
{
    auto* item = new CMessageItem;
    // For messages and contacts the id equals the custoId. Photos keep the id the test passes, so
    // a photo's page and picture file can be named apart from its custoId.
    item->m_custoId.Format("%d", m_nextCustoId++);
    item->m_id = item->m_custoId;
    item->m_user = user.c_str();
    item->m_time = time.c_str();
    item->m_title = title.c_str();
    m_class.GetMessageStore()->AddItem(item);
}

void ReportsFixture::AddPicture(const std::string& id, const std::string& title)
{
    auto* item = new CPictureItem;
    item->m_custoId.Format("%d", m_nextCustoId++);
    item->m_id = id.c_str();
    item->m_tile = title.c_str();
    m_class.GetPictureStore()->AddItem(item);
}

void ReportsFixture::AddContact(const std::string& realName)
{
    auto* item = new CContactItem;
    item->m_custoId.Format("%d", m_nextCustoId++);
    item->m_id = item->m_custoId;
    item->m_realName = realName.c_str();
    m_class.GetContactStore()->AddItem(item);
}

void ReportsFixture::WriteTemplate(const std::string& name, const std::string& gbkText) const
{
    // Binary mode writes the GBK bytes with no newline conversion.
    std::ofstream(AppFolder() / "styles" / "common" / name, std::ios::binary) << gbkText;
}

void ReportsFixture::RemoveTemplate(const std::string& name) const
{
    std::filesystem::remove(AppFolder() / "styles" / "common" / name);
}

} // namespace tavrin::test
