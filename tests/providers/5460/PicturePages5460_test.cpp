/*
 * Tests how the photo store renders its thumbnail, detail and upload pages from stored photos and
 * template files, reading the results back through ScriptValues. Stored builds photo records whose
 * upload time grows with the number, so the list's newest-first order runs from the highest number
 * down. SplitList cuts a page's list value into items. WritePicture puts a small JPEG into the
 * pictures folder, so only a photo whose file is on disk shows its own picture; the others get
 * placeholder images from the images folder.
 */
#include "tests/providers/5460/PhotoFixture.h"

#include "platform/base/FileApi.h"

#include <filesystem>
#include <fstream>

namespace tavrin::test {
namespace {

// Prefix of every placeholder picture the pages use; each expected placeholder is this prefix plus
// an image name.
const char kImages[] = "../../../../styles/5460/default/images/";

// Builds a stored photo whose id and custoId are both the number's text. The number also sets the
// upload minute, so it suits numbers below 60: 5 gives 10:05 and 25 gives 10:25.
StoredPhoto Stored(int n, const std::string& status, const std::string& fileName)
{
    StoredPhoto p;
    p.custoId = p.id = std::to_string(n);
    p.status = status;
    p.fileName = fileName;
    p.title = "照片" + p.id;
    // Newest first in the list (it sorts by upload time, descending).
    p.uploadTime = "2006-01-01 10:" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    p.click = "3";
    p.commentNum = "1";
    p.uploadUser = "李四";
    p.rank = "7";
    return p;
}

// Splits a list value at each "`|" separator. An empty list yields no items, and a trailing
// separator yields a final empty item; "a`|b" gives {"a", "b"}.
std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> out;
    if (list.empty())
        return out;
    size_t p = 0;
    for (;;) {
        size_t q = list.find("`|", p);
        // When no separator is left, npos takes the rest of the string as the last item.
        out.push_back(list.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos)
            return out;
        // Steps over both characters of the separator.
        p = q + 2;
    }
}

class PhotoPagesTest : public PhotoTest {
protected:
    // Creates the pictures folder first, then writes an 8x8 JPEG into it under the given name.
    void WritePicture(const std::string& name)
    {
        std::filesystem::create_directories(Pictures());
        std::ofstream(Pictures() + "/" + name, std::ios::binary) << JpegBytes(8, 8);
    }
};

// Stores 25 photos, numbered 25 down to 1. With pages of 10 there are 3 pages (25 / 10 rounded
// up), and the last page holds only the five oldest photos, 5 down to 1.
TEST_F(PhotoPagesTest, ThumbnailPaging)
{
    std::vector<StoredPhoto> photos;
    for (int n = 25; n >= 1; --n)
        photos.push_back(Stored(n, "download", std::to_string(n) + ".jpg"));
    StorePhotos(photos);
    ASSERT_EQ(store->GetItemCount(), 25);

    // Start 20 with page size 10 lands on page 3 of 3, and the last argument comes back unchanged
    // as row_length.
    auto values = ScriptValues(store->RenderThumbnails(20, 10, 4));
    EXPECT_EQ(values["position"], "当前: 3/3");
    EXPECT_EQ(values["row_length"], "4");
    EXPECT_EQ(SplitList(values["file_list"]),
              (std::vector<std::string>{"s_5.jpg", "s_4.jpg", "s_3.jpg", "s_2.jpg", "s_1.jpg"}));
    EXPECT_EQ(SplitList(values["id_list"]), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(SplitList(values["title_list"]).size(), 5u);

    // Start 0 gives the first page, which holds a full ten entries.
    values = ScriptValues(store->RenderThumbnails(0, 10, 4));
    EXPECT_EQ(values["position"], "当前: 1/3");
    EXPECT_EQ(SplitList(values["file_list"]).size(), 10u);
    // A page size of 0 is taken as 1.
    EXPECT_EQ(ScriptValues(store->RenderThumbnails(3, 0, 4))["position"], "当前: 4/25");
}

TEST_F(PhotoPagesTest, PlaceholdersByDownloadState)
{
    // Photo 5 is downloaded and its file exists. Photo 4 is marked downloaded but its file is
    // absent. Photo 3 is downloaded but has no file name. Photo 2 has no status, and photo 1 has
    // the status "missing".
    StorePhotos({Stored(5, "download", "5.jpg"), Stored(4, "download", "4.jpg"), Stored(3, "download", ""),
                 Stored(2, "", ""), Stored(1, "missing", "1.jpg")});
    WritePicture("5.jpg"); // 4.jpg was removed from the folder
    struct Case {
        const char* custoId;
        std::string detail;
        std::string thumbnail;
    };
    // Expected pictures in the list's newest-first order. Only photo 5 shows its own file on both
    // pages. Photo 4 keeps its own thumbnail name, but its detail page shows the download
    // placeholder. Photos with no file name, or marked missing, get placeholder thumbnails.
    const Case cases[] = {
        {"5", "5.jpg", "s_5.jpg"},
        {"4", std::string(kImages) + "download.png", "s_4.jpg"},
        {"3", std::string(kImages) + "download.png", std::string(kImages) + "s_missing.png"},
        {"2", std::string(kImages) + "not download.png", std::string(kImages) + "s_not download.png"},
        {"1", std::string(kImages) + "missing.png", std::string(kImages) + "s_missing.png"},
    };
    auto thumbnails = SplitList(ScriptValues(store->RenderThumbnails(0, 10, 4))["file_list"]);
    ASSERT_EQ(thumbnails.size(), 5u);
    // The thumbnails come in the same order as the cases, so index i pairs each case with its
    // entry in the list.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].custoId);
        EXPECT_EQ(ScriptValues(store->RenderDetailPage(cases[i].custoId, 640))["file_name"], cases[i].detail);
        EXPECT_EQ(thumbnails[i], cases[i].thumbnail);
    }
}

// The site's comment rows, as stored: each author and time stay on a row of
// their own before the text, in a table the page can lay out.
TEST_F(PhotoPagesTest, CommentsKeepTheirAuthorsOnARowBeforeTheText)
{
    StoredPhoto p = Stored(2, "download", "2.jpg");
    p.comment = "<tr><td>王五 2006-06-11 12:00</td></tr><tr><td>Nice photo!</td></tr>";
    StorePhotos({p});
    const std::string comment = ScriptValues(store->RenderDetailPage("2", 640))["comment"];
    EXPECT_EQ(comment, "<table><tr><td>王五 2006-06-11 12:00</td></tr><tr><td>Nice photo!</td></tr></table>");
    // An empty comment must give an empty value, not an empty table.
    p.comment.clear();
    StorePhotos({p});
    EXPECT_EQ(ScriptValues(store->RenderDetailPage("2", 640))["comment"], "");
}

TEST_F(PhotoPagesTest, DetailFields)
{
    StoredPhoto p = Stored(2, "download", "2.jpg");
    p.title = "他说\"好\"";
    // The comment mixes allowed bold markup, quotes and a backslash with a script tag and a
    // javascript: link. The script tag and the link must go; the rest must survive.
    p.comment = "<b>王五</b>说\"好\"\\<script>alert(1)</script><img src=\"javascript:x()\">";
    // The paragraph's onclick attribute must be dropped, leaving a bare paragraph tag.
    p.description = "<p onclick=\"x()\">毕业</p>";
    // A second, older photo makes the list two long, so photo 2 is at position 1 of 2.
    StorePhotos({p, Stored(1, "", "")});

    CString page = store->RenderDetailPage("2", 640);
    auto values = ScriptValues(page);
    EXPECT_EQ(values["tile"], "他说\"好\"");
    EXPECT_EQ(values["comment"].find("<script"), std::string::npos);
    EXPECT_EQ(values["comment"].find("javascript:"), std::string::npos);
    EXPECT_NE(values["comment"].find("<b>王五</b>说\"好\"\\"), std::string::npos);
    // The comment rows inside a table of their own.
    EXPECT_EQ(values["comment"].rfind("<table>", 0), 0u) << values["comment"];
    EXPECT_EQ(values["description"], "<p>毕业</p>");
    EXPECT_EQ(values["view_width"], "640");
    EXPECT_EQ(values["position"], "当前: 1/2");
    EXPECT_EQ(values["upload_time"], "2006-01-01 10:02");
    EXPECT_EQ(values["upload_user"], "李四");
    EXPECT_EQ(values["rank"], "7");
    EXPECT_EQ(values["click"], "3");
    EXPECT_EQ(values["comment_num"], "1");
    // Quotes reach the page escaped, never bare.
    EXPECT_NE(page.Find("他说\\\"好\\\""), -1);

    // An unknown id gives position 0 of 2, an empty title and the not-downloaded placeholder
    // picture.
    values = ScriptValues(store->RenderDetailPage("9", 800));
    EXPECT_EQ(values["position"], "当前: 0/2");
    EXPECT_EQ(values["tile"], "");
    EXPECT_EQ(values["file_name"], std::string(kImages) + "not download.png");
}

TEST_F(PhotoPagesTest, MissingTemplatesAndBlocks)
{
    StorePhotos({Stored(1, "", "")});
    // The templates live under the fixture's temporary folder, so removing or overwriting them
    // here changes only this test's pages.
    const std::filesystem::path styles = dir.Path() / "styles";
    std::filesystem::remove(styles / "common" / "thumbnail.html");
    // Without the common thumbnail template, the thumbnail page is empty. Templates that have no
    // data block come back exactly as written.
    EXPECT_TRUE(store->RenderThumbnails(0, 10, 4).IsEmpty());
    const std::string plain = "<html>no data block</html>";
    std::ofstream(styles / "5460" / "default" / "picture.html", std::ios::binary) << plain;
    std::ofstream(styles / "5460" / "default" / "upload_picture.html", std::ios::binary) << plain;
    EXPECT_EQ(store->RenderDetailPage("1", 640), CString(plain.c_str()));
    EXPECT_EQ(store->RenderUploadPage(), CString(plain.c_str()));
}

TEST_F(PhotoPagesTest, UploadPageClassesAndSchools)
{
    // The fixture's class has the value 301, as the expected boxes show. Two more classes are
    // added; the third has a name that needs escaping and belongs to a second school.
    account.SetUserId("42");
    schoolClass->SetName("三班");
    schoolClass->SetSchoolId("1");
    schoolClass->SetSchoolName("一中");
    CSchoolClass* second = AddClass("302");
    second->SetName("四班");
    second->SetSchoolId("1");
    second->SetSchoolName("一中");
    CSchoolClass* third = AddClass("303");
    third->SetName("五班 <b>&");
    third->SetSchoolId("2");
    third->SetSchoolName("二中\"");

    auto values = ScriptValues(store->RenderUploadPage());
    // Only the fixture's own class is checked; each added class gets an unchecked box, in the
    // order it was added.
    EXPECT_EQ(values["class_boxes"],
              "<input type=\"checkbox\" name=\"classList\" value=\"301\" checked>三班<br>"
              "<input type=\"checkbox\" name=\"classList\" value=\"302\">四班<br>"
              "<input type=\"checkbox\" name=\"classList\" value=\"303\">五班&nbsp;&lt;b&gt;&amp;<br>");
    // Names are escaped as XML text: blanks become "&nbsp;", quotes stay.
    EXPECT_EQ(values["school_boxes"],
              "<input type=\"checkbox\" name=\"classList\" value=\"-1\" >一中<br>"
              "<input type=\"checkbox\" name=\"classList\" value=\"-2\" >二中\"<br>");
    // Three class boxes plus one box per distinct school id (1 and 2) make five.
    EXPECT_EQ(values["box_count"], "5");
    // Lists every box value in box order, each followed by a bar; schools appear as their id
    // negated.
    EXPECT_EQ(values["go_list"], "GO:301|302|303|-1|-2|");
    EXPECT_EQ(values["user_id"], "42");
}

} // namespace
} // namespace tavrin::test
