// The class photo album: index pages, each photo's view page and comment
// page (which also takes new comments), the manager page that deletes, and
// the upload host's form target. The markup is what the client's
// expressions look for; images are files of the simulator (AddFile).
#include "tests/sim/5460/Site5460.h"

#include "providers/5460/PhotoUpload.h"
#include "providers/5460/site.h"

#include <algorithm>
#include <cstdlib>

namespace tavrin::sim::p5460 {

namespace {

// Uploaded photos take their addresses from this base: the full image is base + commentId + ".jpg"
// and the thumbnail is base + "s_" + commentId + ".jpg".
const char kImageBase[] = "http://image.5460.net/photo/";

// An empty smallUrl falls back to the derived thumbnail address. For example, commentId "1500"
// gives ".../photo/s_1500.jpg".
std::string SmallUrl(const Photo& p)
{
    return p.smallUrl.empty() ? std::string(kImageBase) + "s_" + p.commentId + ".jpg" : p.smallUrl;
}

// number is the photo's zero-based position on its page, and picid is the commentId. The view
// opens in the "viewpicture" frame.
std::string IndexEntry(const SchoolClass& c, const Photo& p, int page, int number)
{
    return "<td width=\"25%\"><div align=\"center\"><a href=\"./listuser.jsp?userid=" + p.uploadUserId +
           "\" class=\"style35\" target=\"_blank\">" + p.uploadUser + "</a><br>\r\n"
           "<span class=\"style12\">点击<font color=\"red\">" + p.click + "</font>次</span>,评论<font color=\"red\">" +
           std::to_string(p.comments.size()) + "</font>条</div>\r\n"
           "<a href=\"./newpictureview.jsp?classID=" + c.id + "&PageNum=" + std::to_string(page) +
           "&picnum=" + std::to_string(number) + "&picid=" + p.commentId + "&orderby=0\" target=\"viewpicture\">"
           "<img src=\"" + SmallUrl(p) + "\" border=\"0\"></a><br>\r\n"
           "<span class=\"style13\">" + p.title + "</span></td>\r\n";
}

// Photos are shown in stored order, and uploads are inserted at the front. For example, at 8 per
// page, page 2 covers indices 8–15. A page below 1 starts at the end of the list, so no entries
// are shown, but the page label is still printed.
std::string IndexPage(const SchoolClass& c, int page)
{
    std::string body = "<table width=\"100%\"><tr>\r\n";
    // Clamping to 1 avoids an empty slice when photosPerPage is 0 or negative.
    const int per = std::max(1, c.photosPerPage);
    const size_t first = page >= 1 ? static_cast<size_t>(page - 1) * static_cast<size_t>(per) : c.photos.size();
    for (size_t i = first; i < c.photos.size() && i < first + static_cast<size_t>(per); ++i)
        body += IndexEntry(c, c.photos[i], page, static_cast<int>(i - first));
    body += "</tr></table>\r\n<div class=\"style12\">第" + std::to_string(page) + "页</div>";
    return Page("班级相册", body);
}

// The view embeds the comment page in an iframe addressed by commentId, not by the photo's own id.
std::string ViewPage(const Photo& p)
{
    return Page("查看照片",
                "<table width=\"100%\">\r\n"
                "<tr><td><div align=\"center\" class=\"style16\">积分 <strong>" + p.rank + "</strong></div></td>\r\n"
                "<td><div align=\"center\" class=\"style16\"> 上传时间 " + p.uploadTime + " </div></td></tr>\r\n"
                "<tr><td width=\"75%\" align=\"left\" class=\"style13\"> 　照片说明：" + p.description +
                " </div></td></tr>\r\n"
                "<tr><TD align=middle bgColor=#808080><a href=\"#\"><img src=" + p.imageUrl + "  alt=\"" + p.title +
                "\" border=0></a></TD></tr>\r\n</table>\r\n"
                "<iframe width=\"100%\" height=\"300\" src=\"./picturePL.jsp?picid=" + p.commentId +
                "\" name=\"picpl\" ></iframe>");
}

// A non-empty rawCommentPage replaces the whole page, even right after a POST has stored a new
// comment.
std::string CommentPage(const Photo& p)
{
    if (!p.rawCommentPage.empty())
        return p.rawCommentPage;
    // The hidden picid holds p.id while the form's action uses commentId. The POST handler needs
    // the hidden field to equal p.id before it adds a comment.
    std::string body = "<form name=\"pl\" method=\"post\" action=\"picturePL.jsp?picid=" + p.commentId + "\">\r\n"
                       "<input type=\"hidden\" name=\"picid\" value=\"" + p.id + "\">\r\n<table>\r\n";
    // Delete links number the comments from 1 in list order.
    int number = 0;
    for (const Comment& comment : p.comments) {
        // Every row carries the site's delete link, whoever reads it.
        body += "<tr><td bgcolor=\"#96B7C5\"><p class=\"unnamed3\" style=\"line-height: 150%; margin-left: '20'; "
                "color: #FFFFFF;\">评论内容</td></tr>\r\n"
                "<tr><td><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
                "<tr><td><a href=\"./listuser.jsp?userid=" + comment.userId + "\">" + comment.user + "</a> " +
                comment.time + " <A HREF=\"picturePL.jsp?picid=" + p.commentId + "&delPL=" + std::to_string(++number) +
                "\" onclick=\"return confirm('确定删除吗?')\">[删除]</A></td></tr>\r\n<tr><td>" + comment.text +
                "</td></tr>\r\n</table></td></tr>\r\n";
    }
    body += "</table>\r\n<textarea name=\"comment\"></textarea><input type=\"hidden\" name=\"addCritique\" "
            "value=\"yes\"></form>";
    return Page("照片评论", body);
}

// The photo with that comment-page number in a class of the user, and
// that class.
Photo* FindPhoto(Scenario& s, const std::string& user, const std::string& commentId, SchoolClass** in = nullptr)
{
    // Only classes the user belongs to are searched, so a photo in any other class is reported as
    // missing. in is written only when a photo is found.
    User* u = s.FindUser(user);
    if (!u || commentId.empty())
        return nullptr;
    for (const std::string& classId : u->classIds) {
        SchoolClass* c = s.FindClass(classId);
        if (!c)
            continue;
        for (Photo& p : c->photos)
            if (p.commentId == commentId) {
                if (in)
                    *in = c;
                return &p;
            }
    }
    return nullptr;
}

std::string FullUrl(const Request& request)
{
    // Rebuilds the request address with an http scheme and keeps the query only when there is one.
    return "http://" + request.host + request.path + (request.query.empty() ? "" : "?" + request.query);
}

void Upload(Simulator& sim, const Request& request, Response& response)
{
    // Needs a session, a non-empty title part and a non-empty file part. When several parts carry
    // a file name, the last one is used.
    std::string user = RequireSession(sim, request, response);
    if (user.empty())
        return;
    const Part* title = request.FindPart("title");
    const Part* file = nullptr;
    for (const Part& part : request.parts)
        if (part.hasFileName)
            file = &part;
    if (!title || title->data.empty() || !file || file->data.empty()) {
        response.Html(Page("上传照片", "<p>请填写照片标题并选择照片文件。</p>"));
        return;
    }
    std::vector<std::string> images;
    std::string userId = sim.Edit([&](Scenario& s) {
        User* u = s.FindUser(user);
        for (const Part& part : request.parts) {
            // Each classList part that names one of the user's classes adds its own Photo with
            // fresh ids. Parts that are empty or start with '-' are skipped, as are classes the
            // user is not in or that do not exist.
            if (part.name != "classList" || part.data.empty() || part.data[0] == '-')
                continue;
            if (std::find(u->classIds.begin(), u->classIds.end(), part.data) == u->classIds.end())
                continue;
            SchoolClass* c = s.FindClass(part.data);
            if (!c)
                continue;
            Photo p;
            p.id = s.NewId();
            p.commentId = s.NewId();
            p.title = title->data;
            p.uploadUser = u->realName;
            p.uploadUserId = u->userId;
            // The upload time uses a two-digit year, unlike the four-digit times on messages and
            // comments.
            p.uploadTime = TimeText("%y-%m-%d %H:%M");
            p.click = "0";
            p.rank = "0";
            p.imageUrl = std::string(kImageBase) + p.commentId + ".jpg";
            // SmallUrl is called on a photo whose smallUrl is still empty, so it takes the derived
            // "s_" address.
            p.smallUrl = SmallUrl(p);
            p.uploaded = true;
            images.push_back(p.imageUrl);
            images.push_back(p.smallUrl);
            c->photos.insert(c->photos.begin(), p);
        }
        return u->userId;
    });
    // The same uploaded bytes are stored as both the full image and the thumbnail of each new
    // photo. Files are added after Edit returns.
    for (const std::string& url : images)
        sim.AddFile(url, file->data, "image/jpeg");
    // The redirect goes to the provider's upload-done path with the user's id appended. It is sent
    // even when no class matched and no photo was stored.
    response.Redirect(std::string("http://") + tavrin::p5460::kWebHost1 + tavrin::p5460::kUploadDonePath + userId);
}

} // namespace

void InstallPhotos(Simulator& sim)
{
    RouteBoth(sim, "picture/picture.jsp", [&sim](const Request& request, Response& response) {
        std::string user = RequireSession(sim, request, response);
        if (user.empty())
            return;
        const std::string classId = request.Field("classID");
        if (!IsMemberOf(sim, user, classId)) {
            response.Html(Page("5460中国同学录", "<p>对不起，您不是该班成员。</p>"));
            return;
        }
        // atoi makes a missing PageNum 0, which IndexPage answers with an empty page.
        const int page = std::atoi(request.Field("PageNum").c_str());
        response.Html(sim.Edit([&](Scenario& s) { return IndexPage(*s.FindClass(classId), page); }));
    });
    RouteBoth(sim, "picture/newpictureview.jsp", [&sim](const Request& request, Response& response) {
        std::string user = RequireSession(sim, request, response);
        if (user.empty())
            return;
        std::string page = sim.Edit([&](Scenario& s) {
            // The photo is found by the user's classes only. The view page has no classID check of
            // its own.
            Photo* p = FindPhoto(s, user, request.Field("picid"));
            return p ? ViewPage(*p) : Page("查看照片", "<p>照片不存在。</p>");
        });
        response.Html(page);
    });
    RouteBoth(sim, "picture/picturePL.jsp", [&sim](const Request& request, Response& response) {
        std::string user = RequireSession(sim, request, response);
        if (user.empty())
            return;
        const std::string commentId = request.Field("picid");
        std::string page = sim.Edit([&](Scenario& s) {
            SchoolClass* c = nullptr;
            Photo* p = FindPhoto(s, user, commentId, &c);
            if (!p)
                return Page("照片评论", "<p>照片不存在。</p>");
            // A POST body is parsed here directly. The field lambda returns the first value for a
            // name, or an empty string when the name is absent.
            if (request.method == "POST") {
                Pairs form = ParseForm(request.body);
                auto field = [&](const char* name) {
                    for (const auto& [key, value] : form)
                        if (key == name)
                            return value;
                    return std::string();
                };
                // A comment is stored only when addCritique is "yes" and the hidden picid matches
                // the photo's own id. The refreshed page is returned either way.
                if (field("addCritique") == "yes" && field("picid") == p->id) {
                    const User* u = s.FindUser(user);
                    Comment comment;
                    comment.user = u->realName;
                    comment.userId = u->userId;
                    comment.time = TimeText("%Y-%m-%d %H:%M");
                    comment.text = field("comment");
                    // With losePosts set on the photo's class the comment is dropped, but the page
                    // is still shown.
                    if (!c->losePosts)
                        p->comments.push_back(comment);
                }
            }
            return CommentPage(*p);
        });
        response.Html(page);
    });
    RouteBoth(sim, "picture/picturemanager.jsp", [&sim](const Request& request, Response& response) {
        std::string user = RequireSession(sim, request, response);
        if (user.empty())
            return;
        bool deleted = sim.Edit([&](Scenario& s) {
            const User* u = s.FindUser(user);
            // Deleting needs pdid equal to the user's own id, modify=yes and delete=1. Any other
            // request is refused before any photo is searched.
            if (!u || request.Field("pdid") != u->userId || request.Field("modify") != "yes" ||
                request.Field("delete") != "1")
                return false;
            // Every class is searched, not only the user's. The first photo with that commentId
            // uploaded by this user is erased, and the search stops there.
            for (SchoolClass& c : s.classes) {
                auto it = std::find_if(c.photos.begin(), c.photos.end(), [&](const Photo& p) {
                    return p.commentId == request.Field("picid") && p.uploadUserId == u->userId;
                });
                if (it != c.photos.end()) {
                    c.photos.erase(it);
                    return true;
                }
            }
            return false;
        });
        // A refusal offers the same address again.
        response.Html(deleted ? Page("照片管理", "<p>照片已删除。</p>")
                              : Page("照片管理", "<p>对不起，您不能删除这张照片。</p><a href=\"" + FullUrl(request) +
                                                     "\">返回</a>"));
    });
    // The upload form's target is routed on the separate upload host, not through RouteBoth.
    sim.Route(tavrin::p5460::kUploadHost, tavrin::p5460::kUploadPath,
              [&sim](const Request& request, Response& response) { Upload(sim, request, response); });
}

} // namespace tavrin::sim::p5460
