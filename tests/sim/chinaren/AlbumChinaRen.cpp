// The class album: the index page that names the data scripts, the photo
// data and comments scripts on the album-data host, the comment form, the
// multipart upload and the delete form. Photo images are files the tests
// publish on the numbered hosts or at a PURL (Simulator::AddFile).
#include "tests/sim/chinaren/SiteChinaRen.h"

#include "providers/chinaren/site.h"

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <set>

namespace tavrin::sim::chinaren {

namespace {

// This separates the fields of each data-script entry, where a field is a four-letter tag followed
// by its value, as in "HOST1" or "CMDB0".
const char kSep[] = "`@^";

std::string DataHostUrl(const std::string& path)
{
    return std::string("http://") + tavrin::chinaren::kAlbumDataHost + path;
}

std::string IndexPage(const Class& c)
{
    // The page names the tip script, the photo data script, the comments script (left out when the
    // class has noCommentsScript set) and the classpic script on the album-data host.
    std::string body = "<table width=760 align=center><tr><td class=title>" + c.name + " 班级相册</td></tr></table>\r\n"
                       "<script language=Javascript src=http://" + std::string(tavrin::chinaren::kImageHost) +
                       "/product/tavrin3/tavrin_tip.js></script>\r\n"
                       "<script language=Javascript src=\"" + AlbumDataUrl(c.id) + "\"></script>\r\n";
    if (!c.noCommentsScript)
        body += "<script language=Javascript src=\"" + AlbumCommentsUrl(c.id) + "\"></script>\r\n";
    body += "<script language=Javascript src=\"" + DataHostUrl("/classpic_" + c.id + ".js") + "\"></script>\r\n"
            "<script>location.reload();</script>\r\n";
    return Page("ChinaRen校友录 班级相册", body);
}

// A member's words inside the script's double-quoted strings: a quote
// would end the string, so the album writes it escaped.
std::string Quoted(const std::string& text)
{
    // Only double quotes get a backslash. For example, 他说"好" becomes 他说\"好\".
    std::string out;
    for (char c : text) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

std::string DataScript(const Class& c)
{
    std::string out = "var pl = new Array();\r\n";
    // There is one pl entry per photo, in album order. CMNM counts the class comments whose
    // photoId matches; a photo with one comment gets CMNM1. USID is the photo id with "u"
    // appended, and a malformed photo has no PURL field.
    for (const AlbumPhoto& p : c.album) {
        int comments = 0;
        for (const AlbumComment& k : c.albumComments)
            comments += k.photoId == p.id ? 1 : 0;
        out += "pl[\"" + p.id + "\"]=\"HOST" + p.host + kSep + "USID" + p.id + "u" + kSep + "REAL" + Quoted(p.realName) +
               kSep + "FNAM" + Quoted(p.title) + kSep + "FEXT" + p.ext + kSep + "FLSZ" + p.fileSize + kSep + "IMSZ" +
               p.imageSize + kSep + "CRTM" + p.crtm + kSep + "INTR" + Quoted(p.intro) + kSep +
               (p.malformed ? std::string() : "PURL" + p.purl + kSep) + "CLIK" + p.clicks + kSep + "CMNM" +
               std::to_string(comments) + kSep + "CMDB0" + kSep + "STAT0" + kSep + "COL0" + kSep + "COL0\";\n";
    }
    return out;
}

std::string CommentsScript(const Class& c)
{
    std::string out = "var cl = new Array();\r\n";
    int n = 0;
    // The key and USID use a running number over all of the class's comments, not a count per
    // photo. For example, the second comment of the class, on photo 201, gets key 201, then the
    // separator, then 2. A malformed comment has no CRTM field.
    for (const AlbumComment& k : c.albumComments) {
        ++n;
        out += "cl[\"" + k.photoId + kSep + std::to_string(n) + "\"]=\"USID" + std::to_string(n) + kSep + "REAL" +
               k.realName + kSep + (k.malformed ? std::string() : "CRTM" + k.crtm + kSep) + "MESG" + k.text +
               "\";\n";
    }
    return out;
}

Class* MemberClass(Data& data, const std::string& user, const Request& request)
{
    const std::string id = request.Field("classuuid");
    Class* c = data.FindClass(id);
    // Null both when the classuuid names no class and when the user is not a member of it.
    return c && IsMemberOf(data, user, id) ? c : nullptr;
}

using MemberHandler = std::function<void(Data&, const std::string& user, Class&, const Request&, Response&)>;

// A route of the album host for members of the request's class: others get
// the sign-in page or a refusal. The handler runs under the state's lock.
void MemberRoute(Simulator& sim, const StatePtr& state, const char* path, MemberHandler handler)
{
    sim.Route(tavrin::chinaren::kAlbumHost, path, [&sim, state, handler](const Request& request, Response& response) {
        // The session check runs before the state lock is taken, and when it fails it returns an
        // empty name and the route stops there.
        const std::string user = RequireSession(sim, request, response);
        if (user.empty())
            return;
        std::lock_guard<std::mutex> lock(state->lock);
        Class* c = MemberClass(state->data, user, request);
        if (!c) {
            response.Html(Page("错误", "<p>您不是该班级的成员。</p>"));
            return;
        }
        handler(state->data, user, *c, request, response);
    });
}

std::string ImageType(const std::string& ext)
{
    std::string lower = ToLower(ext);
    // The extension is compared without regard to case. Anything other than gif or png, an empty
    // extension included, is served as JPEG.
    return lower == "gif" ? "image/gif" : lower == "png" ? "image/png" : "image/jpeg";
}

} // namespace

std::string AlbumDataUrl(const std::string& classId)
{
    return DataHostUrl("/album/pl.js?c=" + classId);
}

std::string AlbumCommentsUrl(const std::string& classId)
{
    return DataHostUrl("/album/cl.js?c=" + classId);
}

std::string AlbumImageUrl(const std::string& classId, const AlbumPhoto& photo)
{
    // Host "-1" marks a photo whose picture is at its PURL rather than on a numbered host.
    if (photo.host == "-1")
        return photo.purl;
    // A class id of 11 or more characters keeps only its last 8 for the number. For example,
    // "12345678901" gives 45678901, and 901 and 678 become the two directory levels. A short id
    // "8801" gives 801 and 8.
    const std::string digits = classId.size() >= 11 ? classId.substr(classId.size() - 8) : classId;
    const long long n = std::atoll(digits.c_str());
    return "http://photo" + photo.host + ".chinaren.com/album/pic/" + std::to_string(n % 1000) + "/" +
           std::to_string(n / 1000 % 1000) + "/" + classId + "/" + photo.id + "." + photo.ext;
}

std::string PhotoPictureQuery(const User& user, const std::string& classId, const std::string& key)
{
    // This is the board's picture query with its first two characters replaced: "lw8801crdemo…"
    // becomes "cp8801crdemo…", so photo comments draw their codes apart from board posts.
    return "cp" + MessagePictureQuery(user, classId, key).substr(2);
}

void InstallAlbum(Simulator& sim, const StatePtr& state)
{
    MemberRoute(sim, state, "/album/classpic_index.jsp",
                [](Data&, const std::string&, Class& c, const Request&, Response& response) {
                    response.SetCookie("albumseen", c.id);
                    response.Html(IndexPage(c));
                });

    // The data scripts are served to anybody, as the album-data host does.
    for (const bool comments : {false, true}) {
        sim.Route(tavrin::chinaren::kAlbumDataHost, comments ? "/album/cl.js" : "/album/pl.js",
                  [state, comments](const Request& request, Response& response) {
                      std::lock_guard<std::mutex> lock(state->lock);
                      const Class* c = state->data.FindClass(request.Field("c"));
                      if (!c) {
                          // An unknown or missing "c" field gets a 404 rather than an empty
                          // script.
                          response.status = 404;
                          response.body = "not found";
                          return;
                      }
                      response.body = comments ? CommentsScript(*c) : DataScript(*c);
                      response.SetHeader("Content-Type", "application/x-javascript");
                  });
    }

    MemberRoute(sim, state, "/album/classalbum_singlephoto.jsp",
                [](Data& data, const std::string& user, Class& cls, const Request& request, Response& response) {
        Class* c = &cls;
        const User* u = data.FindUser(user);
        if (!u)
            return PleaseSignIn(response);
        // The raw body is recorded before the code is checked, so rejected posts are kept too.
        c->commentPosts.push_back(request.body);
        auto code = data.codes.find(PhotoPictureQuery(*u, c->id, request.Field("tm")));
        // The ark must be non-empty and must equal the code drawn under the query built from this
        // user, the class and the tm field. Otherwise no comment is added.
        if (request.Field("ark").empty() || code == data.codes.end() || code->second != request.Field("ark")) {
            response.Html(Page("照片评论", "<script>alert('请输入正确的认证信息');history.go(-1)</script>"));
            return;
        }
        AlbumComment added;
        added.photoId = request.Field("picid");
        added.realName = u->realName;
        added.crtm = AlbumTime(std::time(nullptr));
        added.text = request.Field("msg");
        c->albumComments.push_back(added);
        response.Html(Page("照片评论", "<script>alert('评论成功');</script>"));
    });

    MemberRoute(sim, state, "/album/classalbum_upload.jsp",
                [&sim](Data& data, const std::string& user, Class& cls, const Request& request, Response& response) {
        Class* c = &cls;
        std::vector<std::string> parts;
        const Part* file = nullptr;
        // Each part is recorded as name=data, or as name[fileName]=data for a file. The first part
        // that has a file name is the picture.
        for (const Part& part : request.parts) {
            parts.push_back(part.hasFileName ? part.name + "[" + part.fileName + "]=" + part.data
                                             : part.name + "=" + part.data);
            if (part.hasFileName && !file)
                file = &part;
        }
        // The upload is recorded even when it is then refused for having no file.
        c->uploads.push_back(parts);
        if (!file || file->data.empty()) {
            response.Html(Page("上传照片", "<script>alert('请选择照片');history.go(-1)</script>"));
            return;
        }
        const User* u = data.FindUser(user);
        AlbumPhoto added;
        const Part* intro = request.FindPart("PICINTRO");
        added.title = intro ? intro->data : std::string();
        added.realName = u && !u->realName.empty() ? u->realName : user;
        added.crtm = AlbumTime(std::time(nullptr));
        const size_t dot = file->fileName.rfind('.');
        // The extension is the text after the last dot, and "jpg" when there is no dot. For
        // example, "a.b.PNG" gives "PNG", which ImageType serves as image/png.
        added.ext = dot == std::string::npos ? "jpg" : file->fileName.substr(dot + 1);
        added.fileSize = std::to_string(file->data.size());
        added.uploaded = true;
        // The data script lists the newest photo first; its picture is on
        // its image host at once. "同时上传到": the same photo in each other
        // class of the user that the form names.
        std::vector<Class*> into = {c};
        for (const Part& part : request.parts) {
            // A chkid part adds its class only when that class exists, is not the upload's own
            // class, and has the user as a member.
            Class* other = part.name == "chkid" && !part.hasFileName ? data.FindClass(part.data) : nullptr;
            if (other && other != c && IsMemberOf(data, user, other->id))
                into.push_back(other);
        }
        for (Class* to : into) {
            AlbumPhoto photo = added;
            // Each target class draws the photo's id from its own nextPhotoId counter, so the
            // copies can have different ids.
            photo.id = data.NewId(to->nextPhotoId);
            to->album.insert(to->album.begin(), photo);
            sim.AddFile(AlbumImageUrl(to->id, photo), file->data, ImageType(photo.ext));
        }
        response.Html(Page("上传照片", "<script>alert('上传成功');</script>"));
    });

    MemberRoute(sim, state, "/album/classalbum_delselectpics.jsp",
                [](Data&, const std::string&, Class& cls, const Request& request, Response& response) {
        Class* c = &cls;
        c->deletePosts.push_back(request.body);
        std::set<std::string> ids;
        const std::string list = request.Field("delpicidlist");
        // This splits on commas. "201,202" gives {201, 202}, and a trailing comma adds nothing,
        // because the loop ends when p reaches the end of the list.
        for (size_t p = 0; p < list.size();) {
            size_t comma = list.find(',', p);
            if (comma == std::string::npos)
                comma = list.size();
            ids.insert(list.substr(p, comma - p));
            p = comma + 1;
        }
        // Photos are removed only when del is "1" and the class does not have keepDeleted set. The
        // redirect back to the index is sent either way.
        if (request.Field("del") == "1" && !c->keepDeleted)
            c->album.erase(std::remove_if(c->album.begin(), c->album.end(),
                                          [&](const AlbumPhoto& p) { return ids.count(p.id) > 0; }),
                           c->album.end());
        response.Html(Page("删除照片", "<script>location.href='classpic_index.jsp?classuuid=" + c->id +
                                           "';</script>"));
    });
}

} // namespace tavrin::sim::chinaren
