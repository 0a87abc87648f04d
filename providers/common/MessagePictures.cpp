/*
 * Finds picture tags in message HTML, fetches each absolute http picture into the site's folder
 * unless a file of that name is already there, and points the content at the local copy or at the
 * missing-picture source. For photo notices, ReadNoticeLinks first maps every picture address
 * inside the board's links to the photo id the link names. LinkNoticePictures then uses the
 * LocalPicture records from LocalizePictures, matching tags by their new local source, so it must
 * run after it. IsPhotoLinkAddress accepts exactly the href that PhotoLink writes.
 */
#include "providers/common/MessagePictures.h"

#include "core/services/FolderUtil.h"
#include "core/services/HttpClient.h"
#include "platform/base/FileApi.h"
#include "providers/common/PageScrape.h"
#include "providers/common/PictureFetch.h"
#include "providers/common/SafeFileName.h"

namespace tavrin {

namespace {

// Only a tag with a blank after its src value matches, so a tag whose src comes right before '>'
// is left alone.
const char kTagPattern[] = "(<img[^>]* src=[^>\\s]* [^>]*>)";
const char kAddressPattern[] = "<img[^>]* src=('|\")?(http://[^>\\s]*)('|\")? [^>]*>";
// A picture tag with its source, for finding the tags of one local picture.
const char kLocalTagPattern[] = "<img[^>]* src=('|\")?([^'\">\\s]*)('|\")? [^>]*>";
const char kPhotoLinkStart[] = "tavrin:点击查看编号[";
const char kPhotoLinkEnd[] = "]的照片";
const char kLinkAlt[] = " alt=\"点击查看原图\"";

// The picture address of a tag: group 2 without the closing quote of
// either kind, empty when the tag has none.
CString AddressOf(const CString& tag)
{
    std::vector<CString> groups;
    if (!SearchFirst(tag, kAddressPattern, Case::Insensitive, groups))
        return CString();
    CString address = groups[2];
    if (address.Right(1) == "'" || address.Right(1) == "\"")
        address = address.Left(address.GetLength() - 1);
    return address;
}

bool IsDigits(const CString& text)
{
    if (text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool FileExists(const CString& path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

CString PhotoLink(const CString& photoId, const CString& tag)
{
    return CString("<a href=\"") + kPhotoLinkStart + photoId + kPhotoLinkEnd + "\">" + tag + "</a>";
}

bool IsPhotoLinkAddress(std::string_view href)
{
    const std::string_view start = kPhotoLinkStart;
    const std::string_view end = kPhotoLinkEnd;
    // The strict size test rejects an empty id, so an href must hold at least one digit between
    // the two fixed parts.
    if (href.size() <= start.size() + end.size() || href.substr(0, start.size()) != start ||
        href.substr(href.size() - end.size()) != end)
        return false;
    const std::string_view id = href.substr(start.size(), href.size() - start.size() - end.size());
    for (char c : id)
        if (c < '0' || c > '9')
            return false;
    return true;
}

NoticeLinks ReadNoticeLinks(const CString& raw, const char* linkPattern)
{
    NoticeLinks links;
    for (const CString& link : AllMatches(raw, linkPattern, Case::Sensitive)) {
        std::vector<CString> groups;
        // Each whole match is searched again for its groups, and a match with too few groups is
        // skipped.
        if (!SearchFirst(link, linkPattern, Case::Sensitive, groups) || groups.size() < 3)
            continue;
        links.ids.push_back(groups[1]);
        for (const CString& tag : AllMatches(groups[2], kTagPattern, Case::Insensitive)) {
            const CString address = AddressOf(tag);
            if (!address.IsEmpty())
                links.byAddress.emplace(address.Str(), groups[1]);
        }
    }
    return links;
}

std::vector<LocalPicture> LocalizePictures(CString& content, CHttpClient& client, const PictureSite& site)
{
    std::vector<LocalPicture> done;
    const std::vector<CString> tags = AllMatches(content, kTagPattern, Case::Insensitive);
    for (const CString& tag : tags) {
        if (client.IsStopped())
            break;
        const CString address = AddressOf(tag);
        if (address.IsEmpty())
            continue;
        const CString remoteName = address.Mid(address.ReverseFind('/') + 1);
        const CString fileName = SafeFileName(remoteName);
        CString reference = "images/" + fileName;
        // A file already stored under that name is reused unfetched, so two addresses ending in
        // the same name share one copy.
        if (!FileExists(site.folder + "\\" + fileName)) {
            // Another host never sees the session cookie; only a picture is
            // stored, an error page never becomes one.
            const PictureFetch fetched = FetchPicture(client, address, site.providerUrl, site.folder, fileName);
            // A stopped fetch leaves the address for the next update.
            if (fetched == PictureFetch::Stopped)
                break;
            // On failure the content still changes, to the missing picture, and the picture is
            // still recorded.
            if (fetched == PictureFetch::Failed)
                reference = site.missingPicture;
        }
        // Every occurrence of the address is replaced, not just the one in this tag.
        content.Replace(address, reference);
        done.push_back({address, remoteName, reference});
    }
    return done;
}

void LinkNoticePictures(CString& content, const std::vector<LocalPicture>& pictures, const NoticeLinks& notice)
{
    for (const LocalPicture& picture : pictures) {
        CString id;
        auto own = notice.byAddress.find(picture.address.Str());
        if (own != notice.byAddress.end()) {
            id = own->second;
        } else {
            // Example: s_123.jpg gives s_123 and then 123. photo.jpg gives photo, which is not
            // digits, so the notice's id is used if it has exactly one.
            int dot = picture.remoteName.ReverseFind('.');
            id = dot >= 0 ? picture.remoteName.Left(dot) : picture.remoteName;
            if (id.Left(2) == "s_")
                id = id.Mid(2);
            if (!IsDigits(id) && notice.ids.size() == 1)
                id = notice.ids.front();
        }
        if (!IsDigits(id))
            continue;
        // The first tag of this picture that is not linked yet.
        CString target;
        // Content is scanned afresh for each picture because earlier replacements change it.
        // kLinkAlt marks a tag already wrapped, so a second picture with the same source takes the
        // next tag.
        for (const CString& candidate : AllMatches(content, kLocalTagPattern, Case::Sensitive)) {
            std::vector<CString> groups;
            if (SearchFirst(candidate, kLocalTagPattern, Case::Sensitive, groups) && groups[2] == picture.source &&
                candidate.Find(kLinkAlt) < 0) {
                target = candidate;
                break;
            }
        }
        if (target.IsEmpty())
            continue;
        CString linked = target;
        // The alt goes just before the final '>', e.g. <img src=x > becomes <img src=x  alt=...>.
        linked.Insert(linked.GetLength() - 1, kLinkAlt);
        content.Replace(target, PhotoLink(id, linked));
    }
}

void LocalizeMessagePictures(CString& content, CHttpClient& client, const PictureSite& site,
                             const NoticeLinks* notice)
{
    const std::vector<LocalPicture> pictures = LocalizePictures(content, client, site);
    if (notice)
        LinkNoticePictures(content, pictures, *notice);
}

} // namespace tavrin
