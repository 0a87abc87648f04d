/*
 * Tests the 5460 photo store's update against a simulated site. Each test seeds photos on the
 * simulator, runs Update with a mode (0, 1, 2 or 3), then checks several results: the stored XML
 * document, the store's counters, the requests the simulator saw, the posted and sent window
 * codes, and the class log. CustoIds flattens the document into "id/custoId" strings so that order
 * and renumbering compare in one expectation. PageRequests counts index requests for a single page
 * number. Tests that update twice call sim.ClearLog between runs, so request counts cover only the
 * second run.
 */
#include "tests/providers/5460/PhotoFixture.h"

#include "tests/sim/5460/Site5460.h"

#include <filesystem>
#include <memory>

namespace tavrin::test {
namespace {

// Paths the simulator serves; Requests and sim.Requests count hits by these paths.
const char kIndex[] = "/gy5460/jsp/picture/picture.jsp";
const char kView[] = "/gy5460/jsp/picture/newpictureview.jsp";
const char kComments[] = "/gy5460/jsp/picture/picturePL.jsp";
const char kLogin[] = "/gy5460/jsp/login/login.jsp";

using Ids = std::vector<std::string>;

// One string per stored element in document order; the element tagged "last" gets a "last:"
// prefix, so id 5 with custoId 6 becomes "last:5/6".
Ids CustoIds(const std::vector<StoredPhoto>& doc)
{
    Ids out;
    for (const StoredPhoto& p : doc)
        out.push_back(p.tag == "last" ? "last:" + p.id + "/" + p.custoId : p.id + "/" + p.custoId);
    return out;
}

// Each index request adds 1 when its PageNum field equals pageNum and 0 otherwise, since the bool
// converts to 0 or 1.
size_t PageRequests(sim::Simulator& sim, const std::string& pageNum)
{
    size_t n = 0;
    for (const sim::Request& r : sim.Requests(kIndex))
        n += r.Field("PageNum") == pageNum;
    return n;
}

using PhotoUpdateTest = PhotoTest;

TEST_F(PhotoUpdateTest, FirstRunReadsEveryPageAndStoresNewestFirst)
{
    sim::Photo first = MakePhoto(5, 3);
    // A link and a CRLF in the second comment, checked below: the tags and line breaks must go
    // while the text between them stays.
    first.comments[1].text = "<a href=\"./listuser.jsp?userid=9\">链接</a>好\r\n照片";
    // The 2 puts two photos on each index page here, so the five photos fill pages 1 to 3.
    SeedPhotos({first, MakePhoto(4), MakePhoto(3, 1), MakePhoto(2), MakePhoto(1)}, 2);

    Update(0);

    auto doc = Document();
    // custo_ids count up from the oldest photo, 1 to 5, and the last element takes the next
    // number, 6, with the newest photo's id.
    EXPECT_EQ(CustoIds(doc), (Ids{"last:5/6", "5/5", "4/4", "3/3", "2/2", "1/1"}));
    ASSERT_EQ(doc.size(), 6u);
    // doc[0] is the last element, so doc[1] is photo 5 itself.
    const StoredPhoto& p = doc[1];
    EXPECT_EQ(p.read, "0");
    EXPECT_EQ(p.status, "not download");
    // These values follow from MakePhoto(5), which is why 505 recurs in the ids and the url.
    EXPECT_EQ(p.smallId, "505");
    EXPECT_EQ(p.click, "15");
    EXPECT_EQ(p.commentNum, "3");
    EXPECT_EQ(p.uploadTime, "2005-12-31 10:20");
    EXPECT_EQ(p.title, "照片5");
    EXPECT_EQ(p.uploadUser, "李四");
    EXPECT_EQ(p.description, "说明5");
    EXPECT_EQ(p.rank, "7");
    EXPECT_EQ(p.url, "http://image.5460.net/photo/505.jpg");
    EXPECT_EQ(p.commentId, "505");
    // Mode 0 fetches no image, so the status stays "not download" and the file name stays empty;
    // mode 2 in PhotoDetailsTest fills both.
    EXPECT_EQ(p.fileName, "");
    // Comments lose their links (not the links' text: the authors) and
    // line breaks.
    EXPECT_EQ(p.comment.find("<a"), std::string::npos);
    EXPECT_EQ(p.comment.find("</a>"), std::string::npos);
    EXPECT_EQ(p.comment.find('\n'), std::string::npos);
    EXPECT_NE(p.comment.find("链接好照片"), std::string::npos);
    EXPECT_NE(p.comment.find("王五 2006-01-01"), std::string::npos) << p.comment;
    // The site's delete links, dead here, go with their text.
    EXPECT_EQ(p.comment.find("删除"), std::string::npos) << p.comment;
    EXPECT_NE(p.comment.find("评论2"), std::string::npos);
    // The last element mirrors the newest photo and is unread as well.
    EXPECT_EQ(doc[0].read, "0");
    EXPECT_EQ(doc[0].title, "照片5");

    EXPECT_EQ(store->GetNewPictureCount(), 5);
    // Four new comments: three on photo 5 and one on photo 3; the photos without a second argument
    // add none.
    EXPECT_EQ(store->GetNewCommentCount(), 4);
    // Five items: the last element is not counted.
    EXPECT_EQ(store->GetItemCount(), 5);
    EXPECT_TRUE(std::filesystem::exists(ClassFolder("301") + "/picture.xml"));

    // Pages 1 to 3 list photos, page 4 none.
    EXPECT_EQ(Requests(kIndex), 4u);
    // One view page and one comment page for each photo.
    EXPECT_EQ(Requests(kView), 5u);
    EXPECT_EQ(Requests(kComments), 5u);
    // The exact order of posted and sent event codes is pinned, so any change in what an update
    // reports breaks these two checks.
    EXPECT_EQ(Posted(), (std::vector<int>{28, 22, 7}));
    EXPECT_EQ(Sent(), (std::vector<int>{18}));
    EXPECT_EQ(ClassLog(schoolClass),
              (std::vector<std::string>{"[照片]开始更新索引...", "[照片]开始读取第1页...", "[照片]开始读取第2页...",
                                        "[照片]开始读取第3页...", "[照片]开始读取第4页...", "[照片]共有5张新照片.",
                                        "[照片]更新索引完成.", "[照片]更新完成."}));
}

TEST_F(PhotoUpdateTest, ANulInAPageHidesNothingAfterIt)
{
    // A stray zero byte in a title of the index page, and in a description
    // of a view page: a blank, not the end of the page.
    sim::Photo odd = MakePhoto(3, 1);
    // The explicit length keeps the zero byte, where the plain literal constructor would stop at
    // it.
    odd.title = std::string("照\0片", 5);
    odd.description = std::string("说\0明", 5);
    SeedPhotos({MakePhoto(4), odd, MakePhoto(2), MakePhoto(1)});

    Update(0);

    auto doc = Document();
    EXPECT_EQ(CustoIds(doc), (Ids{"last:4/5", "4/4", "3/3", "2/2", "1/1"}));
    ASSERT_EQ(doc.size(), 5u);
    // The zero byte is read as a blank, and the fields after it still parse.
    EXPECT_EQ(doc[2].title, "照 片");
    EXPECT_EQ(doc[2].description, "说 明");
    EXPECT_EQ(doc[2].rank, "7");
    EXPECT_EQ(doc[2].commentNum, "1");
}

TEST_F(PhotoUpdateTest, NewestIndexStopsAtTheStopMark)
{
    // Three photos per index page: 5, 4 and 3 on page 1, then 2 and 1 on page 2.
    SeedPhotos({MakePhoto(5), MakePhoto(4), MakePhoto(3), MakePhoto(2), MakePhoto(1)}, 3);
    Update(0);
    sim.Edit([](sim::Scenario& s) {
        auto& photos = s.Class("301").photos;
        // After this edit, page 1 lists 8, 7 and 6, so 5, the newest stored photo, moves to the
        // head of page 2.
        photos.insert(photos.begin(), {MakePhoto(8, 2), MakePhoto(7), MakePhoto(6)});
    });
    sim.ClearLog();

    Update(0);

    // Page 1 lists 8, 7 and 6; page 2 begins with 5, the stop mark.
    EXPECT_EQ(PageRequests(sim, "1"), 1u);
    EXPECT_EQ(PageRequests(sim, "2"), 1u);
    EXPECT_EQ(PageRequests(sim, "3"), 0u);
    // View pages for 8, 7, 6 and the stop mark 5, as StopMarkInsideThePage also shows.
    EXPECT_EQ(Requests(kView), 4u);
    // The three new photos number on from the stored 5: 6 for the oldest new one, 8 for the
    // newest, and 9 for the last element.
    EXPECT_EQ(CustoIds(Document()), (Ids{"last:8/9", "8/8", "7/7", "6/6", "5/5", "4/4", "3/3", "2/2", "1/1"}));
    EXPECT_EQ(store->GetNewPictureCount(), 3);
    // Only photo 8 brings comments, two of them.
    EXPECT_EQ(store->GetNewCommentCount(), 2);
}

TEST_F(PhotoUpdateTest, StopMarkInsideThePage)
{
    // Twelve photos per page, so every photo stays on page 1 and the stop mark falls inside it.
    SeedPhotos({MakePhoto(3), MakePhoto(2), MakePhoto(1)}, 12);
    Update(0);
    sim.Edit([](sim::Scenario& s) {
        auto& photos = s.Class("301").photos;
        photos.insert(photos.begin(), {MakePhoto(11), MakePhoto(10)});
    });
    sim.ClearLog();

    Update(0);

    // The pages of the first three photos are read, two are merged, page 2
    // is never asked for.
    EXPECT_EQ(Requests(kView), 3u);
    EXPECT_EQ(PageRequests(sim, "2"), 0u);
    // 10 and 11 take 4 and 5, and the last element takes 6.
    EXPECT_EQ(CustoIds(Document()), (Ids{"last:11/6", "11/5", "10/4", "3/3", "2/2", "1/1"}));
}

TEST_F(PhotoUpdateTest, CommentCountsGoingUpAndDown)
{
    SeedPhotos({MakePhoto(3, 2), MakePhoto(2, 5), MakePhoto(1)}, 12);
    Update(0);
    // Points the current custo_id at photo 3, so the test can check that it follows the photo when
    // the photo is renumbered.
    store->SetCurrentCustoId("3");
    sim.Edit([](sim::Scenario& s) {
        auto& photos = s.Class("301").photos;
        // Fills photo 3 up to five comments with copies of its first one, three more than stored;
        // photo 2 drops from five comments to four.
        photos[0].comments.resize(5, photos[0].comments[0]);
        photos[1].comments.resize(4);
    });

    Update(1);

    // Photo 3 went from 2 to 5 comments: new number above every stored one,
    // at the top, unread; photo 2 went down and keeps its element.
    auto doc = Document();
    EXPECT_EQ(CustoIds(doc), (Ids{"last:3/5", "3/4", "2/2", "1/1"}));
    EXPECT_EQ(doc[1].read, "0");
    EXPECT_EQ(doc[1].commentNum, "5");
    // Photo 2 keeps its stored count of 5, although the site now lists 4.
    EXPECT_EQ(doc[2].commentNum, "5");
    EXPECT_EQ(store->GetNewPictureCount(), 0);
    // 5 minus 2: only the rise on photo 3 counts as new comments.
    EXPECT_EQ(store->GetNewCommentCount(), 3);
    // The mark moved with photo 3 from 3 to its new number, 4.
    EXPECT_EQ(store->GetCurrentCustoId(), CString("4"));
    EXPECT_TRUE(Logged("[照片]共有0张新照片."));
}

TEST_F(PhotoUpdateTest, WholeIndexNumbersAboveTheStoredPhotos)
{
    SeedPhotos({MakePhoto(2), MakePhoto(1)}, 12);
    Update(0);
    sim.Edit([](sim::Scenario& s) {
        auto& photos = s.Class("301").photos;
        photos.insert(photos.begin(), MakePhoto(9));
        // 0 goes to the end of the index, behind the stop mark, so only mode 1 reaches it.
        photos.push_back(MakePhoto(0));
    });

    Update(1);

    // Mode 1 reads past the stop mark; its numbers never repeat a stored one.
    // 0 is listed last, so it is merged first.
    EXPECT_EQ(CustoIds(Document()), (Ids{"last:9/5", "9/4", "0/3", "2/2", "1/1"}));
    EXPECT_EQ(store->GetNewPictureCount(), 2);
}

TEST_F(PhotoUpdateTest, OtherModesOnlyReport)
{
    // Sign-in and update pass through unchanged for modes other than 0, 1 and 2: mode 3 sends no
    // request at all, which is why sim.Log() stays empty.
    SeedPhotos({MakePhoto(1)});
    Update(3);
    EXPECT_EQ(Posted(), (std::vector<int>{28, 7}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ClassLog(schoolClass), (std::vector<std::string>{"[照片]更新完成."}));
    EXPECT_TRUE(sim.Log().empty());
}

TEST_F(PhotoUpdateTest, FailedSignInStillMergesNothingAndReports)
{
    SeedPhotos({MakePhoto(1)});
    account.SetUserNameAndPassword("li", "wrong");
    Update(2);
    EXPECT_EQ(ClassLog(schoolClass),
              (std::vector<std::string>{"[照片]开始更新索引...", "[照片]开始读取第1页...", "[照片]登录失败, 无法更新索引",
                                        "[照片]开始读取详细资料...",
                                        "[照片]登录失败, 更新失败."}));
    // Both the index step and the details step try to sign in, so 22 and 18 each appear twice.
    EXPECT_EQ(Posted(), (std::vector<int>{28, 22, 22, 7}));
    EXPECT_EQ(Sent(), (std::vector<int>{18, 18}));
    EXPECT_EQ(Requests(kIndex), 0u);
    // Nothing was merged, so no picture.xml is written.
    EXPECT_FALSE(std::filesystem::exists(ClassFolder("301") + "/picture.xml"));
}

TEST_F(PhotoUpdateTest, RepeatedPageEndsTheIndex)
{
    SeedPhotos({MakePhoto(2), MakePhoto(1)}, 12);
    // Page 2 is answered with page 1 again: the update stops after the second request and stores
    // no duplicates.
    sim.SetFault("", kIndex, sim::Fault::RepeatFirstPage());
    Update(1);
    EXPECT_EQ(Requests(kIndex), 2u);
    EXPECT_EQ(CustoIds(Document()), (Ids{"last:2/3", "2/2", "1/1"}));
}

TEST_F(PhotoUpdateTest, CommentPageWithoutIdIsReadAgainAfterAFreshSignIn)
{
    SeedPhotos({MakePhoto(1)});
    // The first comment-page request gets the sign-in page; the store signs in again and re-reads
    // that page once.
    sim.SetFault("", kComments, sim::Fault::ExpiredSession().Times(1));
    Update(0);
    EXPECT_EQ(Requests(kComments), 2u);
    size_t signIns = 0;
    // Only POSTs count as sign-ins; other requests to the login page do not.
    for (const sim::Request& r : sim.Requests(kLogin))
        signIns += r.method == "POST";
    EXPECT_EQ(signIns, 2u);
    EXPECT_EQ(CustoIds(Document()), (Ids{"last:1/2", "1/1"}));
}

TEST_F(PhotoUpdateTest, PhotoWithoutIdIsNotStored)
{
    SeedPhotos({MakePhoto(2), MakePhoto(1)});
    // Both expired answers fall on photo 2's comment page: its first read and the re-read after
    // sign-in. Photo 2 then has no id and is left out, so photo 1 gets custo_id 1.
    sim.SetFault("", kComments, sim::Fault::ExpiredSession().Times(2));
    Update(0);
    EXPECT_EQ(CustoIds(Document()), (Ids{"last:1/2", "1/1"}));
}

TEST_F(PhotoUpdateTest, BrokenViewPageLeavesItsFieldsEmptyAndThePhotoUnstored)
{
    SeedPhotos({MakePhoto(2), MakePhoto(1)});
    // Only the first view page fails, so the second photo is read normally.
    sim.SetFault("", kView, sim::Fault::WithStatus(404).Times(1));
    Update(0);
    // Without the view page there is no comment page address, so no id.
    EXPECT_EQ(Requests(kComments), 1u);
    EXPECT_EQ(CustoIds(Document()), (Ids{"last:1/2", "1/1"}));
}

// Two photos with images of different types and sizes, so file names and thumbnails can be checked
// for a JPEG and a GIF.
class PhotoDetailsTest : public PhotoTest {
protected:
    PhotoDetailsTest()
    {
        sim::Photo jpeg = MakePhoto(2, 1);
        sim::Photo gif = MakePhoto(1);
        // A .gif url for photo 1, so its file name and thumbnail take the GIF extension.
        gif.imageUrl = "http://image.5460.net/photo/501.gif";
        SeedPhotos({jpeg, gif});
        sim.AddFile(jpeg.imageUrl, JpegBytes(800, 600), "image/jpeg");
        sim.AddFile(gif.imageUrl, GifBytes(60, 40), "image/gif");
    }
};

TEST_F(PhotoDetailsTest, ImagesAndThumbnails)
{
    Update(2);

    auto doc = Document();
    ASSERT_EQ(CustoIds(doc), (Ids{"last:2/3", "2/2", "1/1"}));
    // The file name is the photo id plus the extension from the image url.
    EXPECT_EQ(doc[1].status, "download");
    EXPECT_EQ(doc[1].fileName, "2.jpg");
    EXPECT_EQ(doc[2].status, "download");
    EXPECT_EQ(doc[2].fileName, "1.gif");
    EXPECT_EQ(PictureSize(Pictures() + "/2.jpg"), std::make_pair(800, 600));
    // The thumbnail width is 120 and the aspect ratio is kept: 800x600 scales by 120/800 down to
    // 120x90.
    EXPECT_EQ(PictureSize(Pictures() + "/s_2.jpg"), std::make_pair(120, 90));
    EXPECT_EQ(PictureSize(Pictures() + "/1.gif"), std::make_pair(60, 40));
    // Small images are scaled up too: 60x40 doubles to 120x80.
    EXPECT_EQ(PictureSize(Pictures() + "/s_1.gif"), std::make_pair(120, 80));
    EXPECT_EQ(Posted(), (std::vector<int>{28, 22, 22, 7}));
    EXPECT_EQ(Sent(), (std::vector<int>{18, 18}));
    // Progress is logged as position/total over the photos whose details are read.
    EXPECT_TRUE(Logged("[照片]开始读取1/2..."));
    EXPECT_TRUE(Logged("[照片]开始读取2/2..."));

    // The files exist: nothing is fetched again.
    sim.ClearLog();
    Update(2);
    // Existing files are not downloaded again; a photo is counted only by its image path.
    EXPECT_EQ(sim.Count("/photo/502.jpg") + sim.Count("/photo/501.gif"), 0u);
    EXPECT_EQ(Document()[1].status, "download");
}

TEST_F(PhotoDetailsTest, ImageFailures)
{
    struct Case {
        const char* name;
        sim::Fault fault;
        const char* status;
        const char* line;
    };
    // A 404 logs that the data is lost; a dropped connection or a 500 logs a read failure; both
    // mark the photo "missing". An empty body leaves the photo "not download" and logs no line.
    const Case cases[] = {
        {"404", sim::Fault::WithStatus(404), "missing", "[照片]数据已丢失, 编号2."},
        {"dropped", sim::Fault::DropConnection(), "missing", "[照片]读取数据失败, 编号2."},
        {"error page", sim::Fault::WithStatus(500), "missing", "[照片]读取数据失败, 编号2."},
        {"empty", sim::Fault::Empty(), "not download", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the downloaded files so that each case fetches the image again, instead of
        // skipping a file already on disk.
        std::filesystem::remove_all(Pictures());
        sim.SetFault("image.5460.net", "/photo/502.jpg", c.fault);
        Update(2);
        auto doc = Document();
        ASSERT_EQ(doc.size(), 3u);
        EXPECT_EQ(doc[1].status, c.status);
        EXPECT_FALSE(std::filesystem::exists(Pictures() + "/2.jpg"));
        if (c.line) {
            EXPECT_TRUE(Logged(c.line));
        }
        // A failure on photo 2's image leaves photo 1 downloaded.
        EXPECT_EQ(doc[2].status, "download");
        sim.ClearFaults();
    }
}

TEST_F(PhotoDetailsTest, OnlyTheListedPhotosFollowingTheirNewNumbers)
{
    Update(0);
    // Photo 1 gets a comment and is listed first, before the stop mark.
    sim.Edit([](sim::Scenario& s) {
        auto& photos = s.Class("301").photos;
        photos[1].comments.push_back({"王五", "43", "t", "新"});
        // The swap lists photo 1 first, ahead of photo 2, which is the stop mark.
        std::swap(photos[0], photos[1]);
    });
    sim.ClearLog();

    // Photo 1 has custo_id 1 until the merge renumbers it to 3.
    Update(2, {"1"});

    // Photo 1 takes 3, the next number, and the last element takes 4.
    EXPECT_EQ(CustoIds(Document()), (Ids{"last:1/4", "1/3", "2/2"}));
    EXPECT_EQ(sim.Count("/photo/501.gif"), 1u);
    EXPECT_EQ(sim.Count("/photo/502.jpg"), 0u);
    // Only the one listed photo has its details read, so the total in the progress line is 1.
    EXPECT_TRUE(Logged("[照片]开始读取1/1..."));
    EXPECT_EQ(Document()[1].status, "download");
}

TEST_F(PhotoDetailsTest, CommentPagesWithoutTables)
{
    Update(0);
    // Two header cells and no comment table: the stored comments stay, the
    // photo becomes unread for the one comment more.
    sim.Edit([](sim::Scenario& s) {
        const std::string header = "<td bgcolor=\"#96B7C5\"><p class=\"unnamed3\" style=\"line-height: 150%; "
                                   "margin-left: '20'; color: #FFFFFF;\">评论内容</td>";
        // The comment page is replaced with two header cells and no comment table.
        s.Class("301").photos[0].rawCommentPage = "<html>" + header + header + "</html>";
    });
    store->StartUpdate(CStringArray(), 0); // nothing new: no mark changes
    // StartUpdate runs asynchronously; the test pumps until the second code 7 (the first came from
    // Update(0)) and until the store is idle, so before is taken only after that run.
    ASSERT_TRUE(PumpUntil([&] { return PostedCount(7) == 2 && !store->IsBusy(); }));
    auto before = Document();

    Update(2, {"2"});

    auto doc = Document();
    EXPECT_EQ(doc[1].id, "2");
    EXPECT_EQ(doc[1].commentNum, "1");
    // A page without a comment table keeps the stored comment text, while the count rises and the
    // photo becomes unread again.
    EXPECT_EQ(doc[1].comment, before[1].comment);
    EXPECT_EQ(doc[1].read, "0");
    EXPECT_EQ(store->GetNewCommentCount(), 1);
}

TEST_F(PhotoDetailsTest, StopDuringTheDetails)
{
    Update(0);
    auto gate = std::make_shared<sim::Gate>();
    // Holds the request for photo 2's image at the gate until the test opens it.
    sim.SetFault("image.5460.net", "/photo/502.jpg", sim::Fault::StallAt(gate));
    CStringArray none;
    store->StartUpdate(none, 2);
    // The run sends its progress to this thread before it reaches the image.
    ASSERT_TRUE(PumpUntil([&] { return gate->Arrivals() >= 1; }));
    // The stop is requested while the fetch is held, so the run sees it as soon as the gate opens.
    store->StopUpdate();
    gate->Open();
    ASSERT_TRUE(PumpUntil([&] { return PostedCount(7) == 2 && !store->IsBusy(); }));

    auto log = ClassLog(schoolClass);
    EXPECT_TRUE(Logged("[照片]更新被中断."));
    EXPECT_EQ(log.back(), "[照片]更新已停止.");
    // The run ends before photo 2's progress line is logged.
    EXPECT_FALSE(Logged("[照片]开始读取2/2..."));
    // The interrupted photo is not written back.
    EXPECT_EQ(Document()[1].status, "not download");
    EXPECT_EQ(Sent(), (std::vector<int>{18, 18, 18}));
}

} // namespace
} // namespace tavrin::test
