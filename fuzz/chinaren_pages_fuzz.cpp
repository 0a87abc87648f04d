// The ChinaRen pages beyond the album scripts, hostile, read by the real
// code: the first input byte's low four bits, modulo 9, pick the page (so
// the digits '0' to '8' do), the rest is split at 0x01 into the pages the
// case needs.
//   0 class list: the home page's class links;
//   1 class page: its eleven values, the cleaning, and the class
//     information update that writes "misc.htm";
//   2 sign-in: the signed-out answer test;
//   3 message board: the board, pinned and class pages of an update;
//   4 contacts: the class page, the visits page and a member's page;
//   5 notes: the note list page;
//   6 profile: the registration page of a profile read;
//   7 a note sent: the note form's page and the site's answer to the post;
//   8 the board's posts: the site's answer to a new message, a reply and a
//     delete, its answer to a vote, and the verification picture fetched
//     after a rejected code (a post taken starts an update, let finish).
// No exception escapes and nothing is read out of bounds; class ids are
// digits and unrepeated; cleaning leaves nothing for a second pass; every
// store's saved document reloads with the items it holds; a note the list
// page lists is never dropped, and a page cut inside its last note changes
// nothing; a board post
// keeps the compose text when the site rejected the code, and empties it
// only after the site was asked.
#include "fuzz/ClassChinaRen.h"
#include "fuzz/FuzzText.h"
#include "fuzz/HeldNotes.h"
#include "providers/chinaren/ClassListChinaRen.h"
#include "providers/chinaren/ClassPageChinaRen.h"
#include "providers/chinaren/ContactStoreChinaRen.h"
#include "providers/chinaren/MessageStoreChinaRen.h"
#include "providers/chinaren/PrivateStoreChinaRen.h"
#include "providers/chinaren/SignIn.h"
#include "core/services/NumericId.h"
#include "providers/common/PageScrape.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace {

CString Text(const std::string& s)
{
    return CString(s.c_str(), static_cast<int>(s.size()));
}

template <class Store>
void CheckReload(Store& store)
{
    store.LoadItems(FALSE);
    const int count = store.GetItemCount();
    if (!store.GetXmlFile()->IsModified())
        return;
    FUZZ_CHECK(store.SaveDocument());
    store.LoadItems(TRUE);
    FUZZ_CHECK(store.GetItemCount() == count);
}

bool IsDigits(const CString& text)
{
    const std::string_view s = text.View();
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::string> parts =
        fuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), '\x01');
    parts.resize(std::max<size_t>(parts.size(), 3));

    fuzz::ClassChinaRen& fixture = fuzz::ClassChinaRen::Get();
    // A page taken for a signed-out answer drops the cookie: each input
    // starts signed in, so that it alone decides what happens.
    fixture.account.SetCookie("JSESSIONID=fuzz");
    fixture.account.SetCookieTime(CTime::GetCurrentTime());
    CSchoolClassChinaRen* schoolClass = fixture.schoolClass;
    switch ((data[0] & 15) % 9) {
    case 0: {
        std::set<std::string> ids;
        for (const auto& link : tavrin::chinaren::ReadClassLinks(Text(parts[0]))) {
            FUZZ_CHECK(IsDigits(link.id));
            FUZZ_CHECK(ids.insert(link.id.Str()).second);
        }
        break;
    }
    case 1: {
        const std::vector<CString> values = tavrin::chinaren::ReadClassPageValues(Text(parts[0]));
        FUZZ_CHECK(values.size() == tavrin::chinaren::kClassPageValues);
        for (const CString& value : values) {
            const CString clean = tavrin::chinaren::CleanClassPageHtml(value);
            FUZZ_CHECK(tavrin::chinaren::CleanClassPageHtml(clean) == clean);
        }
        fixture.site.SetRoutes({{"class/class_index.jsp", parts[0]}});
        schoolClass->UpdateClassInfo(0);
        break;
    }
    case 2:
        for (int status : {200, 302, 404})
            tavrin::chinaren::IsSignedOutAnswer(status, Text(parts[1]), Text(parts[2]), Text(parts[0]));
        break;
    case 3: {
        auto* store = static_cast<CMessageStoreChinaRen*>(schoolClass->GetMessageStore());
        fixture.site.SetRoutes({{"class/class_leaveword2.jsp", parts[1]},
                                {"class/class_leaveword.jsp", parts[0]},
                                {"class/class_index.jsp", parts[2]}});
        store->GetXmlFile()->Clear();
        store->Update(2, 1);
        CheckReload(*store);
        break;
    }
    case 4: {
        auto* store = static_cast<CContactStoreChinaRen*>(schoolClass->GetContactStore());
        fixture.site.SetRoutes({{"class/class_personal.jsp", parts[2]},
                                {"class/class_visit.jsp", parts[1]},
                                {"class/class_index.jsp", parts[0]}});
        store->GetXmlFile()->Clear();
        CStringArray ids;
        store->Update(ids, 0);
        CheckReload(*store);
        break;
    }
    case 5: {
        auto* store = static_cast<CPrivateStoreChinaRen*>(schoolClass->GetPrivateStore());
        std::string page = parts[0];
        std::replace(page.begin(), page.end(), '\0', ' ');
        std::vector<CString> listed, senders;
        for (const auto& row : tavrin::chinaren::ReadNoteRows(Text(page))) {
            if (tavrin::IsNumericId(row.id))
                listed.push_back(row.id);
            senders.push_back(tavrin::chinaren::DecodeLinkValue(row.userName));
        }
        fuzz::HoldMembers(*schoolClass->GetContactStore(), senders);
        std::vector<CString> held = listed;
        held.push_back("99999999999999999999");
        // A note the page lists is never dropped: the store keeps it with
        // what the user did to it, whether the page reads or not.
        fixture.site.SetRoutes({{"online/online_msg.jsp", page}});
        fuzz::HoldNotes<CPrivateItemChinaRen>(*store, held);
        store->Update(0);
        CheckReload(*store);
        fuzz::CheckListedKept(*store, listed);
        // A page cut inside its last note changes nothing.
        const std::string cut =
            fuzz::CutInsideLastBox(page, tavrin::AllMatches(Text(page), tavrin::CheckBoxPattern("msgid").c_str(),
                                                            tavrin::Case::Insensitive));
        if (!cut.empty()) {
            fixture.site.SetRoutes({{"online/online_msg.jsp", cut}});
            fuzz::HoldNotes<CPrivateItemChinaRen>(*store, held);
            const std::vector<std::string> before = fuzz::HeldNotes(*store);
            store->Update(0);
            FUZZ_CHECK(fuzz::HeldNotes(*store) == before);
        }
        break;
    }
    case 6:
        fixture.site.SetRoutes({{"class/class_register.jsp", parts[0]}});
        fixture.account.ReadProfile(0);
        break;
    case 7: {
        auto* store = static_cast<CPrivateStoreChinaRen*>(schoolClass->GetPrivateStore());
        fixture.site.SetRoutes({{"online/online_sendmsg.jsp", parts[0]}});
        store->Send(CString(), "见面吧", CString(), "amy", CString(), 0);
        break;
    }
    case 8: {
        auto* store = static_cast<CMessageStoreChinaRen*>(schoolClass->GetMessageStore());
        fixture.site.SetRoutes({{"class/class_leaveword.jsp", parts[0]},
                                {"class/class_vote.jsp", parts[1]},
                                {"verifyimg", parts[2]}});
        store->GetXmlFile()->Clear();
        const bool rejected = parts[0].find("请输入正确的认证信息") != std::string::npos;
        auto settle = [&] {
            while (store->IsUpdating())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The update may take a page for a signed-out answer.
            fixture.account.SetCookie("JSESSIONID=fuzz");
            fixture.account.SetCookieTime(CTime::GetCurrentTime());
        };
        // A signed-out answer fails a post too: only one direction holds.
        auto checkCompose = [&] {
            if (!store->GetComposeContent().IsEmpty())
                return;
            FUZZ_CHECK(!rejected);
            bool asked = false;
            for (const auto& request : fixture.site.Requests())
                asked = asked || request.target.find("class/class_leaveword.jsp") != std::string::npos;
            FUZZ_CHECK(asked);
        };
        // A code typed over this run's picture: the posts go and their
        // answers are read.
        store->SetPictureKey(store->GetAuthKey(""));
        store->SetAuthCode("abcd", "");
        store->SetComposeContent("见面吧");
        store->Send(CString(), "见面吧", 0);
        settle();
        checkCompose();
        store->SetComposeContent("回复");
        store->Reply(CString(), "回复", "77", 0);
        settle();
        checkCompose();
        CByteArray ballot;
        for (char c : std::string_view("choice=1"))
            ballot.Add(static_cast<BYTE>(c));
        store->Vote(ballot, 0);
        settle();
        CStringArray ids;
        ids.Add("77");
        store->Delete(ids, 0);
        settle();
        break;
    }
    }
    return 0;
}
