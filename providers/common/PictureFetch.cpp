/*
 * Fetches a picture a page named and stores it as one file. RequestNamedAddress hides the client's
 * cookies from any host the provider check rejects, then puts them back. FetchPicture sorts the
 * outcome into stored, failed or stopped, and fills the optional detail as it goes.
 */
#include "providers/common/PictureFetch.h"

#include "core/services/FolderUtil.h"
#include "core/services/HttpClient.h"
#include "platform/base/AtomicWrite.h"

namespace tavrin {

BOOL RequestNamedAddress(CHttpClient& client, const CString& address, bool (*providerUrl)(const CString&),
                         CByteArray& out)
{
    const bool foreign = !providerUrl(address);
    CString cookies;
    // The cookies are read before they are cleared. After the request the jar is cleared again, so
    // whatever the foreign host set is dropped before the saved cookies return.
    if (foreign) {
        cookies = client.GetCookies();
        client.ClearCookies();
    }
    const BOOL ok = client.Request(address, "", out, "");
    if (foreign) {
        client.ClearCookies();
        client.AddCookie(cookies);
    }
    return ok;
}

PictureFetch FetchPicture(CHttpClient& client, const CString& address, bool (*providerUrl)(const CString&),
                          const CString& folder, const CString& fileName, PictureFetchDetail* detail)
{
    PictureFetchDetail seen;
    CByteArray bytes;
    const BOOL ok = RequestNamedAddress(client, address, providerUrl, bytes);
    seen.answered = ok && !client.IsStopped();
    seen.status = seen.answered ? client.GetStatusCode() : 0;
    seen.emptyBody = bytes.GetSize() == 0;
    PictureFetch result = PictureFetch::Stored;
    // A stop wins over any answer, so a stopped client is never reported as failed even when a
    // body arrived.
    if (client.IsStopped()) {
        result = PictureFetch::Stopped;
    } else if (!seen.answered || seen.status < 200 || seen.status >= 300 || seen.emptyBody) {
        result = PictureFetch::Failed;
    } else {
        CreateDirectoryPath(folder);
        if (!WriteFileAtomic(folder + "\\" + fileName, bytes.GetData(), static_cast<size_t>(bytes.GetSize()))) {
            seen.writeFailed = true;
            result = PictureFetch::Failed;
        }
    }
    if (detail)
        *detail = seen;
    return result;
}

} // namespace tavrin
