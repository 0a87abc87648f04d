// The demo's ChinaRen classes as the provider reads them: the numbers the
// showcase promises (tests/sim/Showcase.h) arrive whole.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "providers/chinaren/ContactStoreChinaRen.h"
#include "providers/chinaren/MessageStoreChinaRen.h"
#include "providers/chinaren/PictureStoreChinaRen.h"
#include "providers/chinaren/PrivateStoreChinaRen.h"
#include "providers/chinaren/site.h"
#include "tests/sim/Fetch.h"
#include "tests/sim/Showcase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrin::test {
namespace {

// Undoes the escapes of a script string: the page's values as its script
// hands them to innerHTML. GBK pairs are copied whole (a trail byte may be
// a backslash).
std::string UnescapeScript(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
            out += text.substr(i++, 2);
        } else if (c == '\\' && i + 1 < text.size()) {
            const char e = text[++i];
            if (e == 'x' && i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The markup a page shows once its script has run: the page with the value
// of every script string written out after it.
std::string ShownMarkup(const std::string& page)
{
    std::string shown = page;
    const std::regex value("var [a-z_]+ = \"(.*)\";\r?\n");
    for (std::sregex_iterator m(page.begin(), page.end(), value), end; m != end; ++m)
        shown += UnescapeScript((*m)[1].str()) + "\n";
    return shown;
}

// Every picture, sound, style sheet and script a page loads, as written:
// src and background of any element, href of a link element, url() of the
// style sheets it links.
std::vector<std::string> PageResources(const std::string& markup)
{
    std::vector<std::string> out;
    const std::regex tag("<([a-zA-Z]+)\\b([^>]*)>");
    const std::regex attribute("\\b(src|background|href)\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))",
                               std::regex::icase);
    for (std::sregex_iterator t(markup.begin(), markup.end(), tag), end; t != end; ++t) {
        std::string name = (*t)[1].str();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string attributes = (*t)[2].str();
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a) {
            std::string key = (*a)[1].str();
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            if (key == "href" && name != "link")
                continue;
            out.push_back((*a)[3].matched ? (*a)[3].str() : (*a)[4].matched ? (*a)[4].str() : (*a)[5].str());
        }
    }
    return out;
}

// Where a page's resource is found: a file beside the page, or nothing for
// an address the page would have to fetch from elsewhere (the browser view
// reaches no site: only what the program stored locally shows).
std::filesystem::path LocalResource(const std::filesystem::path& pageFolder, const std::string& reference)
{
    const size_t colon = reference.find(':');
    if (colon != std::string::npos && reference.find('/') > colon)
        return {};
    return (pageFolder / reference.substr(0, reference.find_first_of("?#"))).lexically_normal();
}

class ChinaRenShowcase : public ChinaRenTest {
protected:
    ChinaRenShowcase()
    {
        sim::chinaren::SeedShowcase(site, sim);
        account.SetUserNameAndPassword("crdemo", "demo");
    }
};

TEST_F(ChinaRenShowcase, EveryClassReadsWhole)
{
    SignIn();
    for (const char* id : {"8801", "8802"}) {
        SCOPED_TRACE(id);
        CSchoolClassChinaRen* schoolClass = AddClass(id);

        auto* messages = static_cast<CMessageStoreChinaRen*>(schoolClass->GetMessageStore());
        window.RunOnWorker([&] { messages->Update(3000, 1); });
        // The class vote heads the list as a pinned item of its own.
        EXPECT_EQ(messages->GetItemCount(), sim::kShowcaseMessages + 1);
        auto* vote = static_cast<CMessageItem*>(messages->GetItem(0));
        ASSERT_NE(vote, nullptr);
        EXPECT_EQ(vote->m_id, CString("-1"));
        EXPECT_TRUE(vote->m_pinned);

        CStringArray none;
        CClassStore* contacts = schoolClass->GetContactStore();
        window.RunOnWorker([&] { static_cast<CContactStoreChinaRen*>(contacts)->Update(none, 1); });
        EXPECT_EQ(contacts->GetItemCount(), sim::kShowcaseMembers);

        auto* notes = static_cast<CPrivateStoreChinaRen*>(schoolClass->GetPrivateStore());
        window.RunOnWorker([&] { notes->Update(0); });
        EXPECT_EQ(notes->GetItemCount(), sim::kShowcaseNotes);

        auto* photos = static_cast<CPictureStoreChinaRen*>(schoolClass->GetPictureStore());
        photos->StartUpdate(none, 0);
        Await([&] { return photos->IsUpdating(); });
        EXPECT_EQ(photos->GetItemCount(), sim::kShowcasePhotos);
    }
}

// The class page as the program shows it finds every picture, sound and
// style file it names: the birthday list's cake and song among them, which
// the program keeps in its styles for the site's own image host.
TEST_F(ChinaRenShowcase, TheClassPageFindsEveryPictureItNames)
{
    SignIn();
    for (const char* id : {"8801", "8802"}) {
        SCOPED_TRACE(id);
        CSchoolClassChinaRen* schoolClass = AddClass(id);
        window.RunOnWorker([&] { schoolClass->UpdateClassInfo(0); });
        const std::filesystem::path folder = dir.Path() / ClassFolder(id);
        const std::string page = TempDir::Read(folder / "misc.htm");
        ASSERT_NE(page.find("var founder = \""), std::string::npos) << page;

        std::vector<std::string> resources = PageResources(ShownMarkup(page));
        std::vector<std::string> names;
        for (const std::string& reference : resources) {
            const std::filesystem::path file = LocalResource(folder, reference);
            EXPECT_TRUE(!file.empty() && std::filesystem::is_regular_file(file) &&
                        std::filesystem::file_size(file) > 0)
                << reference << " is not a file of the program";
            names.push_back(std::filesystem::path(reference).filename().string());
            if (file.extension() == ".css") {
                const std::string sheet = TempDir::Read(file);
                const std::regex url("url\\(\\s*['\"]?([^'\")]*)");
                for (std::sregex_iterator u(sheet.begin(), sheet.end(), url), end; u != end; ++u) {
                    const std::filesystem::path inner = LocalResource(file.parent_path(), (*u)[1].str());
                    EXPECT_TRUE(!inner.empty() && std::filesystem::is_regular_file(inner))
                        << (*u)[1].str() << " of " << reference;
                }
            }
        }
        // The birthday list's picture and song are among what was checked.
        EXPECT_NE(std::find(names.begin(), names.end(), "cake.gif"), names.end()) << ShownMarkup(page);
        EXPECT_NE(std::find(names.begin(), names.end(), "birthday.mid"), names.end()) << ShownMarkup(page);
    }
}

// A photo uploaded to the album comes with the next index read, new, and
// its picture downloads at once.
TEST_F(ChinaRenShowcase, AnUploadedPhotoComesWithTheNextIndexReadAndItsPicture)
{
    SignIn();
    CSchoolClassChinaRen* schoolClass = AddClass("8801");
    auto* photos = static_cast<CPictureStoreChinaRen*>(schoolClass->GetPictureStore());
    auto read = [&](const CStringArray& ids, int mode) {
        photos->StartUpdate(ids, mode);
        Await([&] { return photos->IsUpdating(); });
    };
    read(CStringArray(), 0);
    ASSERT_EQ(photos->GetItemCount(), sim::kShowcasePhotos);

    const std::string boundary = "----upload";
    const std::string picture = sim::ShowcasePicture(1, 160, 120);
    const std::string form = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"PICINTRO\"\r\n\r\n新照片\r\n--" +
                             boundary + "\r\nContent-Disposition: form-data; name=\"PICFILE\"; filename=\"a.jpg\"\r\n"
                             "Content-Type: image/jpeg\r\n\r\n" + picture + "\r\n--" + boundary + "--\r\n";
    const sim::Fetched uploaded = sim::Fetch(
        sim.Port(), "POST", std::string("http://") + tavrin::chinaren::kAlbumHost + "/album/classalbum_upload.jsp?classuuid=8801",
        form,
        {std::string("Cookie: ") + sim::chinaren::kSessionCookie + "=" +
             sim.OpenSession(sim::chinaren::SessionName("crdemo")),
         "Content-Type: multipart/form-data; boundary=" + boundary});
    ASSERT_NE(uploaded.body.find("上传成功"), std::string::npos);

    const size_t lines = ClassLog(schoolClass).size();
    read(CStringArray(), 0);
    const std::vector<std::string> log = ClassLog(schoolClass);
    EXPECT_NE(std::find(log.begin() + static_cast<std::ptrdiff_t>(lines), log.end(), "[照片]共有1张新照片."), log.end());
    ASSERT_EQ(photos->GetItemCount(), sim::kShowcasePhotos + 1);
    const std::string id = site.Edit([](sim::chinaren::Data& d) { return d.FindClass("8801")->album[0].id; });
    CStringArray ids;
    for (int i = 0; i < photos->GetItemCount(); ++i) {
        if (photos->GetItem(i)->m_id == id.c_str())
            ids.Add(photos->GetItem(i)->m_custoId);
    }
    ASSERT_EQ(ids.GetSize(), 1);
    read(ids, 2);
    const std::string file = ClassFolder("8801") + "/pictures/" + id + ".jpg";
    EXPECT_EQ(TempDir::Read(dir.Path() / file), picture) << file;
}

} // namespace
} // namespace tavrin::test
