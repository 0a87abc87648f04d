// The photo viewer on photos the program downloaded itself: the class's
// album on the simulated 5460 site, read by the toolbar's update with the
// pictures, one held back while its photo's page shows the placeholder,
// then shown in the page shown again; the photo row's menu shows the
// thumbnail page, F7 opens the viewer and F9 steps, its page's link shows
// its own thumbnail page, every column whole; the class deleted from the
// menu, then F9 in the viewer: it hides and the program runs on. Photos are
// found by colour.
#include "platform/base/CodePage.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/PhotoPixels.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/sim/Scenario.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

using namespace tavrin::test;

namespace {

constexpr int kPhotos = 40;
// Site numbers of photo n: its record and its comment page (the picture's name).
int PhotoId(int n) { return 3000 + n; }
int CommentId(int n) { return 6000 + n; }

// The placeholder picture's own colour; the page's boxes have thin borders of it.
constexpr unsigned kPlaceholder = 0xC8D8EC;
// Bands of the frame's own area below the bars: the tab strip and the rows.
constexpr int kTabs0 = 25, kTabs1 = 60, kHeader0 = 50, kHeader1 = 70, kRows0 = 55, kRows1 = 200;

class PhotoViewerEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseDemoSite();
        m_folder.WriteConfig({{"update", "after_startup", "0"}, {"update", "period", "0"}, {"app_update", "startup", "0"}});
        // The album, newest first; each picture one flat colour on the image host.
        m_sim.Edit([](tavrin::sim::Scenario& s) {
            tavrin::sim::SchoolClass* c = s.FindClass("20001");
            ASSERT_NE(c, nullptr);
            for (int n = kPhotos; n >= 1; --n) {
                tavrin::sim::Photo p;
                p.id = std::to_string(PhotoId(n));
                p.commentId = std::to_string(CommentId(n));
                char title[32];
                std::snprintf(title, sizeof title, "照片%03d", n);
                p.title = title;
                p.uploadUser = "张三";
                p.uploadUserId = "77";
                p.uploadTime = "06-06-01 10:20";
                p.click = "1";
                p.rank = "7";
                p.imageUrl = "http://image.5460.net/photo/" + p.commentId + ".jpg";
                c->photos.push_back(p);
            }
        });
        for (int n = 1; n <= kPhotos; ++n)
            m_sim.AddFile("http://image.5460.net/photo/" + std::to_string(CommentId(n)) + ".jpg",
                          FlatJpeg(200, 150, PhotoColour(n)), "image/jpeg");
    }
    std::filesystem::path ClassPath() const { return std::filesystem::path(m_folder.Path()) / "accounts/demo/20001"; }
    std::string ClassFile(const char* name) const { return TempDir::Read(ClassPath() / name); }
    // Every photo's picture on disk and marked downloaded.
    bool AllDownloaded() const
    {
        const std::string xml = ClassFile("picture.xml");
        size_t marks = 0;
        for (size_t at = xml.find("status=\"download\""); at != std::string::npos;
             at = xml.find("status=\"download\"", at + 1))
            ++marks;
        if (marks != kPhotos)
            return false;
        for (int n = 1; n <= kPhotos; ++n)
            if (!std::filesystem::exists(ClassPath() / "pictures" / (std::to_string(PhotoId(n)) + ".jpg")))
                return false;
        return true;
    }
    // The picture a photo page names (a photo's file or a placeholder).
    std::string PageFile(const char* name) const
    {
        std::smatch m;
        const std::string page = ClassFile(name);
        return std::regex_search(page, m, std::regex("file_name = \"([^\"]*)\"")) ? m[1].str() : std::string();
    }
    // The photo a photo page is about, by its title ("照片<n>"), 0 when none.
    int PageTitlePhoto(const char* name) const
    {
        std::smatch m;
        const std::string page = ClassFile(name);
        return std::regex_search(page, m, std::regex("tile = \"照片([0-9]+)\"")) ? std::stoi(m[1]) : 0;
    }
    // The photo a page shows, 0 when none.
    int PagePhoto(const char* name) const
    {
        std::smatch m;
        const std::string file = PageFile(name);
        return std::regex_match(file, m, std::regex("([0-9]+)\\.jpg")) ? std::stoi(m[1]) - 3000 : 0;
    }
    // The photos of the thumbnail page, in page order.
    std::vector<int> PagePhotos() const
    {
        std::vector<int> photos;
        const std::string page = ClassFile("thumbnail.html");
        const std::regex thumb("s_([0-9]+)\\.jpg");
        for (auto it = std::sregex_iterator(page.begin(), page.end(), thumb); it != std::sregex_iterator(); ++it)
            photos.push_back(std::stoi((*it)[1]) - 3000);
        return photos;
    }
    // The end of the last link on the first line of a page (the viewer's
    // photo page: its title, position and the links to step and to the
    // thumbnails, all in the link colour).
    bool LastLinkOfFirstLine(unsigned long window, int* x, int* y)
    {
        constexpr unsigned kLink = 0x1F4E8C;
        return Eventually([&] {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, w, h, "viewer-sim-links");
            auto link = [&](int column, int row) { return Near(shot[static_cast<size_t>(row) * w + column], kLink); };
            int top = -1, right = -1;
            for (int row = 0; row < h && (top < 0 || row < top + 12); ++row)
                for (int column = 0; column < w; ++column)
                    if (link(column, row)) {
                        if (top < 0)
                            top = row;
                        right = std::max(right, column);
                    }
            if (top < 0)
                return false;
            // The middle of the last word's rows.
            int first = -1, last = -1;
            for (int row = top; row < std::min(h, top + 20); ++row)
                for (int column = std::max(0, right - 20); column <= right; ++column)
                    if (link(column, row)) {
                        first = first < 0 ? row : first;
                        last = row;
                    }
            *x = right - 6;
            *y = (first + last) / 2;
            return true;
        });
    }
    bool ShowsPhoto(unsigned long window, int n, int minPixels, const std::string& name)
    {
        return tavrin::test::ShowsPhoto(m_x, window, n, minPixels, name);
    }
};

} // namespace

TEST_F(PhotoViewerEndToEnd, DownloadedPhotosShowInTheViewerAndItForgetsTheirDeletedClass)
{
    // The newest photo's picture, the first the update downloads, is held:
    // no photo has its picture until it is let go.
    auto picture = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", "/photo/" + std::to_string(CommentId(kPhotos)) + ".jpg", tavrin::sim::Fault::StallAt(picture));
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForSplashGone(window));

    // The class's updates read the album and download every picture. (A
    // click while the tree is still being filled may miss the class.)
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        ASSERT_TRUE(ClickDemoClass(window));
        m_x.Click(window, kRefreshX, kButtonY);
        started = Eventually([&] { return m_sim.Count("/gy5460/jsp/picture/picture.jsp") > 0; }, 10);
    }
    int cw = 0, ch = 0;
    m_x.Capture(window, cw, ch, started ? "viewer-sim-update" : "viewer-sim-update-missing");
    ASSERT_TRUE(started);

    // The album's rows are listed while the picture is held: the photo's
    // page shows the placeholder, on screen too (its colour over more than
    // the thin borders of the page's boxes).
    ASSERT_TRUE(picture->WaitArrivals(1));
    int tx = 0, ty = 0;
    ASSERT_TRUE(WaitForText(window, "照片(40/40)", false, kTabs0, kTabs1, "viewer-sim-held-tab", &tx, &ty));
    m_x.Click(window, tx + 10, ty + 6);
    ASSERT_TRUE(WaitForText(window, "上传者", false, kHeader0, kHeader1, "viewer-sim-held-list"));
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitForText(window, "张三", true, kRows0, kRows1, "viewer-sim-held-row", &rx, &ry));
    m_x.Click(window, rx + 10, ry + 6);
    ASSERT_TRUE(Eventually([&] { return PageFile("picture.htm").find("not download.png") != std::string::npos; }))
        << PageFile("picture.htm");
    const int held = PageTitlePhoto("picture.htm");
    ASSERT_NE(held, 0);
    EXPECT_GE(CountWhen(window, kPlaceholder, [](int n) { return n >= 7000; }, "viewer-sim-held-placeholder"), 7000);

    // The picture arrives: the page shown again is the photo's, and so is
    // the pane, not the placeholder it showed under the same page name.
    picture->Open();
    ASSERT_TRUE(Eventually([&] { return AllDownloaded(); }, 120))
        << m_sim.Count("/gy5460/jsp/picture/picture.jsp") << " index pages, "
        << m_sim.Count("/gy5460/jsp/picture/newpictureview.jsp") << " photo pages\n"
        << ClassFile("picture.xml").substr(0, 2000);
    EXPECT_EQ(m_sim.Count("/gy5460/jsp/picture/newpictureview.jsp"), static_cast<size_t>(kPhotos));
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture.htm") == held; })) << PageFile("picture.htm");
    EXPECT_TRUE(ShowsPhoto(window, held, 20000, "viewer-sim-arrived"));
    EXPECT_LT(CountWhen(window, kPlaceholder, [](int n) { return n < 7000; }, "viewer-sim-arrived-pane"), 7000);
    // The other updates end too: a busy class cannot be deleted.
    ASSERT_TRUE(Eventually([&] {
        int cw = 0, ch = 0;
        return !StopEnabled(m_x.Capture(window, cw, ch), cw, ch);
    }, 60));
    // The photo seen while its picture was held is read.
    ASSERT_TRUE(WaitForText(window, "照片(39/40)", false, kTabs0, kTabs1, "viewer-sim-tab", &tx, &ty));
    m_x.Click(window, tx + 10, ty + 6);
    ASSERT_TRUE(WaitForText(window, "上传者", false, kHeader0, kHeader1, "viewer-sim-list"));

    // 缩略图 of the photo row's menu: the thumbnail page in the display pane.
    ASSERT_TRUE(WaitForText(window, "张三", true, kRows0, kRows1, "viewer-sim-row", &rx, &ry));
    ASSERT_TRUE(PopupItem(window, rx + 10, ry + 6, 3, 0, "缩略图", "viewer-sim-row-menu", true));
    ASSERT_TRUE(Eventually([&] { return !PagePhotos().empty(); }));
    const std::vector<int> page = PagePhotos();
    EXPECT_LT(page.size(), static_cast<size_t>(kPhotos));
    EXPECT_TRUE(ShowsPhoto(window, page.front(), 2000, "viewer-sim-thumbnails"));
    EXPECT_TRUE(ShowsPhoto(window, page.back(), 2000, "viewer-sim-thumbnails"));

    // F7 on the list: the viewer on the photo of the clicked row, F9 the next.
    m_x.Click(window, rx + 10, ry + 6);
    ASSERT_TRUE(Eventually([&] { return PagePhoto("picture.htm") != 0; }));
    m_x.Key("F7");
    const unsigned long viewer = m_x.WaitForWindow(tavrin::GbkToUtf8("照片查看"), run.Pid());
    ASSERT_NE(viewer, 0u) << run.Output();
    ASSERT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") != 0; }));
    const int first = PagePhoto("picture_viewer.htm");
    EXPECT_EQ(first, PagePhoto("picture.htm"));
    EXPECT_TRUE(ShowsPhoto(viewer, first, 20000, "viewer-sim-first"));
    m_x.Key("F9");
    ASSERT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") != first; }));
    const int second = PagePhoto("picture_viewer.htm");
    EXPECT_TRUE(ShowsPhoto(viewer, second, 20000, "viewer-sim-second"));
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture.htm") == second; }));

    // 缩略图 of the viewer's page: the thumbnail page of the maximised viewer.
    // Every column of its first row shows whole, the last one too (it was
    // cut at the right edge under a horizontal scroll bar).
    const std::string panePage = ClassFile("thumbnail.html");
    int lx = 0, ly = 0;
    ASSERT_TRUE(LastLinkOfFirstLine(viewer, &lx, &ly));
    m_x.Click(viewer, lx, ly);
    ASSERT_TRUE(Eventually([&] { return ClassFile("thumbnail.html") != panePage && !PagePhotos().empty(); }));
    std::smatch rowLength;
    const std::string thumbnails = ClassFile("thumbnail.html");
    ASSERT_TRUE(std::regex_search(thumbnails, rowLength, std::regex("row_length = \"([0-9]+)\"")));
    const size_t columns = std::stoul(rowLength[1]);
    const std::vector<int> grid = PagePhotos();
    ASSERT_GE(grid.size(), columns);
    ASSERT_GE(columns, 2u);
    EXPECT_TRUE(ShowsPhoto(viewer, grid[columns - 1], 2000, "viewer-sim-viewer-thumbnails"));
    int vw = 0, vh = 0;
    const std::vector<unsigned> shot = m_x.Capture(viewer, vw, vh);
    // A thumbnail is 120 x 90; JPEG softens a few of its edge pixels.
    for (size_t i = 0; i < columns; ++i)
        EXPECT_GE(CountNear(shot, PhotoColour(grid[i])), 120 * 88) << "column " << i + 1 << " of " << columns;

    // 班级 > 删除 in the main window (under the maximised viewer), confirmed.
    m_x.Activate(window);
    ASSERT_TRUE(m_x.WaitForFocus(window));
    m_x.Key("F10");
    m_x.Key("c");
    m_x.Key("d");
    const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid());
    ASSERT_NE(box, 0u) << run.Output();
    int bw = 0, bh = 0;
    m_x.CapturePainted(box, bw, bh, "viewer-sim-delete-asked");
    ClickBoxButton(m_x, box, true);
    ASSERT_TRUE(Eventually([&] { return !m_x.IsShown(box); }));
    ASSERT_TRUE(m_x.IsShown(viewer));

    // F9 in the viewer: its class is gone, so it hides; nothing else happens.
    m_x.Activate(viewer);
    ASSERT_TRUE(m_x.WaitForFocus(viewer));
    const std::string shown = ClassFile("picture_viewer.htm");
    m_x.Key("F9");
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(viewer); }));
    EXPECT_EQ(ClassFile("picture_viewer.htm"), shown);
    EXPECT_TRUE(run.Running());

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}
