/*
 * Writes a class export to disk: one HTML page per planned page of messages, one page per photo
 * and per contact, and an index filled from a template. RunExport does these in that order. It
 * turns each page the program renders into a standalone page by rewriting relative paths, turning
 * links into the program into text or neighbour links, and adding a title, a navigation bar and a
 * closing script. Styles, message images and photo files are copied beside the pages. A failed
 * write or copy is counted in ExportRun's result and the export goes on.
 */
#include "reports/ExportWorker.h"

#include "core/model/MessageStore.h"
#include "core/services/FolderUtil.h"
#include "platform/base/AtomicWrite.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileApi.h"
#include "platform/base/Path.h"
#include "providers/common/Escape.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/SafeFileName.h"
#include "reports/ReportProgress.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace tavrin::reports {

namespace {

namespace fs = std::filesystem;

// A rendered message page marks the message's own part with the first pair of markers. Inside the
// second pair, it holds the separator between messages as a comment.
const char kMessageStart[] = "<!--留言模板开始-->";
const char kMessageEnd[] = "<!--留言模板结束-->";
const char kSplitStart[] = "<!--留言分割开始-->";
const char kSplitEnd[] = "<!--留言分割结束-->";
// Joins the entries of one list inside the index's script strings.
const char kListSeparator[] = "`|";

const char kTitleTable[] =
    "<table border=\"0\" align=\"center\" cellpadding=\"1\" cellspacing=\"1\"><tr><td style=\"font-size: "
    "16px;text-decoration: underline; color: #FB4B4B\">%s</td></tr></table>";
const char kNavHead[] =
    "<br><table border=\"0\" align=\"right\" cellpadding=\"1\" cellspacing=\"1\" style=\"color: #0B4BFB\"><tr><td>";
const char kNavTail[] = "</td></tr></table>";

// The three kinds of navigation: the words around a neighbour's title.
struct NavWords {
    const char* before;
    const char* after;
};
// Message pages link a neighbour by its title alone; photo and contact pages wrap the title in the
// words for previous or next.
const NavWords kMessageNav{"", ""};
const NavWords kPictureNav{"上一张[", "]"};
const NavWords kContactNav{"上一个[", "]"};
const NavWords kPictureNext{"下一张[", "]"};
const NavWords kContactNext{"下一个[", "]"};

struct Neighbour {
    CString title;
    CString file;
};

// A file name in an href: the UTF-8 bytes of the name on disk, percent-encoded
// but for letters, digits and "-_.~".
CString HrefOf(const CString& file)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The name is converted from GBK to UTF-8 before the bytes are checked: "a b.htm" becomes
    // "a%20b.htm", and each UTF-8 byte of a Chinese character becomes its own %XX group.
    for (unsigned char c : GbkToUtf8(file.View())) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high nibble comes first, so byte 0xE5 gives %E5.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return CString(std::move(out));
}

// The bar has a previous link when prev has a title, the index link always, and a next link when
// next has a title. The index is two folders up, because each page is written into
// tavrin_export\messages, \pictures or \contacts beside the index file.
CString NavTable(const Neighbour& prev, const Neighbour& next, const CString& indexFile, const NavWords& prevWords,
                 const NavWords& nextWords)
{
    CString nav = kNavHead;
    if (!prev.title.IsEmpty())
        nav += FillFormat("<a href=\"%s\">%s%s%s</a>&nbsp;", {HrefOf(prev.file), CString(prevWords.before),
                                                              EscapeHtml(prev.title), CString(prevWords.after)});
    nav += FillFormat("<a href=\"../../%s\">回目录</a>", {HrefOf(indexFile)});
    if (!next.title.IsEmpty())
        nav += FillFormat("&nbsp;<a href=\"%s\">%s%s%s</a>", {HrefOf(next.file), CString(nextWords.before),
                                                              EscapeHtml(next.title), CString(nextWords.after)});
    else if (!prev.title.IsEmpty())
        nav += "&nbsp;";
    return nav + kNavTail;
}

// Before the first "</body>", or at the very start.
void InsertNavigation(CString& page, const CString& nav)
{
    // Without a </body>, the bar goes at the very start of the page.
    int at = page.Find("</body>");
    page.Insert(at < 0 ? 0 : at, nav);
}

// Right after the body's start tag, attributes or not.
void InsertAfterBodyTag(CString& page, const CString& html)
{
    // The first '>' after "<body" closes the tag; a page with no body tag is left as it is.
    int body = page.Find("<body");
    if (body < 0)
        return;
    int end = page.Find('>', body);
    if (end < 0)
        return;
    page.Insert(end + 1, html);
}

void InsertTitle(CString& page, const CString& title)
{
    InsertAfterBodyTag(page, FillFormat(kTitleTable, {EscapeHtml(title)}));
}

void RewriteLinks(CString& page)
{
    // Program pages reach shared files three folders up. An exported page sits one folder below
    // tavrin_export, so "../../../styles/" becomes "../styles/", which is where the styles tree is
    // copied.
    page.Replace("../../../", "../");
    MakeClassLinksInert(page);
}

// Run at the end of an exported page, after the page's own scripts have
// made their links: a link into the program leads nowhere in a browser, so
// it becomes its text. A photo page whose picture was never downloaded
// hides the placeholder; the page says so instead.
CString ExportScript(bool hidePlaceholder)
{
    // The anchors are copied into an array before any is replaced, because getElementsByTagName
    // returns a live list that shrinks as anchors leave the document. Only an href starting with
    // tavrin:, in any case and after any spaces, is replaced, by a span holding the anchor's
    // children.
    CString script =
        "<script type=\"text/javascript\" id=\"tavrin-export\">(function () {"
        "var all = document.getElementsByTagName(\"a\"), links = [];"
        "for (var i = 0; i < all.length; i++) links.push(all[i]);"
        "for (var k = 0; k < links.length; k++) {"
        "var a = links[k], href = a.getAttribute(\"href\");"
        "if (!href || !/^\\s*tavrin:/i.test(href)) continue;"
        "var text = document.createElement(\"span\");"
        "while (a.firstChild) text.appendChild(a.firstChild);"
        "a.parentNode.replaceChild(text, a);"
        "}";
    if (hidePlaceholder)
        script += "var p = document.getElementById(\"photo\"); if (p) p.style.display = \"none\";";
    return script + "})();</script>";
}

const char kNoPicture[] = "<p align=\"center\">此照片的原图尚未下载。</p>";

// The static links of a rendered page into the program: the photo pages'
// previous and next go to the exported neighbours; every other one is its
// text.
void ExportProgramLinks(CString& page, const CString& prevFile, const CString& nextFile)
{
    // Each <a href="tavrin:ACTION"...>...</a> is handled in turn. ACTION 上一页 links to prevFile and
    // 下一页 to nextFile, and both keep the rest of the tag and the link text. Any other action, or
    // an empty file, leaves only the text between the tags.
    static const char open[] = "<a href=\"tavrin:";
    std::string_view text = page.View();
    std::string out;
    size_t done = 0;
    for (size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, done)) {
        // sizeof counts the terminating NUL, hence the -1; the same holds for the marker lengths
        // below.
        const size_t target = at + sizeof open - 1;
        const size_t quote = text.find('"', target);
        const size_t tagEnd = quote == std::string_view::npos ? quote : text.find('>', quote);
        const size_t close = tagEnd == std::string_view::npos ? tagEnd : text.find("</a>", tagEnd);
        // A tag that lacks its closing quote, its '>' or its </a> ends the scan, and the rest of
        // the page is copied unchanged.
        if (close == std::string_view::npos)
            break;
        const std::string_view action = text.substr(target, quote - target);
        const CString file = action == std::string_view("上一页") ? prevFile
                             : action == std::string_view("下一页") ? nextFile : CString();
        out.append(text.substr(done, at - done));
        if (!file.IsEmpty()) {
            out += "<a href=\"";
            out += HrefOf(file).Str();
            out += '"';
            out.append(text.substr(quote + 1, close + 4 - quote - 1));
        } else {
            out.append(text.substr(tagEnd + 1, close - tagEnd - 1));
        }
        done = close + 4;
    }
    // When no link was found, the page is left as it was.
    if (done == 0)
        return;
    out.append(text.substr(done));
    page = CString(std::move(out));
}

// The head, the message's own part and the tail of a rendered message page.
bool SplitMessagePage(const CString& page, CString& head, CString& body, CString& tail)
{
    // The markers themselves are dropped; a page missing either marker does not split.
    int start = page.Find(kMessageStart);
    if (start < 0)
        return false;
    int inner = start + static_cast<int>(sizeof kMessageStart) - 1;
    int end = page.Find(kMessageEnd, inner);
    if (end < 0)
        return false;
    head = page.Left(start);
    body = page.Mid(inner, end - inner);
    tail = page.Mid(end + static_cast<int>(sizeof kMessageEnd) - 1);
    return true;
}

// The first comment inside the split block.
bool FindSeparator(const CString& page, CString& separator)
{
    // For example, "<!--留言分割开始--><!--<hr>--><!--留言分割结束-->" gives "<hr>"; the end marker must come
    // after the comment.
    int start = page.Find(kSplitStart);
    if (start < 0)
        return false;
    int comment = page.Find("<!--", start + static_cast<int>(sizeof kSplitStart) - 1);
    if (comment < 0)
        return false;
    int close = page.Find("-->", comment + 4);
    if (close < 0 || page.Find(kSplitEnd, close + 3) < 0)
        return false;
    separator = page.Mid(comment + 4, close - comment - 4);
    return true;
}

// Any "`|" inside an entry is first replaced by "|", and each entry is then escaped. So {"a",
// "b`|c"} gives a`|b|c before escaping.
CString JoinList(const std::vector<CString>& entries)
{
    CString out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            out += kListSeparator;
        // An entry can no longer hold the separator.
        CString entry = entries[i];
        entry.Replace(kListSeparator, "|");
        out += EscapeScriptString(entry);
    }
    return out;
}

// The three blocks of the index template, found in the template as read and
// filled there, so that no search runs over text that holds values.
CString FillIndex(const CString& templ, const std::vector<std::pair<std::pair<const char*, const char*>,
                                                                    std::vector<CString>>>& blocks)
{
    // Each block's inner text is filled with its values by FillFormat, and the markers stay in
    // place. The spans are sorted and the template is copied with each span replaced. A block
    // whose markers are missing stays as the template has it.
    struct Span {
        int begin, end;
        CString filled;
    };
    std::vector<Span> spans;
    for (const auto& [markers, values] : blocks) {
        int start = templ.Find(markers.first);
        if (start < 0)
            continue;
        int inner = start + static_cast<int>(std::string_view(markers.first).size());
        int end = templ.Find(markers.second, inner);
        if (end < 0)
            continue;
        spans.push_back({inner, end, FillFormat(templ.Mid(inner, end - inner), values)});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    CString out;
    int done = 0;
    for (const Span& span : spans) {
        if (span.begin < done)
            continue;  // overlapping blocks: the first one counts
        out += templ.Mid(done, span.begin - done);
        out += span.filled;
        done = span.end;
    }
    out += templ.Mid(done);
    return out;
}

std::filesystem::path Canonical(const CString& gbkPath)
{
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and keeps the rest. On error the
    // empty path is returned, and IsInside never counts that as inside.
    std::filesystem::path p = std::filesystem::weakly_canonical(NativePath(gbkPath.View()), ec);
    return ec ? std::filesystem::path() : p;
}

bool IsFolder(const CString& gbkPath)
{
    std::error_code ec;
    return std::filesystem::is_directory(NativePath(gbkPath.View()), ec);
}

// The photo files of the class folder by the ids they belong to: "id.*"
// names the files of photo id. Listed once for the whole album.
std::map<std::string, std::vector<std::string>> PhotoFiles(const CString& classFolder)
{
    // A name is filed under every prefix that ends before a dot: "12.jpg" goes under "12", and
    // "12.s.jpg" under both "12" and "12.s". A listing error ends the walk with what was found so
    // far.
    std::map<std::string, std::vector<std::string>> files;
    std::error_code ec;
    for (fs::directory_iterator it(NativePath((classFolder + "\\pictures").View()), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = it->path().filename().string();
        for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1))
            files[name.substr(0, dot)].push_back(name);
    }
    return files;
}

bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    if (path.empty() || folder.empty())
        return false;
    // Paths are compared element by element. C:\a\styles\x is inside C:\a\styles, C:\a\styles2 is
    // not, and a folder counts as inside itself.
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end();
}

// A byte that can end a double-byte character: a lead byte before anything
// else is a byte of its own, so "\x81/" cannot hide a separator.
bool IsGbkTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE); }

class ExportRun {
public:
    // Write and Count record a failure in m_result instead of stopping the export.
    ExportRun(const ExportJob& job, ReportProgress& progress) : m_job(job), m_progress(progress) {}

    bool Write(const CString& path, const CString& text)
    {
        if (WriteFileAtomic(path, text.GetString(), static_cast<size_t>(text.GetLength())))
            return true;
        ++m_result.failures;
        return false;
    }
    void Count(BOOL ok)
    {
        if (!ok)
            ++m_result.failures;
    }

    const ExportJob& m_job;
    ReportProgress& m_progress;
    ExportResult m_result;
};

} // namespace

// Keeps at most 100 bytes and never splits a double-byte character at that limit. A lead byte
// followed by a valid trail byte is kept as a pair. Control bytes, DEL, \/:*?"<>| and any other
// byte of 0x80 or above become '_'. For example, "a/b" gives "a_b", and an empty result, "." or
// ".." gives "_".
CString ExportFileName(const CString& name)
{
    std::string out;
    std::string_view text = name.View();
    for (size_t i = 0; i < text.size() && out.size() < 100;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size() && IsGbkTrail(static_cast<unsigned char>(text[i + 1]))) {
            if (out.size() + 2 > 100)
                break;
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        bool bad = c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) !=
                                                 std::string_view::npos || c >= 0x80;
        out += bad ? '_' : static_cast<char>(c);
        ++i;
    }
    if (out.empty() || out == "." || out == "..")
        out = "_";
    return CString(std::move(out));
}

// Works on page scripts that hold the link in an escaped string: each \"tavrin:点击查看...\" value, up
// to its closing \", becomes \"#\". A match must start on a character boundary, because a GBK
// trail byte can equal a backslash. The scan steps over whole characters and gives up at a bare
// quote, <, >, or line end, which leaves that match as it is.
void MakeClassLinksInert(CString& page)
{
    static const std::string open = "\\\"tavrin:点击查看";
    std::string_view text = page.View();
    std::string out;
    size_t done = 0, from = 0;
    while (true) {
        size_t at = text.find(open, from);
        if (at == std::string_view::npos)
            break;
        // Only a whole character may start the match.
        size_t p = done;
        // Steps from done, which is a character boundary, one character at a time; landing past at
        // means the match begins inside a character.
        while (p < at)
            p += (IsLeadByte(static_cast<unsigned char>(text[p])) && p + 1 < text.size()) ? 2 : 1;
        if (p != at) {
            from = at + 1;
            continue;
        }
        size_t i = at + open.size();
        bool ok = false;
        while (i < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (IsLeadByte(c) && i + 1 < text.size()) {
                i += 2;
                continue;
            }
            if (c == '\\') {
                ok = i + 1 < text.size() && text[i + 1] == '"';
                break;
            }
            if (c == '"' || c == '<' || c == '>' || c == '\n' || c == '\r')
                break;
            ++i;
        }
        if (!ok) {
            from = at + open.size();
            continue;
        }
        out.append(text.substr(done, at - done));
        out += "\\\"#\\\"";
        // The replaced text ends with the closing quote at i+1, and scanning resumes after it.
        done = from = i + 2;
    }
    if (done == 0)
        return;
    out.append(text.substr(done));
    page = CString(std::move(out));
}

// For example, 2 failures and no skipped messages give "导出数据结束，2 项未能写出或复制。马上打开查看吗？".
CString ExportDoneText(const ExportResult& result, int skippedMessages)
{
    if (result.failures == 0 && skippedMessages == 0)
        return "导出数据完成！马上打开查看吗？";
    CString text = "导出数据结束";
    CString part;
    if (result.failures > 0) {
        part.Format("，%d 项未能写出或复制", result.failures);
        text += part;
    }
    if (skippedMessages > 0) {
        part.Format("，%d 条留言的时间无效未能分页导出", skippedMessages);
        text += part;
    }
    return text + "。马上打开查看吗？";
}

ExportResult RunExport(const ExportJob& job, CMessageStore* messages, CClassStore* pictures, CClassStore* contacts,
                       ReportProgress& progress)
{
    ExportRun run(job, progress);
    ExportResult& result = run.m_result;

    // The export folder and the index file's name.
    int slash = std::max(job.indexPath.ReverseFind('\\'), job.indexPath.ReverseFind('/'));
    // Either separator counts. For a bare file name, the folder is "." and a slash of -1 makes
    // Mid(0) the whole name.
    CString folder = slash < 0 ? CString(".") : job.indexPath.Left(slash);
    CString indexFile = job.indexPath.Mid(slash + 1);
    // The tree copies would copy into themselves.
    std::filesystem::path target = Canonical(folder);
    // These are compared as canonical paths, so a relative or ".." route into those trees is
    // caught too; a refused run writes nothing.
    if (IsInside(target, Canonical(job.appDir + "\\styles")) ||
        IsInside(target, Canonical(job.classFolder + "\\images"))) {
        result.refused = true;
        return result;
    }

    progress.SetPos(0);
    progress.SetStatus("留言");
    const CString exportFolder = folder + "\\tavrin_export";
    const CString messageFolder = exportFolder + "\\messages";
    const CString pictureFolder = exportFolder + "\\pictures";
    const CString contactFolder = exportFolder + "\\contacts";
    for (const CString& f : {messageFolder, pictureFolder, contactFolder})
        run.Count(CreateDirectoryPath(f));

    CString templ;
    // A missing template counts as one failure, and the index is then built from empty text.
    if (!ReadTemplateFile(job.appDir + "\\styles\\common\\export.htm", templ))
        ++result.failures;

    // Message pages.
    std::vector<CString> titles, files;
    CString range;
    // position counts messages across all pages, which matches the bar range the dialog set to the
    // plan's message count.
    int position = 0;
    const std::vector<ExportPage>& pages = job.plan.pages;
    for (size_t p = 0; p < pages.size(); ++p) {
        const ExportPage& page = pages[p];
        CString body, separator, head, tail;
        bool haveSeparator = false;
        for (const CString& custoId : page.custoIds) {
            // Each message alone, whatever a page of the display shows: the
            // plan has put it in the page of its own time.
            CString rendered = messages ? messages->RenderMessages(custoId, 1) : CString();
            // The separator comes from the first rendered message that has one.
            if (!haveSeparator)
                haveSeparator = FindSeparator(rendered, separator);
            CString h, b, t;
            // A message whose page lacks the markers adds nothing. Head and tail come from the
            // last message that split, so a page where none split is written as the navigation and
            // script alone.
            if (SplitMessagePage(rendered, h, b, t)) {
                if (!body.IsEmpty())
                    body += separator;
                body += b;
                head = h;
                tail = t;
            }
            progress.SetPos(++position);
        }
        CString text = head + body + tail;
        RewriteLinks(text);
        // Message pages have no previous or next record, so every program link becomes its text.
        ExportProgramLinks(text, CString(), CString());
        InsertTitle(text, page.title);
        Neighbour prev, next;
        // Neighbour file names are derived the same way as this page's own name below, so the
        // links match the files written.
        if (p > 0)
            prev = {pages[p - 1].title, ExportFileName(pages[p - 1].title) + ".htm"};
        if (p + 1 < pages.size())
            next = {pages[p + 1].title, ExportFileName(pages[p + 1].title) + ".htm"};
        else if (p > 0)
            range += " - " + page.title;
        InsertNavigation(text, NavTable(prev, next, indexFile, kMessageNav, kMessageNav) + ExportScript(false));
        CString file = ExportFileName(page.title) + ".htm";
        run.Write(messageFolder + "\\" + file, text);
        // range is the first page's title, followed by " - " and the last title when there is more
        // than one page. Pages A, B, C give "A - C", and a single page A gives "A".
        if (p == 0)
            range = page.title + range;
        titles.push_back(page.title);
        files.push_back(file);
    }
    // The earlier folder check keeps the target out of this tree.
    run.Count(CopyFolderTree(job.appDir + "\\styles", exportFolder + "\\styles"));
    // A class without pictures in its messages has no images folder.
    if (!job.classFolder.IsEmpty() && IsFolder(job.classFolder + "\\images"))
        run.Count(CopyFolderTree(job.classFolder + "\\images", messageFolder + "\\images"));

    // Photo and contact pages, each with links to its neighbours.
    std::map<std::string, std::vector<std::string>> albumFiles;
    // The photo folder is made at the first photo that has files; a failed attempt is counted and
    // tried again at the next.
    bool photoFolderMade = false;
    // Shared by photos and contacts: it resets the bar to the record count and writes each
    // record's page with links to the records before and after it.
    auto recordPages = [&](const std::vector<ExportRecord>& records, CClassStore* store, bool photos,
                           std::vector<CString>& names, std::vector<CString>& recordFiles) {
        progress.SetRange(static_cast<int>(records.size()));
        progress.SetPos(0);
        progress.SetStatus(photos ? "相册" : "通讯录");
        auto nameOf = [&](const ExportRecord& r) {
            // A contact with no name is shown as [无名氏]. A photo keeps an empty title, and NavTable
            // then leaves its link out of the neighbours' bars.
            return photos || !r.title.IsEmpty() ? r.title : CString("[无名氏]");
        };
        auto fileOf = [&](const ExportRecord& r) {
            // Photo pages are named by the photo's id, contact pages by the shown name.
            return photos ? SafeFileName(r.id + ".htm") : ExportFileName(nameOf(r)) + ".htm";
        };
        Neighbour prev;
        for (size_t i = 0; i < records.size(); ++i) {
            const ExportRecord& r = records[i];
            CString text = !store ? CString() : photos ? store->RenderDetailPage(r.custoId, 800)
                                                       : store->RenderPage(r.custoId);
            progress.SetPos(static_cast<int>(i + 1));
            RewriteLinks(text);
            Neighbour next;
            if (i + 1 < records.size())
                next = {nameOf(records[i + 1]), fileOf(records[i + 1])};
            // prev.file is empty for the first record and next.file for the last, so those links
            // become text.
            ExportProgramLinks(text, prev.file, next.file);
            // The photo's own files, for an id that can name them.
            const std::vector<std::string>* ownFiles = nullptr;
            // Only an id that SafeFileName leaves unchanged is looked up, so any files listed
            // under it belong to that id.
            if (photos && !r.id.IsEmpty() && SafeFileName(r.id) == r.id) {
                auto found = albumFiles.find(r.id.Str());
                if (found != albumFiles.end())
                    ownFiles = &found->second;
            }
            // A photo without files gets the notice at the top of the page, and the script hides
            // the placeholder.
            const bool noPicture = photos && !ownFiles;
            if (noPicture)
                InsertAfterBodyTag(text, kNoPicture);
            InsertNavigation(text, NavTable(prev, next, indexFile, photos ? kPictureNav : kContactNav,
                                            photos ? kPictureNext : kContactNext) +
                                       ExportScript(noPicture));
            CString file = fileOf(r);
            run.Write((photos ? pictureFolder : contactFolder) + "\\" + file, text);
            names.push_back(nameOf(r));
            recordFiles.push_back(file);
            prev = {nameOf(r), file};
            if (ownFiles) {
                if (!photoFolderMade)
                    run.Count(photoFolderMade = CreateDirectoryPath(pictureFolder + "\\pictures"));
                // CopyFileA with FALSE overwrites the files of an earlier export.
                for (const std::string& name : *ownFiles)
                    run.Count(::CopyFileA(job.classFolder + "\\pictures\\" + name.c_str(),
                                          pictureFolder + "\\pictures\\" + name.c_str(), FALSE));
            }
        }
    };
    std::vector<CString> photoTitles, photoFiles, contactNames, contactFiles;
    // The picture folder is listed once, and only when the album is exported from a class folder.
    if (job.album && !job.classFolder.IsEmpty())
        albumFiles = PhotoFiles(job.classFolder);
    if (job.album)
        recordPages(job.photos, pictures, true, photoTitles, photoFiles);
    if (job.contacts)
        recordPages(job.people, contacts, false, contactNames, contactFiles);

    // Each block's values follow the order of its placeholders: class label, range, message titles
    // and files; then photo titles and files; then contact names and files. A section that was not
    // exported fills with empty lists.
    CString index = FillIndex(
        templ, {{{"<!--留言导出变量赋值开始-->", "<!--留言导出变量赋值结束-->"},
                 {EscapeScriptString(job.classLabel), EscapeScriptString(range), JoinList(titles), JoinList(files)}},
                {{"<!--照片导出变量赋值开始-->", "<!--照片导出变量赋值结束-->"},
                 {JoinList(photoTitles), JoinList(photoFiles)}},
                {{"<!--通讯录导出变量赋值开始-->", "<!--通讯录导出变量赋值结束-->"},
                 {JoinList(contactNames), JoinList(contactFiles)}}});
    // The index is written last, and a failure here is counted like any other.
    run.Write(job.indexPath, index);
    return result;
}

} // namespace tavrin::reports
