// The 5460 pages beyond the message board and the class pages, hostile, read
// by the real code: the first input byte picks the page, the rest is split at
// 0x01 into the pages (and texts) the case needs.
//   0 sign-in: the welcome test, the refusal line, the signed-out answer;
//   1 contacts: the member page and the visits page of an update;
//   2 notes: the note list page of an update;
//   3 profile: the profile page of a read, filled into the profile template;
//   4 search: a board page updated into the store, then a search of words;
//   5 uploads: the address an upload's answer sends to;
//   6 posts: the site's answer to a message and to a reply (a post taken
//     starts an update, which is let finish).
// No exception escapes and nothing is read out of bounds; every store's
// saved document reloads with the items it holds; a refusal line is one of
// the program's; every note kept has a numeric id; a note the list page
// lists is never dropped, and a page cut inside its last note changes nothing.
#include "fuzz/Class5460.h"
#include "core/services/FolderUtil.h"
#include "fuzz/FuzzText.h"
#include "fuzz/HeldNotes.h"
#include "providers/5460/ContactStore5460.h"
#include "providers/5460/MessageStore5460.h"
#include "providers/5460/PhotoUpload.h"
#include "providers/5460/PrivateStore5460.h"
#include "providers/5460/SignIn.h"
#include "core/services/NumericId.h"
#include "providers/common/PageScrape.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace {

CString Text(const std::string& s)
{
    return CString(s.c_str(), static_cast<int>(s.size()));
}

// The program folder's styles: the profile, contact and note templates.
void LinkStyles()
{
    static bool done = [] {
        const std::filesystem::path program = tavrin::NativePath(GetAppDir().View());
        std::error_code error;
        std::filesystem::create_directory_symlink(std::filesystem::path(TAVRIN_SOURCE_DIR) / "styles",
                                                  program / "styles", error);
        return true;
    }();
    (void)done;
}

// The store's document saved and read again holds as many items.
template <class Store>
void CheckReload(Store& store)
{
    store.LoadItems(FALSE);
    const int count = store.GetItemCount();
    CXmlFile& xml = *store.GetXmlFile();
    if (!xml.IsModified())
        return;
    FUZZ_CHECK(store.SaveDocument());
    store.LoadItems(TRUE);
    FUZZ_CHECK(store.GetItemCount() == count);
}

void SignIn(const std::vector<std::string>& parts)
{
    const CString page = Text(parts[0]);
    const CString cookies = Text(parts.size() > 1 ? parts[1] : std::string());
    tavrin::p5460::IsSignedIn(cookies, page);
    const char* line = tavrin::p5460::RefusalLogLine(page);
    FUZZ_CHECK(line != nullptr && std::string_view(line).rfind("[登录]", 0) == 0);
    for (int status : {200, 302, 404})
        tavrin::p5460::IsSignedOutAnswer(status, page, cookies, page);
    tavrin::p5460::IsSignInPage(page);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::string> parts =
        fuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), '\x01');
    parts.resize(std::max<size_t>(parts.size(), 2));

    fuzz::Class5460& fixture = fuzz::Class5460::Get();
    // A page taken for a signed-out answer drops the cookie: each input
    // starts signed in, so that it alone decides what happens.
    fixture.account.SetCookie("JSESSIONID=fuzz");
    fixture.account.SetCookieTime(CTime::GetCurrentTime());
    LinkStyles();
    CSchoolClass* schoolClass = fixture.schoolClass;
    switch (data[0] % 7) {
    case 0:
        SignIn(parts);
        break;
    case 1: {
        auto* store = static_cast<CContactStore5460*>(schoolClass->GetContactStore());
        fixture.site.SetRoutes({{"person/person.jsp", parts[0]}, {"txlClass/visitCount.jsp", parts[1]}});
        store->GetXmlFile()->Clear();
        CStringArray ids;
        store->Update(ids, 0);
        CheckReload(*store);
        break;
    }
    case 2: {
        auto* store = static_cast<CPrivateStore5460*>(schoolClass->GetPrivateStore());
        std::string page = parts[0];
        std::replace(page.begin(), page.end(), '\0', ' ');
        std::vector<CString> listed, senders;
        for (const auto& block : tavrin::p5460::ReadNoteBlocks(Text(page))) {
            if (tavrin::IsNumericId(block.id))
                listed.push_back(block.id);
            senders.push_back(block.userId);
        }
        fuzz::HoldMembers(*schoolClass->GetContactStore(), senders);
        std::vector<CString> held = listed;
        held.push_back("99999999999999999999");
        // A note the page lists is never dropped: the store keeps it with
        // what the user did to it, whether the page reads or not.
        fixture.site.SetRoutes({{"privacy/privacyDisplay.jsp", page}});
        fuzz::HoldNotes<CPrivateItem5460>(*store, held);
        store->Update(0);
        CheckReload(*store);
        fuzz::CheckListedKept(*store, listed);
        for (int i = 0; i < store->GetItemCount(); ++i)
            FUZZ_CHECK(tavrin::IsNumericId(store->GetItem(i)->m_id));
        // A page cut inside its last note changes nothing.
        const std::string cut =
            fuzz::CutInsideLastBox(page, tavrin::AllMatches(Text(page), tavrin::CheckBoxPattern("isDelete").c_str(),
                                                            tavrin::Case::Insensitive));
        if (!cut.empty()) {
            fixture.site.SetRoutes({{"privacy/privacyDisplay.jsp", cut}});
            fuzz::HoldNotes<CPrivateItem5460>(*store, held);
            const std::vector<std::string> before = fuzz::HeldNotes(*store);
            store->Update(0);
            FUZZ_CHECK(fuzz::HeldNotes(*store) == before);
        }
        break;
    }
    case 3:
        fixture.site.SetRoutes({{"register/update.jsp", parts[0]}});
        fixture.account.ReadProfile(0);
        break;
    case 4: {
        auto* store = static_cast<CMessageStore5460*>(schoolClass->GetMessageStore());
        fixture.site.SetRoutes({{"liuyan/liuyan.jsp", parts[0]}});
        store->GetXmlFile()->Clear();
        store->Update(1, 0);
        store->Search(Text(parts[1]), 0);
        store->Search(Text(parts[1]), 1);
        break;
    }
    case 5:
        tavrin::p5460::IsUploadAccepted(Text(parts[0]));
        break;
    case 6: {
        auto* store = static_cast<CMessageStore5460*>(schoolClass->GetMessageStore());
        fixture.site.SetRoutes({{"liuyan/inputCritique.jsp", parts[0]}, {"liuyan/input.jsp", parts[1]}});
        store->Reply(CString(), "回复", "5001", 0);
        store->Send("主题", "内容", 0);
        while (store->IsUpdating())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
    }
    }
    return 0;
}
