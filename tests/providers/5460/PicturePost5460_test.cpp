/*
 * Tests the photo store's posting paths against a simulated site: uploads, comments and deletes.
 * PhotoPostTest seeds two photos, runs an update and clears the request log. It then writes a JPEG
 * with a NUL byte inside to a file with a non-ASCII name. Its helpers build the multipart form a
 * browser would post, start an upload or comment, and pump messages until the matching posted
 * count rises and the store is idle. PhotoDeleteTest seeds four photos, one with a different
 * upload user, and stores records whose comment ids become the photo numbers in delete requests.
 * Each test checks the requests seen, the class log lines and what the store keeps.
 */
#include "tests/providers/5460/PhotoFixture.h"

#include "core/services/XmlCursor.h"
#include "platform/base/AtomicWrite.h"
#include "platform/base/Path.h"
#include "platform/win/MessageBox.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/StrayBytes.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

namespace tavrin::test {
namespace {

const char kUpload[] = "/gy5460/jsp/picture/personlocalupload.jsp";
const char kComments[] = "/gy5460/jsp/picture/picturePL.jsp";
const char kManager[] = "/gy5460/jsp/picture/picturemanager.jsp";
const char kLogin[] = "/gy5460/jsp/login/login.jsp";
// The boundary as each part line writes it. The request's Content-Type header is expected to carry
// it without the first two dashes.
const char kBoundary[] = "------WebKitFormBoundaryx7QmA";

// Copies each char of the text into the byte array one by one, so NUL bytes and multibyte text
// pass through unchanged.
CByteArray Bytes(const std::string& text)
{
    CByteArray out;
    for (char c : text)
        out.Add(static_cast<BYTE>(c));
    return out;
}

// Counts overlapping matches too, because each search restarts one past the last match: "aa" in
// "aaa" counts 2.
size_t Occurrences(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1))
        ++n;
    return n;
}

class PhotoPostTest : public PhotoTest {
protected:
    PhotoPostTest()
    {
        // Drops any queued box answers and empties the message-box log, so each test sees only its
        // own boxes.
        win::ClearMessageBoxAnswers();
        win::TakeMessageBoxLog();
        SeedPhotos({MakePhoto(2), MakePhoto(1)});
        Update(0);
        // The request log is cleared after the setup update, so later request checks see only the
        // test's own traffic.
        sim.ClearLog();
        photo = JpegBytes(64, 48);
        // A NUL early in the file: nothing may stop at it.
        photo.insert(photo.begin() + 30, '\0');
        std::filesystem::create_directories(dir.Path() / "upload");
        // Builds the path in the program's own form with a backslash separator and a non-ASCII
        // file name, so the store must handle such a path.
        photoPath = ProgramPath((dir.Path() / "upload").string()) + "\\毕业照.jpg";
        EXPECT_TRUE(WriteFileAtomic(photoPath, photo.data(), photo.size()));
    }
    // Queued box answers are cleared again, so an answer a test never used cannot reach the next
    // test.
    ~PhotoPostTest() override { win::ClearMessageBoxAnswers(); }

    // The form as the browser posts it, the file's bytes included.
    std::string UploadBody(const std::string& title, const std::string& path)
    {
        std::string body;
        // Each field is written as a boundary line, its header, a blank line and the value. The
        // file part follows the fields, and the closing boundary with two trailing dashes ends the
        // body.
        auto field = [&](const std::string& name, const std::string& value) {
            body += std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                    value + "\r\n";
        };
        field("classList", "301");
        field("title", title);
        field("description", "说明");
        field("count", "2");
        // Matches the upload page's go list format: class 301, then school 1 written as -1.
        field("goList", "GO:301|-1|");
        field("pdid", "42");
        // The filename names the file on disk. The "no such file" and folder cases fail even
        // though these raw bytes are present, so the store reads the file from that path.
        body += std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"" + path +
                "\"\r\nContent-Type: image/jpeg\r\n\r\n" + photo + "\r\n" + kBoundary + "--\r\n";
        return body;
    }

    void Upload(const std::string& body)
    {
        // The count is taken before the call, so a post left over from setup or an earlier step is
        // not taken as this upload's completion. The wait also requires the store to be idle.
        const int before = PostedCount(7);
        store->StartUpload(Bytes(body), 0);
        ASSERT_TRUE(PumpUntil([&] { return PostedCount(7) > before && !store->IsBusy(); }));
    }

    void Comment(const CString& text, const CString& id)
    {
        // Same pattern as Upload, but it waits on the posted count with code 11.
        const int before = PostedCount(11);
        store->StartComment("", text, id, 0);
        ASSERT_TRUE(PumpUntil([&] { return PostedCount(11) > before && !store->IsBusy(); }));
    }

    // The class log since the line count given.
    std::vector<std::string> LogSince(size_t from)
    {
        // min clamps the start, so a mark past the log's end yields an empty list rather than an
        // iterator out of range.
        auto log = ClassLog(schoolClass);
        return std::vector<std::string>(log.begin() + static_cast<long>(std::min(from, log.size())), log.end());
    }

    std::string photo;
    CString photoPath;
};

TEST_F(PhotoPostTest, UploadSendsTheFileFromDiskOnceThenReadsTheNewestIndex)
{
    const size_t mark = ClassLog(schoolClass).size();
    Upload(UploadBody("毕业照", photoPath.Str()));

    auto uploads = sim.Requests(kUpload);
    ASSERT_EQ(uploads.size(), 1u);
    const sim::Request& r = uploads[0];
    EXPECT_EQ(r.host, "upload.5460.net");
    EXPECT_EQ(r.method, "POST");
    // The header's boundary lacks the two leading dashes that each part line carries.
    EXPECT_EQ(sim::MultipartBoundary(r.Header("Content-Type")), std::string(kBoundary).substr(2));
    ASSERT_NE(r.FindPart("title"), nullptr);
    EXPECT_EQ(r.FindPart("title")->data, "毕业照");
    ASSERT_NE(r.FindPart("picture"), nullptr);
    EXPECT_EQ(r.FindPart("picture")->data, photo);
    // The browser form has no Submit field; the store adds one, and the closing check below shows
    // it comes last.
    ASSERT_NE(r.FindPart("Submit"), nullptr);
    EXPECT_EQ(r.FindPart("Submit")->data, "确定上传");
    // The first 40 bytes of the photo appear only once in the whole body, so the file is not sent
    // twice.
    EXPECT_EQ(Occurrences(r.body, photo.substr(0, 40)), 1u);
    // The body must end exactly with the Submit part followed by the closing boundary.
    const std::string closing = "\r\n" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\n"
                                "确定上传\r\n" + kBoundary + "--\r\n";
    ASSERT_GE(r.body.size(), closing.size());
    EXPECT_EQ(r.body.substr(r.body.size() - closing.size()), closing);

    // The log runs, in order: start, the per-title line, success, all done, then the index update.
    auto log = LogSince(mark);
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
              (std::vector<std::string>{"[照片]开始上传...", "[照片]开始上传 毕业照 ...", "[照片]上传成功.",
                                        "[照片]全部照片上传完毕.", "[照片]开始更新索引..."}));
    // The update found the new photo.
    auto doc = Document();
    // The new photo's title is read back from the stored document after the update.
    ASSERT_GE(doc.size(), 2u);
    EXPECT_EQ(doc[1].title, "毕业照");
    EXPECT_EQ(store->GetNewPictureCount(), 1);
}

// Whether an upload counts as done is decided by where the answer redirects, under either provider
// setting. A sign-in redirect, a plain 200 page and a dropped connection all fail.
TEST_F(PhotoPostTest, UploadIsJudgedByTheRedirect)
{
    struct Case {
        const char* name;
        const char* provider;
        std::unique_ptr<sim::Fault> fault;
        const char* line;
    };
    Case cases[] = {
        {"first host", "5460(电信用户)", nullptr, "[照片]上传成功."},
        {"first host for a second-host account", "5460(网通用户)", nullptr, "[照片]上传成功."},
        {"second host", "5460(电信用户)",
         std::make_unique<sim::Fault>(
             sim::Fault::RedirectTo("http://cnc.5460.net/gy5460/jsp/update.jsp?op=1&pdid=42")),
         "[照片]上传成功."},
        {"sign-in page", "5460(电信用户)",
         std::make_unique<sim::Fault>(sim::Fault::RedirectTo("http://www.5460.net/gy5460/jsp/login/login.jsp")),
         "[照片]网络错误, 上传失败."},
        {"a page", "5460(电信用户)", std::make_unique<sim::Fault>(sim::Fault::WithStatus(200)),
         "[照片]网络错误, 上传失败."},
        {"dropped", "5460(电信用户)", std::make_unique<sim::Fault>(sim::Fault::DropConnection()),
         "[照片]网络错误, 上传失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.SetProvider(c.provider);
        // Faults are cleared on every round, so a case never inherits the previous case's fault.
        sim.ClearFaults();
        if (c.fault)
            sim.SetFault("upload.5460.net", kUpload, *c.fault);
        const size_t mark = ClassLog(schoolClass).size();
        Upload(UploadBody("标题", photoPath.Str()));
        auto log = LogSince(mark);
        ASSERT_GE(log.size(), 3u);
        // The third line after the mark is the outcome; it follows the start line and the
        // per-title line.
        EXPECT_EQ(log[2], c.line);
    }
}

TEST_F(PhotoPostTest, UploadRefusals)
{
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> lines;
    };
    // A body with no title field fails before the per-title line. A path with an extra "x", or a
    // path that is a folder, fails as a file error after it.
    const Case cases[] = {
        {"no title", std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"" +
                         photoPath.Str() + "\"\r\n\r\n",
         {"[照片]开始上传...", "[照片]未知错误, 上传失败.", "[照片]全部照片上传完毕."}},
        {"no such file", UploadBody("标题", photoPath.Str() + "x"),
         {"[照片]开始上传...", "[照片]开始上传 标题 ...", "[照片]文件错误, 上传失败.", "[照片]全部照片上传完毕."}},
        {"a folder", UploadBody("标题", ProgramPath(dir.Path().string()).Str()),
         {"[照片]开始上传...", "[照片]开始上传 标题 ...", "[照片]文件错误, 上传失败.", "[照片]全部照片上传完毕."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = ClassLog(schoolClass).size();
        Upload(c.body);
        auto log = LogSince(mark);
        ASSERT_GE(log.size(), c.lines.size());
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(c.lines.size())), c.lines);
    }
    // None of the refused forms reached the site.
    EXPECT_EQ(sim.Count(kUpload), 0u);
}

// While the first upload is held at the gate, a second form is only queued. Both are then sent in
// one loop, with one start line, one finish line and one update.
TEST_F(PhotoPostTest, TwoQueuedUploadsGiveOneLoopAndOneUpdate)
{
    auto gate = std::make_shared<sim::Gate>();
    // Times(1) holds only the first upload request; the second passes straight through.
    sim.SetFault("upload.5460.net", kUpload, sim::Fault::StallAt(gate).Times(1));
    const size_t mark = ClassLog(schoolClass).size();
    // Baselines for both posted counts, so only this test's increments are compared.
    const int updates = PostedCount(28);
    const int ends = PostedCount(7);

    store->StartUpload(Bytes(UploadBody("第一张", photoPath.Str())), 0);
    // Waits until the first request is actually held, so the second call surely arrives while the
    // store is busy.
    ASSERT_TRUE(PumpUntil([&] { return gate->Arrivals() >= 1; }));
    // A second form while the first is being sent: it is only queued.
    CByteArray second = Bytes(UploadBody("第二张", photoPath.Str()));
    store->Upload(second, 0);
    gate->Open();
    ASSERT_TRUE(PumpUntil([&] { return PostedCount(7) > ends && !store->IsBusy(); }));

    EXPECT_EQ(sim.Count(kUpload), 2u);
    auto log = LogSince(mark);
    EXPECT_EQ(std::count(log.begin(), log.end(), "[照片]开始上传..."), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "[照片]上传成功."), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "[照片]全部照片上传完毕."), 1);
    // Exactly one more post with code 28 means a single update served both uploads.
    EXPECT_EQ(PostedCount(28), updates + 1);
    EXPECT_EQ(store->GetNewPictureCount(), 2);
}

TEST_F(PhotoPostTest, CommentLimits)
{
    CString longest, tooLong;
    // 500 copies of one CJK character pass, and one more ASCII letter fails. The limit therefore
    // counts characters, not bytes.
    for (int i = 0; i < 500; ++i)
        longest += "好";
    tooLong = longest + "a";
    struct Case {
        const char* name;
        CString text;
        int answer; // queued box answer, 0 for none
        bool posted;
        const char* box;
    };
    // The last case sends the same text again, showing that a repeat is not refused.
    const Case cases[] = {
        {"500 characters", longest, 0, true, nullptr},
        {"501 characters", tooLong, 0, false, "对不起，照片评论不能多于500个字！"},
        {"empty, sent anyway", "", IDOK, true, "您的评论为空，就这样发送？"},
        {"empty, given up", "", IDCANCEL, false, "您的评论为空，就这样发送？"},
        {"the same text again", longest, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearLog();
        win::TakeMessageBoxLog();
        // Only a nonzero answer is queued; cases that need no reply leave the queue empty.
        if (c.answer)
            win::QueueMessageBoxAnswer(c.answer);
        // The compose content is set first, so the test can see it cleared after a send or kept
        // after a refusal.
        store->SetComposeContent(c.text);
        const size_t mark = ClassLog(schoolClass).size();
        Comment(c.text, "2");

        auto posts = sim.Requests(kComments);
        // Only POSTs count here; any other request to the comment page is removed from the list.
        posts.erase(std::remove_if(posts.begin(), posts.end(), [](const sim::Request& r) { return r.method != "POST"; }),
                    posts.end());
        auto boxes = win::TakeMessageBoxLog();
        auto log = LogSince(mark);
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            // Each box must be owned by the fixture's window.
            EXPECT_EQ(boxes[0].owner, window.Handle());
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.posted) {
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0].query, "picid=502");
            EXPECT_EQ(posts[0].Field("addCritique"), "yes");
            EXPECT_EQ(posts[0].Field("comment"), c.text.Str());
        }
        if (c.posted) {
            EXPECT_TRUE(std::count(log.begin(), log.end(), "[照片]发送评论成功."));
            EXPECT_TRUE(store->GetComposeContent().IsEmpty());
            // The photo's details are read again, alone.
            EXPECT_TRUE(std::count(log.begin(), log.end(), "[照片]开始读取1/1..."));
        } else {
            EXPECT_TRUE(posts.empty());
            EXPECT_EQ(store->GetComposeContent(), c.text);
        }
        if (c.answer == IDCANCEL) {
            EXPECT_TRUE(std::count(log.begin(), log.end(), "[照片]评论内容为空, 放弃发送..."));
        }
        // Every case logs the start line first, even a case that is refused before posting.
        EXPECT_EQ(log.front(), "[照片]开始发送评论...");
        // Done only when sent.
        EXPECT_EQ(std::count(log.begin(), log.end(), "[照片]发送评论完成."), c.posted ? 1 : 0);
    }
}

// Checks each box's caption and style: the too-long error uses a hand icon, and the empty-comment
// prompt uses OK/Cancel with an exclamation icon.
TEST_F(PhotoPostTest, CommentBoxes)
{
    CString tooLong;
    // 501 ASCII letters are over the limit just as 501 CJK characters are.
    for (int i = 0; i < 501; ++i)
        tooLong += "a";
    Comment(tooLong, "2");
    // The answer is queued only for the empty-comment prompt; the too-long error box needs none.
    win::QueueMessageBoxAnswer(IDCANCEL);
    Comment("", "2");
    auto boxes = win::TakeMessageBoxLog();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "错误");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONHAND));
    EXPECT_EQ(boxes[1].caption, "信息");
    EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
}

TEST_F(PhotoPostTest, CommentFailures)
{
    store->SetComposeContent("评论");
    const size_t mark = ClassLog(schoolClass).size();
    // An unknown photo id fails before any request is made. The simulation's log stays empty, yet
    // the posted count with code 11 still rises once, so Comment's wait ends.
    Comment("评论", "99");
    EXPECT_EQ(LogSince(mark), (std::vector<std::string>{"[照片]开始发送评论...", "[照片]发送评论失败."}));
    EXPECT_EQ(sim.Log().size(), 0u);
    EXPECT_EQ(PostedCount(11), 1);
}

// The album's answer to a comment shows nothing of its own: any page of the
// site's is taken, and only what is no answer keeps the text for another try.
TEST_F(PhotoPostTest, ACommentIsJudgedByTheAnswerToItsPost)
{
    struct Case {
        const char* name;
        std::optional<sim::Fault> fault;
        bool sent;
    };
    const Case cases[] = {
        {"the album's usual page", std::nullopt, true},
        {"an empty answer", sim::Fault::Empty(), false},
        {"an error status", sim::Fault::WithStatus(500), false},
        {"the sign-in page of a lost session", sim::Fault::ExpiredSession(), false},
        {"a dropped connection", sim::Fault::DropConnection(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearFaults();
        sim.ClearLog();
        if (c.fault)
            sim.SetFault("", kComments, *c.fault);
        store->SetComposeContent("评论");
        const size_t mark = ClassLog(schoolClass).size();
        Comment("评论", "2");
        const auto log = LogSince(mark);
        // Only the comment itself was sent: no page was read before it.
        ASSERT_FALSE(sim.Requests(kComments).empty());
        EXPECT_EQ(sim.Requests(kComments).front().method, "POST");
        // On failure the text is kept, and the log adds a line asking for an update before
        // retrying. This is so a comment the site may already have stored is not sent twice.
        if (c.sent) {
            EXPECT_TRUE(std::count(log.begin(), log.end(), "[照片]发送评论成功."));
            EXPECT_TRUE(store->GetComposeContent().IsEmpty());
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"[照片]开始发送评论...", "[照片]发送评论失败.",
                                                     "[照片]为避免重复, 请先更新再重试."}));
            EXPECT_EQ(store->GetComposeContent(), CString("评论"));
        }
    }
    sim.ClearFaults();
}

TEST_F(PhotoPostTest, CommentSignsInAfresh)
{
    const size_t logins = sim.Count(kLogin);
    // Each comment triggers one fresh sign-in request.
    Comment("好", "1");
    EXPECT_EQ(sim.Count(kLogin), logins + 1);
    bool stored = sim.Edit([](sim::Scenario& s) {
        // photos[1] is photo 1, since it was seeded second.
        const auto& comments = s.Class("301").photos[1].comments;
        return comments.size() == 1 && comments[0].text == "好";
    });
    EXPECT_TRUE(stored);
    EXPECT_EQ(Document()[2].commentNum, "1");
}

class PhotoDeleteTest : public PhotoTest {
protected:
    PhotoDeleteTest()
    {
        // Photo 3's upload user is 43, while the account's user is 42.
        sim::Photo other = MakePhoto(3);
        other.uploadUserId = "43";
        SeedPhotos({MakePhoto(4), other, MakePhoto(2), MakePhoto(1)});
        account.SetUserId("42");
        // The comment id of each local record becomes the photo number in delete requests: 504 for
        // photo 4, and so on.
        auto stored = [](int n, const char* commentId) {
            StoredPhoto p;
            p.custoId = p.id = std::to_string(n);
            p.commentId = commentId;
            p.title = "照片" + p.id;
            return p;
        };
        StorePhotos({stored(4, "504"), stored(3, "503"), stored(2, ""), stored(1, "501")});
        // Photo 2's element has no comment_id at all.
        CXmlFile& xml = *store->GetXmlFile();
        // Walks from the root to the picture element, then to the item whose custo_id is 2, and
        // removes that item's comment_id child.
        CXmlCursor cursor(xml);
        xml.ResetPos(cursor.GetId());
        cursor.FindChildElem("picture");
        cursor.FindChildElemWithAttrib("item", "custo_id", "2");
        cursor.RemoveChildElem("comment_id");
    }

    void Delete(const std::vector<std::string>& custoIds)
    {
        CStringArray list;
        for (const std::string& id : custoIds)
            list.Add(CString(id));
        // Waits for the posted count with code 8 to rise past its value before the call, and for
        // the store to be idle.
        const int before = PostedCount(8);
        store->DeleteItems(list, FALSE, 0);
        ASSERT_TRUE(PumpUntil([&] { return PostedCount(8) > before && !store->IsBusy(); }));
    }

    std::vector<std::string> StoredIds()
    {
        std::vector<std::string> ids;
        for (const StoredPhoto& p : Document())
            ids.push_back(p.id);
        return ids;
    }
};

TEST_F(PhotoDeleteTest, DeleteTable)
{
    // 9 has no stored record. Photo 2 has no number. Photo 4 is deleted, and photo 3, whose upload
    // user differs from the account, is refused by the site.
    Delete({"4", "3", "2", "9"});

    // Photo 2's line comes before any request, even though 2 was listed after 4 and 3, because a
    // photo without a number needs no request. Nothing is logged for 9.
    EXPECT_EQ(ClassLog(schoolClass),
              (std::vector<std::string>{"[照片]开始删除...", "[照片]照片没有编号, 无法从网站上删除.",
                                        "[照片]开始执行删除, 编号504...", "[照片]成功删除.",
                                        "[照片]开始执行删除, 编号503...", "[照片]删除失败", "[照片]删除完成."}));
    // The album refused photo 3: it stays, as it stays in the album. Photo 2
    // has no number for the album, so the album cannot delete it: it stays
    // too. 9 was never stored.
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(store->GetItemCount(), 3);
    EXPECT_NE(store->FindItem("3", CString()), nullptr);
    auto requests = sim.Requests(kManager);
    ASSERT_EQ(requests.size(), 2u);
    // Only two requests went out, for 504 and 503. Each carries the account's pdid and the photo
    // number.
    EXPECT_EQ(requests[0].query, "pdid=42&picid=504&modify=yes&delete=1");
    EXPECT_EQ(requests[0].host, "www.5460.net");
    // The site keeps three of its four photos: only 504 was removed.
    size_t left = sim.Edit([](sim::Scenario& s) { return s.Class("301").photos.size(); });
    EXPECT_EQ(left, 3u);
    // The only post recorded is the single completion with code 8 from this delete.
    EXPECT_EQ(Posted(), (std::vector<int>{8}));
}

// The album's refusal offers the photo's delete address again; found by its
// bytes, a broken double-byte character before it does not take the refused
// photo for deleted.
TEST_F(PhotoDeleteTest, ARefusalAfterABrokenCharacterKeepsThePhoto)
{
    for (const sim::StrayByte& where : sim::StrayBytes()) {
        SCOPED_TRACE(where.name);
        auto seen = std::make_shared<std::atomic<int>>(0);
        // The fault puts the stray byte near photo 3's delete address in the answer. seen must end
        // at 1, which shows the address really was in that answer.
        sim.SetFault("", kManager,
                     sim::AroundTexts({"http://www.5460.net/gy5460/jsp/picture/picturemanager.jsp?pdid=42&picid=503"
                                       "&modify=yes&delete=1"},
                                      where, seen));
        const size_t mark = ClassLog(schoolClass).size();
        Delete({"3"});
        // Faults are cleared before the checks, so the next stray byte starts without this one's
        // fault.
        sim.ClearFaults();
        EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
        auto log = ClassLog(schoolClass);
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(mark), log.end()),
                  (std::vector<std::string>{"[照片]开始删除...", "[照片]开始执行删除, 编号503...", "[照片]删除失败",
                                            "[照片]删除完成."}));
        EXPECT_NE(store->FindItem("3", CString()), nullptr);
        const std::vector<std::string> ids = StoredIds();
        EXPECT_NE(std::find(ids.begin(), ids.end(), "3"), ids.end());
    }
}

TEST_F(PhotoDeleteTest, FailedRequestsAndSignIn)
{
    // A dropped connection fails each delete in turn. The failure line has a trailing period,
    // unlike the refusal's line, so the two causes stay distinct in the log.
    sim.SetFault("", kManager, sim::Fault::DropConnection());
    Delete({"4", "1"});
    EXPECT_EQ(ClassLog(schoolClass),
              (std::vector<std::string>{"[照片]开始删除...", "[照片]开始执行删除, 编号504...", "[照片]删除失败.",
                                        "[照片]开始执行删除, 编号501...", "[照片]删除失败.", "[照片]删除完成."}));

    // Clearing the cookie forces a fresh sign-in, and the wrong password makes it fail, so no
    // delete request is tried.
    account.SetCookie(CString());
    account.SetUserNameAndPassword("li", "wrong");
    const size_t mark = ClassLog(schoolClass).size();
    Delete({"3"});
    auto log = ClassLog(schoolClass);
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(mark), log.end()),
              (std::vector<std::string>{"[照片]开始删除...", "[照片]登录失败, 无法删除.", "[照片]删除完成."}));
    // Nothing the album did not confirm is removed.
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"4", "3", "2", "1"}));
    EXPECT_EQ(store->GetItemCount(), 4);
}


// An answer that is not the album's own page confirms nothing: the photo
// the album kept stays here too.
TEST_F(PhotoDeleteTest, AnAnswerThatIsNotTheAlbumsKeepsThePhoto)
{
    struct Case {
        const char* what;
        sim::Fault fault;
    };
    const Case cases[] = {
        {"an error page", sim::Fault::WithStatus(500)},
        {"an empty answer", sim::Fault::Empty()},
        {"the sign-in page", sim::Fault::ExpiredSession()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.SetFault("", kManager, c.fault);
        const size_t mark = ClassLog(schoolClass).size();
        Delete({"4"});
        sim.ClearFaults();
        auto log = ClassLog(schoolClass);
        // Only the lines after the mark are kept, so earlier rounds' lines are not counted.
        log.erase(log.begin(), log.begin() + static_cast<long>(mark));
        EXPECT_EQ(std::count(log.begin(), log.end(), "[照片]成功删除."), 0);
        // Even an unconfirmed delete ends with the completion line.
        EXPECT_EQ(log.back(), "[照片]删除完成.");
        EXPECT_EQ(sim.Edit([](sim::Scenario& s) { return s.Class("301").photos.size(); }), 4u);
        EXPECT_EQ(StoredIds(), (std::vector<std::string>{"4", "3", "2", "1"}));
        EXPECT_NE(store->FindItem("4", CString()), nullptr);
    }
}

// The album's refusal offers the photo's delete address again; a page that
// writes it in a link, its "&" as "&amp;", refuses all the same.
TEST_F(PhotoDeleteTest, ARefusalWhoseAddressIsWrittenAsALinkKeepsThePhoto)
{
    // Rewrites the answer so the "&" before each of the three fields becomes "&amp;", as in an
    // HTML link. Each search resumes at the replaced spot, which no longer matches the field, so
    // each occurrence is replaced once and the loop ends.
    sim.SetFault("", kManager, sim::Fault::Rewritten([](const sim::Request&, sim::Response& response) {
                     std::string& body = response.body;
                     for (const char* field : {"&picid=", "&modify=", "&delete="})
                         for (size_t at = body.find(field); at != std::string::npos; at = body.find(field, at))
                             body.replace(at, 1, "&amp;");
                 }));
    Delete({"3"});
    sim.ClearFaults();
    // The site still holds all four photos, so the refusal stood.
    ASSERT_EQ(sim.Edit([](sim::Scenario& s) { return s.Class("301").photos.size(); }), 4u);
    const auto log = ClassLog(schoolClass);
    EXPECT_EQ(std::count(log.begin(), log.end(), "[照片]成功删除."), 0);
    EXPECT_NE(store->FindItem("3", CString()), nullptr);
    const std::vector<std::string> ids = StoredIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "3"), ids.end());
}

} // namespace
} // namespace tavrin::test
