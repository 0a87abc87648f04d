// Posting to the simulated album: photo comments with their verification
// code, queued uploads and deleting with the album's confirmation.
#include "tests/providers/chinaren/AlbumFixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/TextUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/Path.h"
#include "platform/win/MessageBox.h"
#include "providers/chinaren/site.h"
#include "tests/sim/StrayBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <filesystem>
#include <fstream>

namespace tavrin::test {
namespace {

const char kCommentPath[] = "/album/classalbum_singlephoto.jsp";
const char kUploadPath[] = "/album/classalbum_upload.jsp";
const char kDeletePath[] = "/album/classalbum_delselectpics.jsp";
// As the browser layer writes it: six dashes.
const std::string kBoundary = "------tavrinForm7d5";

bool Has(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

size_t CountOf(const std::vector<std::string>& log, const std::string& line)
{
    return static_cast<size_t>(std::count(log.begin(), log.end(), line));
}

class ChinaRenAlbumPosting : public ChinaRenAlbumTest {
protected:
    ChinaRenAlbumPosting()
    {
        win::ClearMessageBoxAnswers();
        win::TakeMessageBoxLog();
        SetAlbum({Photo("3"), Photo("5"), Photo("12"), Photo("123")});
        Update(1);
        sim.ClearLog();
        Mark();
    }
    ~ChinaRenAlbumPosting() override { win::ClearMessageBoxAnswers(); }

    sim::chinaren::User User()
    {
        return site.Edit([](sim::chinaren::Data& d) { return d.users[0]; });
    }
    // The query of the photo picture for the store's current key.
    std::string Query() { return sim::chinaren::PhotoPictureQuery(User(), "301", store->GetAuthKey("").Str()); }

    void Comment(const std::string& text, const std::string& photoId = "5")
    {
        store->SetComposeContent(text.c_str());
        store->StartComment("", text.c_str(), photoId.c_str(), 0);
        Await([&] { return store->IsCommenting() || store->IsUpdating(); });
    }
    std::vector<std::string> Comments()
    {
        std::vector<std::string> out;
        for (const auto& request : sim.Requests(kCommentPath))
            out.push_back(request.body);
        return out;
    }
    std::string Body(const std::string& msg)
    {
        return "classuuid=301&picid=5&add=1&met=add&show=0&msg=" + msg + "&ark=" + store->GetAuthCode("").Str() +
               "&tm=" + store->GetAuthKey("").Str();
    }

    // An upload form as the browser posts it, with the file's bytes after
    // the file part's header lines.
    std::string Entry(const std::string& description, const std::string& path, const std::string& bytes,
                      bool withDescription = true)
    {
        std::string body = kBoundary + "\r\nContent-Disposition: form-data; name=\"classid\"\r\n\r\n301\r\n";
        if (withDescription)
            body += kBoundary + "\r\nContent-Disposition: form-data; name=\"PICINTRO\"\r\n\r\n" + description + "\r\n";
        body += kBoundary + "\r\nContent-Disposition: form-data; name=\"PICFILE\"; filename=\"" + path +
                "\"\r\nContent-Type: image/jpeg\r\n\r\n" + bytes + "\r\n" + kBoundary + "--\r\n";
        return body;
    }
    // A local file by its GBK name, as the form names it.
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir.Path() / "upload").string() + "/" + name;
        std::filesystem::create_directories(dir.Path() / "upload");
        std::ofstream(NativePath(path), std::ios::binary) << bytes;
        return path;
    }
    // Waits until the upload's last line is logged and, when photos went up,
    // until the update it starts has ended: the upload lets go of its flag
    // before that line and the update's start, so both flags may read clear
    // in between. The update's line is tested before its flag.
    void AwaitUploads(size_t runs, bool updates)
    {
        Await([&] {
            return CountOf(NewLog(), "[照片]全部照片上传完毕.") < runs ||
                   (updates && !Has(NewLog(), "[照片]更新完成.")) || store->IsUploading() || store->IsUpdating();
        });
    }
    void StartUpload(const std::string& entry)
    {
        CByteArray form;
        form.SetSize(static_cast<INT_PTR>(entry.size()));
        std::copy(entry.begin(), entry.end(), form.GetData());
        store->StartUpload(form, 0);
    }

    void Delete(const std::vector<std::string>& ids)
    {
        CStringArray custoIds;
        for (const std::string& id : ids)
            custoIds.Add(Stored(id).m_custoId);
        store->DeleteItems(custoIds, FALSE, 0);
        Await([&] { return store->IsDeleting(); });
    }
    std::vector<std::string> AlbumIds()
    {
        return site.Edit([](sim::chinaren::Data& d) {
            std::vector<std::string> out;
            for (const auto& p : d.FindClass("301")->album)
                out.push_back(p.id);
            return out;
        });
    }
};

TEST_F(ChinaRenAlbumPosting, CommentBodiesAndLimits)
{
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "字";
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        std::string msg; // empty: nothing posted
        const char* refusal;
    } cases[] = {
        {"two words", "nice pic", {}, {}, "nice+pic", nullptr},
        {"100 characters", hundred, {}, {}, UrlEncode(hundred.c_str()).Str(), nullptr},
        {"101 characters", hundred + "x", {}, {"错误:您的评论最多100个字！"}, "", "[照片]评论内容太长, 放弃发送."},
        {"empty, cancelled", "", {IDCANCEL}, {"信息:您的评论为空，就这样发送？"}, "", "[照片]评论内容为空, 放弃发送."},
    };
    site.Edit([](sim::chinaren::Data& d) { d.codes["unused"] = "0000"; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int answer : c.answers)
            win::QueueMessageBoxAnswer(answer);
        sim.ClearLog();
        Mark();
        store->SetAuthCode("1234", "");
        const std::string expected = Body(c.msg);
        Comment(c.text);
        std::vector<std::string> boxes;
        for (const win::MessageBoxRecord& r : win::TakeMessageBoxLog())
            boxes.push_back(r.caption + ":" + r.text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(NewLog().front(), "[照片]开始发送评论...");
        EXPECT_EQ(Posted().back(), 11);
        if (c.refusal) {
            EXPECT_TRUE(Comments().empty());
            EXPECT_TRUE(Has(NewLog(), c.refusal));
            continue;
        }
        ASSERT_EQ(Comments().size(), 1u);
        EXPECT_EQ(Comments()[0], expected);
    }
}

TEST_F(ChinaRenAlbumPosting, ARejectedCodeRenewsThePictureAndTheResubmissionGoes)
{
    const std::string picture = (dir.Path() / ClassFolder("301") / "auth_picture.gif").string();
    clock::UseManual(kNow + 7);
    store->SetAuthCode("ZZZZ", "");
    store->SetCurrentCustoId(Stored("5").m_custoId);
    Comment("好");
    ASSERT_EQ(Comments().size(), 1u);
    const auto log = NewLog();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"[照片]认证信息错误.", "[照片]发送评论失败."}));
    EXPECT_EQ(Posted(), (std::vector<int>{15, 11}));
    EXPECT_TRUE(store->GetAuthCode("").IsEmpty());
    EXPECT_EQ(store->GetAuthKey(""), CString("1117584007500"));
    const std::string code = site.CodeFor(Query());
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(TempDir::Read(picture), sim::chinaren::DrawCode(code));
    EXPECT_EQ(store->GetComposeContent(), CString("好"));

    // The resubmission with the code read from the new picture; its
    // success updates that photo's details.
    sim.ClearLog();
    Mark();
    store->SetAuthCode(code.c_str(), "");
    store->StartComment(store->GetComposeSubject(), store->GetComposeContent(), "5", 0);
    Await([&] { return store->IsCommenting() || store->IsUpdating(); });
    EXPECT_TRUE(Has(NewLog(), "[照片]发送评论成功."));
    EXPECT_TRUE(Has(NewLog(), "[照片]开始读取1/1..."));
    EXPECT_TRUE(store->GetComposeContent().IsEmpty());
    EXPECT_EQ(Stored("5").m_commentNum, CString("1"));
    EXPECT_EQ(sim.Count("/album/pic/301/0/301/5.jpg"), 1u);
    EXPECT_EQ(sim.Count("/album/pic/301/0/301/3.jpg"), 0u);
}

// Every start gives the store a new key, and no class-list reading may ever
// have fetched its picture: the album's reading fetches the picture of a key
// it has none for, once, so the first comment can be asked for its code. A
// code typed for an older picture is dropped with it.
TEST_F(ChinaRenAlbumPosting, TheAlbumReadingFetchesThePictureOfANewKey)
{
    const std::string picture = (dir.Path() / ClassFolder("301") / "auth_picture.gif").string();
    // The fixture's reading, on the key the store was made with.
    EXPECT_EQ(TempDir::Read(picture), sim::chinaren::DrawCode(site.CodeFor(Query())));
    Update(0);
    EXPECT_EQ(sim.Count("/verifyimg"), 0u) << "a key with its picture";

    clock::UseManual(kNow + 9);
    store->SetAuthKey(store->GetAuthTime(), "");
    store->SetAuthCode("1234", "");
    Update(0);
    EXPECT_EQ(sim.Count("/verifyimg"), 1u);
    EXPECT_EQ(store->GetAuthKey(""), CString("1117584009500"));
    EXPECT_EQ(TempDir::Read(picture), sim::chinaren::DrawCode(site.CodeFor(Query())));
    EXPECT_TRUE(store->GetAuthCode("").IsEmpty());

    // A picture the site does not give leaves the key without one: the next
    // reading asks again.
    clock::UseManual(kNow + 11);
    store->SetAuthKey(store->GetAuthTime(), "");
    sim.SetFault(tavrin::chinaren::kVerifyHost, "/verifyimg", sim::Fault::WithStatus(404));
    sim.ClearLog();
    Update(0);
    EXPECT_EQ(sim.Count("/verifyimg"), 1u);
    sim.ClearFaults();
    sim.ClearLog();
    Update(0);
    EXPECT_EQ(sim.Count("/verifyimg"), 1u);
    EXPECT_EQ(TempDir::Read(picture), sim::chinaren::DrawCode(site.CodeFor(Query())));
}

// Without photo updates no reading fetches the picture of a new start's
// key: the comment does, drops the code kept from the last run instead of
// sending it, and asks for the new picture's code (31), the photo kept; the
// code typed then goes.
TEST_F(ChinaRenAlbumPosting, ACodeKeptFromAnOlderPictureIsAskedForNotSent)
{
    const std::string picture = (dir.Path() / ClassFolder("301") / "auth_picture.gif").string();
    const std::string oldCode = site.CodeFor(Query());
    ASSERT_FALSE(oldCode.empty());
    clock::UseManual(kNow + 9);
    store->SetAuthKey(store->GetAuthTime(), "");
    store->SetAuthCode(oldCode.c_str(), "");
    store->SetCurrentCustoId(Stored("5").m_custoId);
    Comment("好");
    EXPECT_TRUE(Comments().empty()) << "nothing sent, nothing refused";
    EXPECT_EQ(Posted(), (std::vector<int>{31, 11}));
    EXPECT_EQ(sim.Count("/verifyimg"), 1u);
    EXPECT_EQ(NewLog().back(), "[照片]请输入新的验证码.");
    EXPECT_TRUE(store->GetAuthCode("").IsEmpty());
    EXPECT_EQ(store->GetCurrentCustoId(), Stored("5").m_custoId);
    EXPECT_EQ(store->GetComposeContent(), CString("好"));
    const std::string code = site.CodeFor(Query());
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(TempDir::Read(picture), sim::chinaren::DrawCode(code));

    sim.ClearLog();
    Mark();
    store->SetAuthCode(code.c_str(), "");
    Comment("好");
    ASSERT_EQ(Comments().size(), 1u);
    EXPECT_NE(Comments()[0].find("&ark=" + code + "&tm=1117584009500"), std::string::npos);
    EXPECT_TRUE(Has(NewLog(), "[照片]发送评论成功."));
    EXPECT_EQ(sim.Count("/verifyimg"), 0u);
}

TEST_F(ChinaRenAlbumPosting, AnErrorAnswerKeepsTheText)
{
    sim.SetFault(tavrin::chinaren::kAlbumHost, kCommentPath, sim::Fault::WithStatus(500));
    store->SetAuthCode("1234", "");
    Comment("好");
    const auto log = NewLog();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"[照片]发送评论失败.", "[照片]为避免重复, 请先更新再重试."}));
    EXPECT_EQ(store->GetComposeContent(), CString("好"));
    EXPECT_EQ(Posted(), std::vector<int>{11});
    EXPECT_EQ(sim.Count("/album/classpic_index.jsp"), 0u);
}

// An empty answer holds no refusal, and shows no comment either: the text
// stays and no details are read as after a success.
TEST_F(ChinaRenAlbumPosting, AnEmptyAnswerKeepsTheText)
{
    sim.SetFault(tavrin::chinaren::kAlbumHost, kCommentPath, sim::Fault::Empty());
    store->SetAuthCode("1234", "");
    Comment("好");
    const auto log = NewLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "[照片]发送评论成功."), 0);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"[照片]发送评论失败.", "[照片]为避免重复, 请先更新再重试."}));
    EXPECT_EQ(store->GetComposeContent(), CString("好"));
    EXPECT_EQ(Posted(), std::vector<int>{11});
    EXPECT_EQ(sim.Count("/album/classpic_index.jsp"), 0u);
}

TEST_F(ChinaRenAlbumPosting, QueuedUploadsGoInOrderEachAfterASignIn)
{
    const std::string jpeg = JpegBytes(32, 24);
    ASSERT_EQ(jpeg[4], '\0');
    const std::string gif = GifBytes(10, 10);
    const std::string a = WriteFile("甲.jpg", jpeg), b = WriteFile("b.gif", gif), c = WriteFile("c.jpg", jpeg + "x");
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault(tavrin::chinaren::kAlbumHost, kUploadPath, sim::Fault::StallAt(gate).Times(1));
    StartUpload(Entry("第一张", a, jpeg));
    Await([&] { return gate->Arrivals() < 1; });
    // Started while the first one is under way: only queued.
    StartUpload(Entry("第二张", b, ""));
    StartUpload(Entry("第三张", c, "partial"));
    gate->Open();
    AwaitUploads(1, true);

    const auto log = NewLog();
    EXPECT_EQ(CountOf(log, "[照片]开始上传..."), 1u);
    EXPECT_EQ(CountOf(log, "[照片]上传成功."), 3u);
    EXPECT_EQ(CountOf(log, "[照片]全部照片上传完毕."), 1u);
    EXPECT_TRUE(Has(log, "[照片]开始上传 第一张 ..."));
    // One sign-in before every photo.
    std::vector<std::string> order;
    for (const auto& request : sim.Log())
        if (request.path == "/login.jsp" || request.path == kUploadPath)
            order.push_back(request.path == kUploadPath ? "upload" : "login");
    EXPECT_EQ(order, (std::vector<std::string>{"login", "upload", "login", "upload", "login", "upload"}));

    const auto uploads = sim.Requests(kUploadPath);
    ASSERT_EQ(uploads.size(), 3u);
    const std::string files[] = {jpeg, gif, jpeg + "x"};
    const std::string paths[] = {a, b, c};
    const std::string titles[] = {"第一张", "第二张", "第三张"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uploads[i].query, "classuuid=301");
        const std::string& body = uploads[i].body;
        // The file's bytes once, then the closing line.
        const std::string closing = "\r\n" + kBoundary + "--\r\n";
        EXPECT_EQ(body.substr(body.size() - closing.size()), closing);
        EXPECT_EQ(body.size(), Entry(titles[i], paths[i], "").size() - closing.size() + files[i].size() +
                                   closing.size());
        const sim::Part* file = uploads[i].FindPart("PICFILE");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->data, files[i]);
        ASSERT_NE(uploads[i].FindPart("PICINTRO"), nullptr);
        EXPECT_EQ(uploads[i].FindPart("PICINTRO")->data, titles[i]);
    }
    // The newest index brings the three photos.
    EXPECT_EQ(Stored("1000").m_tile, CString("第一张"));
    EXPECT_EQ(Stored("1002").m_tile, CString("第三张"));
}

TEST_F(ChinaRenAlbumPosting, UploadFailures)
{
    const std::string jpeg = JpegBytes(8, 8);
    const std::string path = WriteFile("a.jpg", jpeg);
    struct Case {
        const char* name;
        std::string entry;
        std::optional<sim::Fault> fault;
        const char* line;
        size_t sent;
    } cases[] = {
        {"missing file", Entry("缺", path + ".gone", ""), std::nullopt, "[照片]文件错误, 上传失败.", 0},
        {"no description", Entry("", path, jpeg, false), std::nullopt, "[照片]未知错误, 上传失败.", 0},
        {"error status", Entry("错", path, jpeg), sim::Fault::WithStatus(500), "[照片]网络错误, 上传失败.", 1},
        // The album may have the photo all the same.
        {"empty answer", Entry("空", path, jpeg), sim::Fault::Empty(), "[照片]上传完成, 无法确认结果.", 1},
        {"the sign-in page of a lost session", Entry("登", path, jpeg), sim::Fault::ExpiredSession(),
         "[照片]网络错误, 上传失败.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearLog();
        sim.ClearFaults();
        if (c.fault)
            sim.SetFault(tavrin::chinaren::kAlbumHost, kUploadPath, *c.fault);
        Mark();
        StartUpload(c.entry);
        AwaitUploads(1, false);
        const auto log = NewLog();
        EXPECT_FALSE(Has(log, "[照片]上传成功."));
        EXPECT_TRUE(Has(log, c.line));
        EXPECT_EQ(log.back(), "[照片]全部照片上传完毕.");
        EXPECT_EQ(sim.Count(kUploadPath), c.sent);
        // Nothing was uploaded: no index update follows.
        EXPECT_EQ(sim.Count("/album/classpic_index.jsp"), 0u);
    }
}

TEST_F(ChinaRenAlbumPosting, DeleteSendsTheIdsAndConfirms)
{
    Delete({"12", "3"});
    const auto posts = site.Edit([](sim::chinaren::Data& d) { return d.FindClass("301")->deletePosts; });
    EXPECT_EQ(posts, std::vector<std::string>{"classuuid=301&delpicidlist=12%2C3%2C&del=1"});
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"[照片]开始删除...", "[照片]开始执行删除...", "[照片]删除完成."}));
    EXPECT_EQ(Posted(), std::vector<int>{8});
    EXPECT_EQ(AlbumIds(), (std::vector<std::string>{"5", "123"}));
    // 12 occurs inside 123, which stays: no failure is reported for it.
    EXPECT_EQ(store->GetItemCount(), 2);
    EXPECT_TRUE(Stored("12").m_id.IsEmpty());

    // The album keeps the photo: reported, and kept here too.
    site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = true; });
    Mark();
    Delete({"5"});
    EXPECT_TRUE(Has(NewLog(), "[照片]删除失败, 编号5."));
    EXPECT_EQ(store->GetItemCount(), 2);
}

// A photo leaves here only when the album's data script, read after the
// delete, no longer holds it; one the album answered for and still holds was
// refused and is noted so. The timer's next update (newest photos) agrees.
TEST_F(ChinaRenAlbumPosting, ADeleteIsDoneOnlyWhenTheDataScriptNoLongerHoldsThePhoto)
{
    const char* kKept = "[照片]删除失败, 编号5.";
    const char* kUnknown = "[照片]无法确认是否成功删除.";
    const auto replaced = [](std::string from, std::string to) {
        return sim::Fault::Rewritten([from, to](const sim::Request&, sim::Response& response) {
            const size_t at = response.body.find(from);
            if (at != std::string::npos)
                response.body.replace(at, from.size(), to);
        });
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line; // nullptr: none between the delete's lines
        std::vector<std::string> album;
        bool kept;
        bool refused;
        const char* intro3 = "";
    } cases[] = {
        {"the script without the photo", [] {}, nullptr, {"3", "12", "123"}, false, false},
        {"the album keeps the photo",
         [&] { site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = true; }); }, kKept,
         {"3", "5", "12", "123"}, true, true},
        {"the delete answered empty",
         [&] { sim.SetFault(tavrin::chinaren::kAlbumHost, kDeletePath, sim::Fault::Empty()); }, kKept,
         {"3", "5", "12", "123"}, true, false},
        {"an error status",
         [&] { sim.SetFault(tavrin::chinaren::kAlbumHost, kDeletePath, sim::Fault::WithStatus(500)); }, kKept,
         {"3", "5", "12", "123"}, true, false},
        {"the sign-in page of a lost session",
         [&] { sim.SetFault(tavrin::chinaren::kAlbumHost, kDeletePath, sim::Fault::ExpiredSession()); }, kKept,
         {"3", "5", "12", "123"}, true, false},
        // Gone from the album, but nothing read says so.
        {"the data script answered empty",
         [&] { sim.SetFault(tavrin::chinaren::kAlbumDataHost, "/album/pl.js", sim::Fault::Empty()); }, kUnknown,
         {"3", "12", "123"}, true, false},
        {"the index is the sign-in page",
         [&] { sim.SetFault(tavrin::chinaren::kAlbumHost, "/album/classpic_index.jsp", sim::Fault::ExpiredSession()); },
         kUnknown, {"3", "12", "123"}, true, false},
        // A script cut short inside a record says nothing of the records after it.
        {"the data script cut short inside the record before the photo's",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = true; });
             sim.SetFault(tavrin::chinaren::kAlbumDataHost, "/album/pl.js",
                          sim::Fault::Rewritten([](const sim::Request&, sim::Response& response) {
                              response.body.erase(response.body.find("FNAM"));
                          }));
         },
         kUnknown, {"3", "5", "12", "123"}, true, false},
        // The record's own closing quote ends it; a cut at a member's ";" does not.
        {"the data script cut short at a semicolon in the words of the record before the photo's",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = true; });
             sim.SetFault(tavrin::chinaren::kAlbumDataHost, "/album/pl.js", sim::Fault::CutShortAfter("合影;"));
         },
         kUnknown, {"3", "5", "12", "123"}, true, false, "合影; 2006"},
        {"the data script cut short after a quote and a semicolon in the words of the record before the photo's",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = true; });
             sim.SetFault(tavrin::chinaren::kAlbumDataHost, "/album/pl.js", sim::Fault::CutShortAfter("合影\\\";"));
         },
         kUnknown, {"3", "5", "12", "123"}, true, false, "合影\"; 2006"},
        // A record naming the photo otherwise is still the photo's.
        {"the script writing the kept photo's number with a leading zero",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = true; });
             sim.SetFault(tavrin::chinaren::kAlbumDataHost, "/album/pl.js", replaced("pl[\"5\"]", "pl[\"05\"]"));
         },
         "[照片]删除失败, 编号5.", {"3", "5", "12", "123"}, true, true},
        {"the script beginning the kept photo's record in capitals",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = true; });
             sim.SetFault(tavrin::chinaren::kAlbumDataHost, "/album/pl.js", replaced("pl[\"5\"]", "PL[\"5\"]"));
         },
         "[照片]删除失败, 编号5.", {"3", "5", "12", "123"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto three = Photo("3");
        three.intro = c.intro3;
        SetAlbum({three, Photo("5"), Photo("12"), Photo("123")});
        site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = false; });
        Update(1);
        ASSERT_FALSE(Stored("5").m_id.IsEmpty());
        store->TakeRefusedDeletes();
        c.arrange();
        Mark();
        Delete({"5"});
        sim.ClearFaults();
        std::vector<std::string> expected = {"[照片]开始删除...", "[照片]开始执行删除..."};
        if (c.line)
            expected.push_back(c.line);
        expected.push_back("[照片]删除完成.");
        EXPECT_EQ(NewLog(), expected);
        EXPECT_EQ(AlbumIds(), c.album);
        EXPECT_EQ(!Stored("5").m_id.IsEmpty(), c.kept);
        EXPECT_EQ(store->TakeRefusedDeletes(), c.refused ? std::vector<CString>{"5"} : std::vector<CString>{});
        // The timer's next update: a photo the album keeps is listed.
        Update(0);
        if (std::find(c.album.begin(), c.album.end(), "5") != c.album.end()) {
            EXPECT_FALSE(Stored("5").m_id.IsEmpty());
        }
    }
}

// A photo the album gave no number cannot be asked about: it stays, and the
// log says so; nothing goes to the album.
TEST_F(ChinaRenAlbumPosting, APhotoWithoutANumberStays)
{
    const CString custoId = Stored("5").m_custoId;
    {
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        ASSERT_TRUE(cursor.FindChildElem("picture") && cursor.FindChildElemWithAttrib("item", "id", "5"));
        cursor.SetAttrib("id", "");
    }
    CStringArray custoIds;
    custoIds.Add(custoId);
    store->DeleteItems(custoIds, FALSE, 0);
    Await([&] { return store->IsDeleting(); });
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"[照片]开始删除...", "[照片]照片没有编号, 无法从网站上删除.",
                                                  "[照片]删除完成."}));
    EXPECT_EQ(sim.Count(kDeletePath), 0u);
    const std::vector<std::string> listed = Listed();
    EXPECT_NE(std::find(listed.begin(), listed.end(), custoId.Str()), listed.end());
}

// The index page names the album's data scripts. One on a host that is not
// the provider's never gets the session cookie: not for the update, not for
// the check after a delete.
TEST_F(ChinaRenAlbumPosting, ScriptsOnAnotherHostGetNoCookie)
{
    const std::string foreign = "http://scripts.example.net";
    const std::string sep = "`@^";
    sim.AddFile(foreign + "/pl.js",
                "var pl = new Array();\r\npl[\"7\"]=\"HOST1" + sep + "USID7u" + sep + "REAL张三" + sep + "FNAM照片7" + sep +
                    "FEXTjpg" + sep + "FLSZ2048" + sep + "IMSZ640*480" + sep + "CRTM1117584000000" + sep + "INTR" + sep +
                    "PURL" + sep + "CLIK0" + sep + "CMNM1" + sep + "CMDB0" + sep + "STAT0" + sep + "COL0" + sep + "COL0\";\n",
                "application/x-javascript");
    sim.AddFile(foreign + "/cl.js",
                "var cl = new Array();\r\ncl[\"7" + sep + "1\"]=\"USID1" + sep + "REAL李四" + sep + "CRTM1117584000000" +
                    sep + "MESG好\";\n",
                "application/x-javascript");
    sim.Route(tavrin::chinaren::kAlbumHost, "/album/classpic_index.jsp",
              [foreign](const sim::Request&, sim::Response& response) {
                  response.Html(sim::chinaren::Page(
                      "ChinaRen校友录 班级相册",
                      "<script language=Javascript src=http://" + std::string(tavrin::chinaren::kImageHost) +
                          "/product/tavrin3/tavrin_tip.js></script>\r\n<script language=Javascript src=\"" + foreign +
                          "/pl.js\"></script>\r\n<script language=Javascript src=\"" + foreign +
                          "/cl.js\"></script>\r\n<script language=Javascript src=\"http://" +
                          std::string(tavrin::chinaren::kAlbumDataHost) +
                          "/classpic_301.js\"></script>\r\n<script>location.reload();</script>\r\n"));
              });
    Update(1);
    EXPECT_EQ(Stored("7").m_commentNum, CString("1")) << "both scripts read";
    Delete({"7"});
    EXPECT_EQ(sim.Count("/pl.js"), 2u) << "the update's and the delete's check";
    EXPECT_EQ(sim.Count("/cl.js"), 1u);
    for (const char* path : {"/pl.js", "/cl.js"})
        for (const sim::Request& request : sim.Requests(path)) {
            EXPECT_TRUE(request.cookies.empty()) << path;
            EXPECT_TRUE(request.Header("Cookie").empty()) << path;
        }
    // The album's own pages carry it.
    const auto index = sim.Requests("/album/classpic_index.jsp");
    ASSERT_FALSE(index.empty());
    EXPECT_FALSE(index.back().Cookie(sim::chinaren::kSessionCookie).empty());
}

TEST_F(ChinaRenAlbumPosting, DeleteFailures)
{
    // The data script cannot be read: no confirmation.
    sim.SetFault(tavrin::chinaren::kAlbumDataHost, "/album/pl.js", sim::Fault::WithStatus(404));
    Delete({"3"});
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"[照片]开始删除...", "[照片]开始执行删除...",
                                                  "[照片]无法确认是否成功删除.", "[照片]删除完成."}));

    // An index page that names no data script: no confirmation either.
    sim.ClearFaults();
    sim.SetFault(tavrin::chinaren::kAlbumHost, "/album/classpic_index.jsp", sim::Fault::Empty());
    sim.ClearLog();
    Mark();
    Delete({"12"});
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"[照片]开始删除...", "[照片]开始执行删除...",
                                                  "[照片]无法确认是否成功删除.", "[照片]删除完成."}));
    EXPECT_EQ(sim.Count("/album/pl.js"), 0u);

    // A failed sign-in posts nothing; the photo stays.
    sim.ClearFaults();
    sim.SetFault(tavrin::chinaren::kPassportHost, "/login.jsp", sim::Fault::WithStatus(500));
    account.SetCookie("");
    sim.ClearLog();
    Mark();
    Delete({"5"});
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"[照片]开始删除...", "[照片]登录失败, 无法删除.", "[照片]删除完成."}));
    EXPECT_EQ(sim.Count(kDeletePath), 0u);
    EXPECT_FALSE(Stored("5").m_id.IsEmpty());
    EXPECT_EQ(Posted(), std::vector<int>{8});
}

// The album's answers are judged by the site's own texts, found by their
// bytes: with a broken double-byte character before the refusal a comment
// is still refused, its text kept and no details read as after a success,
// and a photo the album kept is still reported.
TEST_F(ChinaRenAlbumPosting, EveryAnswerIsJudgedByTheBytesOfTheSitesText)
{
    struct Case {
        const char* name;
        const char* host;
        const char* path;
        std::string text;
        std::function<void()> arrange;
        std::function<void()> act;
        std::function<void(const std::vector<std::string>&)> verify;
    } cases[] = {
        {"a comment refused for its code", tavrin::chinaren::kAlbumHost, kCommentPath,
         "<script>alert('请输入正确的认证信息');history.go(-1)</script>",
         [&] {
             store->SetAuthCode("ZZZZ", "");
             store->SetCurrentCustoId(Stored("5").m_custoId);
         },
         [&] { Comment("被拒的评论"); },
         [&](const std::vector<std::string>& log) {
             EXPECT_TRUE(Has(log, "[照片]认证信息错误."));
             EXPECT_TRUE(Has(log, "[照片]发送评论失败."));
             EXPECT_FALSE(Has(log, "[照片]发送评论成功."));
             EXPECT_EQ(store->GetComposeContent(), CString("被拒的评论"));
             EXPECT_FALSE(Has(log, "[照片]开始读取1/1..."));
             EXPECT_EQ(Posted(), (std::vector<int>{15, 11}));
         }},
        {"a photo the album keeps", tavrin::chinaren::kAlbumDataHost, "/album/pl.js", "pl[\"5\"]",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->keepDeleted = true; });
             Update(1);
         },
         [&] { Delete({"5"}); },
         [&](const std::vector<std::string>& log) { EXPECT_TRUE(Has(log, "[照片]删除失败, 编号5.")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const sim::StrayByte& where : sim::StrayBytes()) {
            SCOPED_TRACE(where.name);
            c.arrange();
            auto seen = std::make_shared<std::atomic<int>>(0);
            sim.SetFault(c.host, c.path, sim::AroundTexts({c.text}, where, seen));
            sim.ClearLog();
            Mark();
            c.act();
            sim.ClearFaults();
            EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
            c.verify(NewLog());
        }
    }
}

} // namespace
} // namespace tavrin::test
