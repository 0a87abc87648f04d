/*
 * Handles the verification pictures for posts, building their stamps and addresses and fetching
 * and storing them, and tracks which key's picture this run has fetched for each store.
 * RenewAuthImage does the work. It takes the store, key, URL and paths under the account's class
 * lock and makes the request without the lock. It then locks again and writes the picture only if
 * the class, store and key are all unchanged, and records that key as fetched. FetchAuthImage,
 * RefreshRejectedCode and CheckCodeForPost choose AuthRenewal flags for it and set the store's
 * code and current item around the call. CheckCodeForPost compares that recorded key with the
 * store's key to decide whether a typed code belongs to the current picture.
 */
#include "providers/chinaren/AuthCode.h"

#include "core/model/Account.h"
#include "core/model/ClassStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/FolderUtil.h"
#include "core/services/HttpClient.h"
#include "core/services/TextUtil.h"
#include "platform/base/AtomicWrite.h"
#include "platform/base/FileApi.h"
#include "platform/base/Time.h"
#include "providers/chinaren/MessageStoreChinaRen.h"
#include "providers/chinaren/PictureStoreChinaRen.h"
#include "providers/chinaren/site.h"

#include <ctime>

namespace tavrin::chinaren {

bool IsSohuKind(const CString& provider)
{
    return provider == kSohuProvider;
}

CString AuthStamp()
{
    // Noon of 1970-01-01 in the machine's zone, as the site's own script
    // takes it; noon keeps the date 1970-01-01 in every zone.
    struct tm noon = {};
    noon.tm_year = 70;
    noon.tm_mon = 0;
    noon.tm_mday = 1;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    // mktime reads the fields as local time, so base is the Unix time of that local noon. Setting
    // tm_isdst to -1 lets mktime decide whether daylight saving applies.
    const long long base = static_cast<long long>(mktime(&noon));
    const long long now = CTime::GetCurrentTime().GetTime();
    // The setting is in hours, so it is multiplied by 3600 to give seconds.
    const long long zone = StoreTextNumber(GetConfig(CFG_OTHER_TIME_ZONE));
    const long long value = now - base - zone * 3600 + 14400;
    // All 64 bits: the stamp must not wrap in 2038.
    CString stamp;
    stamp.Format("%lld500", value);
    return stamp;
}

CString AuthImageUrl(const char* kind, const CString& classId, const CString& userName, bool sohu,
                     const CString& key)
{
    CString user = userName;
    // Only the user name is lower-cased. The class id and key go in as given.
    user.MakeLower();
    CString url;
    url.Format("http://%s/verifyimg?%s%s%s%s%s", kVerifyHost, kind, classId, user, sohu ? "@sohu" : "", key);
    return url;
}

bool IsAcceptedAuthImage(bool requested, int status, const CByteArray& body)
{
    return requested && status == 200 &&
           IsGifSignature(body.GetData(), static_cast<int>(body.GetSize()));
}

bool StoreAuthImage(const CString& folder, const CString& path, const CByteArray& body)
{
    if (!CreateDirectoryPath(folder))
        return false;
    // The file is written in one step, so a failed write leaves the earlier picture in place.
    return WriteFileAtomic(path, body.GetData(), static_cast<size_t>(body.GetSize()));
}

bool FetchAuthImage(CHttpClient* client, CClassStore* store, const char* kind)
{
    CSchoolClass* schoolClass = store ? store->GetSchoolClass() : nullptr;
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (!client || !account)
        return false;
    return RenewAuthImage(*account, schoolClass, kind, *client, AuthRenewal());
}

bool RefreshRejectedCode(CHttpClient* client, CClassStore* store, const char* kind, const CString& currentId)
{
    CSchoolClass* schoolClass = store ? store->GetSchoolClass() : nullptr;
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (!client || !account)
        return false;
    // The rejected code is cleared first, so it is gone even when the new picture cannot be
    // fetched.
    store->SetAuthCode("", "");
    AuthRenewal how;
    how.newKey = true;
    how.deleteFirst = true;
    if (!RenewAuthImage(*account, schoolClass, kind, *client, how))
        return false;
    if (!currentId.IsEmpty())
        store->SetCurrentCustoId(currentId);
    return true;
}

namespace {

// The key whose picture the store's picture file holds, fetched in this run.
CString PictureKeyOf(CClassStore* store)
{
    // Any store of another type gives an empty key, which CheckCodeForPost never treats as
    // fetched.
    if (auto* pictures = dynamic_cast<CPictureStoreChinaRen*>(store))
        return pictures->GetPictureKey();
    if (auto* messages = dynamic_cast<CMessageStoreChinaRen*>(store))
        return messages->GetPictureKey();
    return CString();
}

void SetPictureKeyOf(CClassStore* store, const CString& key)
{
    if (auto* pictures = dynamic_cast<CPictureStoreChinaRen*>(store))
        pictures->SetPictureKey(key);
    else if (auto* messages = dynamic_cast<CMessageStoreChinaRen*>(store))
        messages->SetPictureKey(key);
}

} // namespace

CodeForPost CheckCodeForPost(CHttpClient& client, CClassStore* store, const char* kind, const CString& currentId,
                             CString& code, CString& key)
{
    CSchoolClass* schoolClass = store ? store->GetSchoolClass() : nullptr;
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (!account)
        return CodeForPost::NoPicture;
    key = store->GetAuthKey("");
    code = store->GetAuthCode("");
    // Once this run fetched the picture of the current key, a code set since
    // was typed over it: the fetches clear any older code, and a new class
    // has none.
    if (PictureKeyOf(store) == key && !key.IsEmpty() && !code.IsEmpty())
        return CodeForPost::Ready;
    // Any code that does not belong to the current key's picture is thrown away, so it is never
    // sent.
    store->SetAuthCode("", "");
    code.Empty();
    // When this run already fetched the current key's picture but no code was typed, the picture
    // is not fetched again and the user is simply asked.
    if (PictureKeyOf(store) != key) {
        AuthRenewal how;
        how.clearCode = true;
        if (!RenewAuthImage(*account, schoolClass, kind, client, how))
            return CodeForPost::NoPicture;
    }
    if (!currentId.IsEmpty())
        store->SetCurrentCustoId(currentId);
    return CodeForPost::Ask;
}

bool RenewAuthImage(CAccount& account, CSchoolClass* schoolClass, const char* kind, CHttpClient& client,
                    const AuthRenewal& how)
{
    const bool photo = CString(kind) == kPhotoAuthKind;
    auto storeOf = [photo](CSchoolClass* c) -> CClassStore* {
        // The photo kind uses the class's picture store. Every other kind uses its message store.
        return photo ? static_cast<CClassStore*>(c->GetPictureStore()) : c->GetMessageStore();
    };
    CClassStore* store = nullptr;
    CString key;
    CString url;
    CString folder;
    CString path;
    {
        CAccount::ClassesLock classes = account.LockClasses();
        // The class is checked against the account's classes, while the lock is held, before it is
        // used.
        if (!schoolClass || !account.HasClass(schoolClass) || !(store = storeOf(schoolClass)))
            return false;
        if (how.newKey)
            store->SetAuthKey(store->GetAuthTime(), "");
        key = store->GetAuthKey("");
        const CString id = schoolClass->GetId();
        // The id goes into both the URL and a folder path, so an id that fails IsSafeClassId stops
        // the renewal.
        if (!IsSafeClassId(id))
            return false;
        url = AuthImageUrl(kind, id, account.GetUserName(), IsSohuKind(account.GetProvider()), key);
        folder.Format("%s\\%s", account.GetDataFolder(), id);
        path = store->GetAuthImagePath("");
        // The old picture is deleted while the lock is held, so a failed fetch leaves no picture
        // of an old key behind.
        if (how.deleteFirst)
            DeleteFile(path);
    }
    CByteArray body;
    // A stop given to the client counts as a failed request, even when a body arrived.
    const bool requested = client.Request(url, "", body, "") && !client.IsStopped();
    if (!IsAcceptedAuthImage(requested, client.GetStatusCode(), body))
        return false;
    // A picture for an old key, or for a class that is gone, would be wrong
    // or written through freed memory.
    CAccount::ClassesLock classes = account.LockClasses();
    if (!account.HasClass(schoolClass) || storeOf(schoolClass) != store || store->GetAuthKey("") != key)
        return false;
    // The code is cleared only once an accepted picture is in hand, so a failed fetch keeps the
    // code the user typed.
    if (how.clearCode)
        store->SetAuthCode("", "");
    if (!StoreAuthImage(folder, path, body))
        return false;
    // The key is recorded as fetched only after the write succeeds, so CheckCodeForPost never
    // treats a missing file as the current picture.
    SetPictureKeyOf(store, key);
    return true;
}

} // namespace tavrin::chinaren
