// The demo's sites on their own protocol, as a browser sees them: what the
// user posts, replies, notes, comments and uploads shows at the top of its
// list with the current time and an id of its own, and a second run on the
// same state folder goes on from the first.
#include "providers/5460/PhotoUpload.h"
#include "providers/5460/site.h"
#include "providers/chinaren/site.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Fetch.h"
#include "tests/sim/Showcase.h"
#include "tests/sim/SiteState.h"
#include "tests/sim/chinaren/SiteChinaRen.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>

namespace tavrin::sim {
namespace {

// Requests always go to the simulator's port (see Get and Post), so these URLs only pick the host
// and path that the simulator routes on: kWeb for the 5460 pages, kClass and kAlbum for the
// ChinaRen class and album pages.
const std::string kWeb = std::string("http://") + tavrin::p5460::kWebHost1 + tavrin::p5460::kBasePath;
const std::string kClass = std::string("http://") + tavrin::chinaren::kClassHost;
const std::string kAlbum = std::string("http://") + tavrin::chinaren::kAlbumHost;
// kForm is passed to Fetch as a whole header line. kBoundary must match the boundary named in the
// multipart Content-Type header that the upload calls pass to Post.
const char kForm[] = "Content-Type: application/x-www-form-urlencoded";
const char kBoundary[] = "----showcase";

// Returns the first capture group of each match, in page order, so the pattern needs a group
// around the wanted text; no match gives an empty vector.
std::vector<std::string> All(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (std::sregex_iterator m(text.begin(), text.end(), re), end; m != end; ++m)
        found.push_back((*m)[1].str());
    return found;
}

// The time now in the format, or a minute later when the clock passed one.
bool IsNow(const std::string& shown, const char* format, std::time_t before)
{
    // TimeText(format, before) formats the moment taken before the action, and TimeText(format)
    // formats the current time. Accepting either covers a minute boundary crossed in between: with
    // before at 12:59:59 and the check at 13:00:01, both "12:59" and "13:00" pass.
    return shown == TimeText(format, before) || shown == TimeText(format);
}

// Builds each plain field part, then a single file part typed image/jpeg, then the closing
// boundary with its trailing "--". Every part starts with "--" plus kBoundary, and a blank CRLF
// line separates its headers from its value.
std::string Multipart(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& fileField,
                      const std::string& fileName, const std::string& bytes)
{
    std::string body;
    for (const auto& [name, value] : fields)
        body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value + "\r\n";
    body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + fileField +
            "\"; filename=\"" + fileName + "\"\r\nContent-Type: image/jpeg\r\n\r\n" + bytes + "\r\n";
    return body + "--" + kBoundary + "--\r\n";
}

// Both showcase sites on one simulator, as the standalone runner serves them.
struct Sites {
    // Installs the 5460 site and seeds the showcase scenario on the simulator, then seeds the
    // ChinaRen site on the same simulator.
    Sites()
    {
        p5460::Install(sim);
        SeedShowcase(sim);
        chinaren::SeedShowcase(site, sim);
    }
    int Port() const { return sim.Port(); }

    // sim is declared before site, and members are constructed in declaration order, so site{sim}
    // always receives a constructed simulator.
    Simulator sim;
    chinaren::Site site{sim};
};

class ShowcaseSites : public ::testing::Test {
protected:
    // The sites are held by pointer so that the second-run test can replace both of them with a
    // freshly seeded pair.
    ShowcaseSites() : m_sites(std::make_unique<Sites>()) {}

    Fetched Get(const std::string& url, const std::string& cookie)
    {
        // The cookie line is sent as the only extra header; Post adds the content type after it.
        return Fetch(m_sites->Port(), "GET", url, "", {cookie});
    }
    Fetched Post(const std::string& url, const std::string& body, const std::string& cookie,
                 const std::string& type = kForm)
    {
        return Fetch(m_sites->Port(), "POST", url, body, {cookie, type});
    }
    std::string SignIn5460()
    {
        // Signs in with the demo credentials, sending a dummy header in place of a cookie. The
        // loop matches header names without regard to case and keeps only a Set-Cookie whose value
        // starts with the session cookie's name. It cuts at the first ';' to drop attributes, so
        // "<name>=abc; Path=/" becomes "Cookie: <name>=abc".
        const Fetched f = Post(kWeb + "login/login.jsp", "username=demo&passwd=demo", "X-None: 1");
        for (const auto& [key, value] : f.headers)
            if (ToLower(key) == "set-cookie" && value.rfind(p5460::kSessionCookie, 0) == 0)
                return "Cookie: " + value.substr(0, value.find(';'));
        // An empty result means no session cookie came back, and callers assert on that.
        return {};
    }
    std::string SignInChinaRen()
    {
        // No login request is made: the session is opened straight on the simulator, and its value
        // is wrapped as a Cookie header line.
        return std::string("Cookie: ") + chinaren::kSessionCookie + "=" +
               m_sites->sim.OpenSession(chinaren::SessionName("crdemo"));
    }
    // The 5460 board's first page, and its regular messages' ids in order.
    std::string Board5460(std::vector<std::string>& regular)
    {
        // Uses m_cookie, so the test must have signed in before calling this.
        const std::string page = Get(kWeb + "liuyan/liuyan.jsp?classID=20001&PageNum=1", m_cookie).body;
        regular = All(page, "liuyanID=([0-9]+)&classID");
        // The pinned messages come first on the page. Dropping kShowcasePinned ids leaves
        // regular[0] as the topmost regular message.
        regular.erase(regular.begin(), regular.begin() + kShowcasePinned);
        return page;
    }
    // The block of a message on a list page.
    static std::string BlockOf(const std::string& page, const std::string& id)
    {
        // The trailing '&' keeps id 12 from matching liuyanID=123. The block then runs from the
        // nearest "<table" before the link to the first "</table>" after it.
        const size_t at = page.find("liuyanID=" + id + "&");
        const size_t start = page.rfind("<table", at);
        // A missing id gives an empty block, so the find checks on it fail instead of matching
        // some other message.
        return at == std::string::npos ? std::string() : page.substr(start, page.find("</table>", at) - start);
    }
    // Every id the 5460 site holds.
    std::vector<std::string> Ids5460()
    {
        // Reads under the simulator's Edit. Ids are collected across every class: messages, their
        // replies, notes, photos, and each photo's comment id. Duplicates are kept so that callers
        // can compare the count against a set of the same ids.
        return m_sites->sim.Edit([](Scenario& s) {
            std::vector<std::string> ids;
            for (const SchoolClass& c : s.classes) {
                for (const Message& m : c.messages) {
                    ids.push_back(m.id);
                    for (const Reply& r : m.replies)
                        ids.push_back(r.id);
                }
                for (const Note& n : c.notes)
                    ids.push_back(n.id);
                for (const Photo& p : c.photos)
                    ids.insert(ids.end(), {p.id, p.commentId});
            }
            return ids;
        });
    }

    std::unique_ptr<Sites> m_sites;
    // Cookie header line used by every Get and Post in a test; each test sets it by signing in.
    std::string m_cookie;
};

TEST_F(ShowcaseSites, A5460PostReplyNoteCommentAndUploadShowAtTheTopNowWithIdsOfTheirOwn)
{
    m_cookie = SignIn5460();
    ASSERT_FALSE(m_cookie.empty());
    // Taken before any action, so that IsNow can accept a time from the minute this test started.
    const std::time_t before = std::time(nullptr);
    std::vector<std::string> regular;

    // A message arrives, then the user posts one.
    AddLive5460(m_sites->sim);
    // The arrival is added first, so a correct board lists the user's post above it: regular[0] is
    // the post and regular[1] the arrival.
    ASSERT_EQ(Post(kWeb + "liuyan/input.jsp", "classID=20001&Subject=" + UrlEncode("聚会") + "&Info=" +
                                                  UrlEncode("大家好"),
                   m_cookie)
                  .status,
              200);
    std::string page = Board5460(regular);
    ASSERT_GE(regular.size(), 2u);
    const std::string posted = regular[0];
    std::string block = BlockOf(page, posted);
    EXPECT_NE(block.find("聚会"), std::string::npos) << block;
    // The first style59 span in the block is the message's own time.
    const std::vector<std::string> times = All(block, "<span class=\"style59\">([^<]*)</span>");
    ASSERT_FALSE(times.empty());
    EXPECT_TRUE(IsNow(times[0], "%Y-%m-%d %H:%M", before)) << times[0];
    const std::string arrived = regular[1];
    EXPECT_NE(posted, arrived);

    // A reply to a message far down the board lifts it to the top, with the
    // count grown and the reply listed first on its own page.
    const std::string old =
        m_sites->sim.Edit([](Scenario& s) { return s.FindClass("20001")->messages[kShowcasePinned + 40].id; });
    // old lies kShowcasePinned + 40 entries into the stored list, so the reply has to move it up
    // past many messages.
    ASSERT_EQ(Post(kWeb + "liuyan/inputCritique.jsp", "classID=20001&liuyanID=" + old + "&Info=" + UrlEncode("同意"),
                   m_cookie)
                  .status,
              200);
    page = Board5460(regular);
    ASSERT_FALSE(regular.empty());
    EXPECT_EQ(regular[0], old);
    // The expected count is read from the stored message, which already holds the new reply.
    const size_t replies = m_sites->sim.Edit([&](Scenario& s) {
        for (const Message& m : s.FindClass("20001")->messages)
            if (m.id == old)
                return m.replies.size();
        return size_t{0};
    });
    EXPECT_NE(BlockOf(page, old).find("<span class=style11>" + std::to_string(replies) + "</span>条"), std::string::npos);
    const std::string replyPage = Get(kWeb + "liuyan/critique.jsp?liuyanID=" + old + "&classID=20001", m_cookie).body;
    // The search starts at the reply section marker, so the message's own time is not read as the
    // first reply's time.
    const std::vector<std::string> replyTimes = All(replyPage.substr(replyPage.find("<!---回复开始时-->")),
                                                    "<span class=\"style59\">([^<]*)</span>");
    ASSERT_FALSE(replyTimes.empty());
    EXPECT_TRUE(IsNow(replyTimes[0], "%Y-%m-%d %H:%M", before));
    EXPECT_NE(replyPage.find("同意"), std::string::npos);

    // A note to a classmate heads the note list.
    ASSERT_EQ(Post(kWeb + "privacy/privacySubmit.jsp", "classID=20001&Operation=1&ReceiverID=100003&ReceiverName=" +
                                                           UrlEncode("张伟") + "&Title=" + UrlEncode("你好") +
                                                           "&Info=" + UrlEncode("周末见"),
                   m_cookie)
                  .status,
              200);
    const std::string notes = Get(kWeb + "privacy/privacyDisplay.jsp?classID=20001", m_cookie).body;
    // The new note must be the first subject on the page, not merely somewhere on it.
    const size_t first = notes.find("主题：");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(notes.find("主题：你好"), first);
    EXPECT_NE(notes.find("<!--sent-->"), std::string::npos);
    const std::vector<std::string> noteTimes = All(notes, "<td  align=\"center\" nowrap>([^<]*)</td>");
    ASSERT_FALSE(noteTimes.empty());
    EXPECT_TRUE(IsNow(noteTimes[0], "%Y-%m-%d %H:%M", before));

    // An upload heads the album with its picture served, and a comment on it
    // shows on its page now.
    const std::string picture = ShowcasePicture(1, 160, 120);
    const Fetched uploaded =
        Post(std::string("http://") + tavrin::p5460::kUploadHost + tavrin::p5460::kUploadPath,
             Multipart({{"title", "新照片"}, {"classList", "20001"}}, "file", "a.jpg", picture), m_cookie,
             std::string("Content-Type: multipart/form-data; boundary=") + kBoundary);
    // The upload host answers a successful upload with a redirect, status 302.
    ASSERT_EQ(uploaded.status, 302);
    const std::string index = Get(kWeb + "picture/picture.jsp?classID=20001&PageNum=1", m_cookie).body;
    // Photo ids are read from the album links in page order; the first one must be the new upload.
    const std::vector<std::string> photos = All(index, "&picid=([0-9]+)&orderby");
    ASSERT_FALSE(photos.empty());
    const std::string photo = photos[0];
    EXPECT_NE(index.find("新照片"), std::string::npos);
    const std::string view = Get(kWeb + "picture/newpictureview.jsp?picid=" + photo, m_cookie).body;
    // The view page shows exactly one image, and its served bytes must equal the uploaded picture.
    const std::vector<std::string> images = All(view, "<img src=([^ ]+) ");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(Get(images[0], m_cookie).body, picture);
    EXPECT_NE(view.find("上传时间 " + TimeText("%y-%m-%d %H:%M")), std::string::npos);
    // The comment form takes the stored photo's id, while the URL carries the picid read from the
    // album page.
    const std::string photoId = m_sites->sim.Edit([&](Scenario& s) { return s.FindClass("20001")->photos[0].id; });
    const std::string comments = Post(kWeb + "picture/picturePL.jsp?picid=" + photo,
                                      "picid=" + photoId + "&addCritique=yes&comment=" + UrlEncode("真好"), m_cookie)
                                     .body;
    // Each comment's row ends with the site's delete link, as the site's do.
    const size_t commentTime = comments.find(TimeText("%Y-%m-%d %H:%M") + " <A HREF=");
    ASSERT_NE(commentTime, std::string::npos);
    EXPECT_NE(comments.find("[删除]</A></td></tr>\r\n<tr><td>真好", commentTime), std::string::npos);

    // Every id of the site is its own, and the next arrival's too.
    AddLive5460(m_sites->sim);
    const std::vector<std::string> ids = Ids5460();
    // The set's size equals the list's size only when no id occurs twice.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    Board5460(regular);
    EXPECT_GT(std::atoll(regular[0].c_str()), std::atoll(photo.c_str()));
}

TEST_F(ShowcaseSites, AChinaRenPostNoteCommentAndUploadShowAtTheTopNowWithIdsOfTheirOwn)
{
    m_cookie = SignInChinaRen();
    const std::time_t before = std::time(nullptr);
    // Computes the ark field for a query from the site's own data. Each post sends it together
    // with the same tm value that built the query.
    auto code = [&](const std::string& query) {
        return m_sites->site.Edit([&](chinaren::Data& d) { return chinaren::CodeOf(d, query); });
    };
    chinaren::User demo;
    demo.name = "crdemo";

    chinaren::AddLive(m_sites->site, 1);
    // Built for class 8801 with tm 77, matching the classuuid and tm fields of the post below.
    const std::string ark = code(chinaren::MessagePictureQuery(demo, "8801", "77"));
    ASSERT_EQ(Post(kClass + "/class/class_leaveword.jsp",
                   "classuuid=8801&type=0&met=add&ark=" + ark + "&tm=77&words=" + UrlEncode("新年好"), m_cookie)
                  .status,
              200);
    const std::string board = Get(kClass + "/class/class_leaveword.jsp?classuuid=8801&p=1", m_cookie).body;
    // The rows after the pinned ones: the post, then the arrival.
    const std::vector<std::string> times = All(board, "<font color=46A718>([^<]*)</font>");
    const std::vector<std::string> texts = All(board, "<script>doStr\\('([^']*)'\\)");
    // At least two rows must follow the pinned ones: the post and then the arrival.
    ASSERT_GT(times.size(), static_cast<size_t>(kShowcasePinned + 1));
    EXPECT_EQ(texts[kShowcasePinned], "新年好");
    // The first 16 characters are the "YYYY-MM-DD HH:MM" part of a longer stamp.
    EXPECT_TRUE(IsNow(times[kShowcasePinned].substr(0, 16), "%Y-%m-%d %H:%M", before)) << times[kShowcasePinned];

    // A note to a classmate is kept for that classmate only.
    const std::string form = Get(kClass + "/online/online_sendmsg.jsp?classuuid=8801&towho=wangfang", m_cookie).body;
    // The key is read from the send form, including its "k&1 " prefix, and the post must return it
    // unchanged.
    const std::string key = All(form, "name=\"ZKEY\" value=(k&1 [0-9]+)>").at(0);
    ASSERT_EQ(Post(kClass + "/online/online_sendmsg.jsp", "classuuid=8801&towho=wangfang&add=1&pid=0&send=1&content=" +
                                                               UrlEncode("明天见") + "&ZKEY=" + key,
                   m_cookie)
                  .body.find("发送成功") != std::string::npos,
              true);
    // The note is read from the site's store, where notes[0] must be the one just sent.
    const chinaren::Note note = m_sites->site.Edit([](chinaren::Data& d) { return d.FindClass("8801")->notes[0]; });
    EXPECT_EQ(note.content, "明天见");
    EXPECT_EQ(note.toUser, "wangfang");
    EXPECT_TRUE(IsNow(note.time, "%Y-%m-%d %H:%M", before));
    // The sender's own message page does not show the note, so it is kept for the recipient alone.
    EXPECT_EQ(Get(kClass + "/online/online_msg.jsp?classuuid=8801", m_cookie).body.find("明天见"), std::string::npos);

    // An upload heads the album's data script, stamped now, its picture
    // served; a comment on it is stamped now.
    const std::string picture = ShowcasePicture(2, 160, 120);
    const Fetched uploaded =
        Post(kAlbum + "/album/classalbum_upload.jsp?classuuid=8801",
             Multipart({{"PICINTRO", "毕业照"}}, "PICFILE", "b.jpg", picture), m_cookie,
             std::string("Content-Type: multipart/form-data; boundary=") + kBoundary);
    ASSERT_NE(uploaded.body.find("上传成功"), std::string::npos);
    const std::string data = Get(chinaren::AlbumDataUrl("8801"), m_cookie).body;
    // Photo ids appear as pl["id"] entries in the album's data script, newest first.
    const std::vector<std::string> photos = All(data, "pl\\[\"([0-9]+)\"\\]");
    ASSERT_FALSE(photos.empty());
    const chinaren::AlbumPhoto first = m_sites->site.Edit([](chinaren::Data& d) { return d.FindClass("8801")->album[0]; });
    EXPECT_EQ(photos[0], first.id);
    EXPECT_EQ(first.title, "毕业照");
    // crtm is in milliseconds. Dividing by 1000 gives seconds, and the photo must be stamped
    // within 60 seconds after before.
    EXPECT_LE(std::atoll(first.crtm.c_str()) / 1000 - before, 60);
    EXPECT_EQ(Get(chinaren::AlbumImageUrl("8801", first), m_cookie).body, picture);
    // tm 78 here matches the tm field of the comment post.
    const std::string photoArk = code(chinaren::PhotoPictureQuery(demo, "8801", "78"));
    Post(kAlbum + "/album/classalbum_singlephoto.jsp?classuuid=8801",
         "picid=" + first.id + "&ark=" + photoArk + "&tm=78&msg=" + UrlEncode("拍得好"), m_cookie);
    const std::string comments = Get(chinaren::AlbumCommentsUrl("8801"), m_cookie).body;
    const size_t at = comments.find("MESG拍得好");
    ASSERT_NE(at, std::string::npos);
    // The nearest CRTM before the comment's text is that comment's own stamp.
    const std::string crtm = All(comments.substr(comments.rfind("CRTM", at)), "CRTM([0-9]+)").at(0);
    EXPECT_LE(std::atoll(crtm.c_str()) / 1000 - before, 60);

    // Ids of their own, and the next arrival's too.
    chinaren::AddLive(m_sites->site, 2);
    // Collects board, album and note ids across all classes for the duplicate check below.
    const std::vector<std::string> ids = m_sites->site.Edit([](chinaren::Data& d) {
        std::vector<std::string> all;
        for (const chinaren::Class& c : d.classes) {
            for (const chinaren::BoardRow& r : c.board)
                all.push_back(r.id);
            for (const chinaren::AlbumPhoto& p : c.album)
                all.push_back(p.id);
            for (const chinaren::Note& n : c.notes)
                all.push_back(n.id);
        }
        return all;
    });
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(ShowcaseSites, ASecondRunOnTheStateFolderGoesOnFromTheFirst)
{
    // A separate temporary folder holds the kept state, apart from the fixture's sites.
    tavrin::test::TempDir folder;
    const std::string state = (folder.Path() / "sites").string();
    m_cookie = SignIn5460();
    AddLive5460(m_sites->sim);
    Post(kWeb + "liuyan/input.jsp", "classID=20001&Subject=" + UrlEncode("留下") + "&Info=x", m_cookie);
    ASSERT_NE(Post(kWeb + "register/updateInfo.jsp", "cName=" + UrlEncode("李明") + "&NickName=" + UrlEncode("明明"),
                   m_cookie)
                  .body.find("修改成功"),
              std::string::npos);
    const std::string picture = ShowcasePicture(3, 160, 120);
    Post(std::string("http://") + tavrin::p5460::kUploadHost + tavrin::p5460::kUploadPath,
         Multipart({{"title", "留影"}, {"classList", "20002"}}, "file", "c.jpg", picture), m_cookie,
         std::string("Content-Type: multipart/form-data; boundary=") + kBoundary);
    chinaren::AddLive(m_sites->site, 1);
    std::vector<std::string> before;
    // The board page and the ChinaRen row ids as they stand before saving; the second run must
    // reproduce both.
    const std::string first = Board5460(before);
    const std::vector<std::string> rowsBefore = m_sites->site.Edit([](chinaren::Data& d) {
        std::vector<std::string> ids;
        for (const chinaren::BoardRow& r : d.FindClass("8801")->board)
            ids.push_back(r.id);
        return ids;
    });
    {
        // Kept in its own scope, so this first SiteState is gone before the sites it refers to are
        // replaced.
        SiteState kept(state, m_sites->sim, m_sites->site);
        // The folder is still empty here, so there is nothing to load.
        EXPECT_FALSE(kept.Load()); // nothing kept yet
        ASSERT_TRUE(kept.Save());
    }

    // The second run: the same seed, then what the first kept.
    m_sites = std::make_unique<Sites>();
    SiteState kept(state, m_sites->sim, m_sites->site);
    ASSERT_TRUE(kept.Load());
    // The first run's cookie still signs in.
    std::vector<std::string> after;
    // Board5460 still sends the first run's m_cookie, so an identical page also shows that the
    // session was restored.
    EXPECT_EQ(Board5460(after), first);
    const std::string index = Get(kWeb + "picture/picture.jsp?classID=20002&PageNum=1", m_cookie).body;
    ASSERT_NE(index.find("留影"), std::string::npos);
    const std::string view = Get(kWeb + "picture/newpictureview.jsp?picid=" + All(index, "&picid=([0-9]+)&").at(0),
                                 m_cookie)
                                 .body;
    EXPECT_EQ(Get(All(view, "<img src=([^ ]+) ").at(0), m_cookie).body, picture);
    EXPECT_EQ(m_sites->site.Edit([](chinaren::Data& d) {
        std::vector<std::string> ids;
        for (const chinaren::BoardRow& r : d.FindClass("8801")->board)
            ids.push_back(r.id);
        return ids;
    }),
              rowsBefore);
    // Posting the password returns the profile form, which must show the nickname saved in the
    // first run.
    const std::string profile = Post(kWeb + "register/update.jsp", "passwd=demo", m_cookie).body;
    EXPECT_NE(profile.find("name=\"NickName\" maxlength=\"20\" size=\"20\" value=\"明明\""), std::string::npos);

    // Arrivals and ids go on: the next arrival is the second, with an id
    // above every id of the first run.
    const std::vector<std::string> earlier = Ids5460();
    // The arrival count carries on from the first run, so this arrival is number 2.
    EXPECT_EQ(AddLive5460(m_sites->sim), 2);
    Board5460(after);
    EXPECT_NE(BlockOf(Get(kWeb + "liuyan/liuyan.jsp?classID=20001&PageNum=1", m_cookie).body, after[0])
                  .find("新留言 2"),
              std::string::npos);
    // Compared as numbers, every id from the first run is below the new arrival's id.
    for (const std::string& id : earlier)
        EXPECT_LT(std::atoll(id.c_str()), std::atoll(after[0].c_str())) << id;
    // A broken state changes nothing and is kept aside, not overwritten.
    folder.Write("broken/sites.txt", "tavrin-sim-state 1\n99999999\n");
    SiteState broken((folder.Path() / "broken").string(), m_sites->sim, m_sites->site);
    EXPECT_FALSE(broken.Load());
    EXPECT_TRUE(broken.Save());
    EXPECT_EQ(tavrin::test::TempDir::Read(folder.Path() / "broken/sites.txt.unreadable"),
              "tavrin-sim-state 1\n99999999\n");
    // Arrival 2 still shows on the board, so the failed load left the sites unchanged.
    EXPECT_NE(Get(kWeb + "liuyan/liuyan.jsp?classID=20001&PageNum=1", m_cookie).body.find("新留言 2"),
              std::string::npos);

    // A state kept while the user had no profile yet leaves the seeded one.
    m_sites->sim.Edit([](Scenario& s) { s.FindUser(kShowcaseUser5460)->profile.clear(); });
    ASSERT_TRUE(SiteState((folder.Path() / "older").string(), m_sites->sim, m_sites->site).Save());
    Sites fresh;
    ASSERT_TRUE(SiteState((folder.Path() / "older").string(), fresh.sim, fresh.site).Load());
    EXPECT_EQ(fresh.sim.Edit([](Scenario& s) { return s.FindUser(kShowcaseUser5460)->profile["cName"]; }),
              ShowcaseName(0));
}

} // namespace
} // namespace tavrin::sim
