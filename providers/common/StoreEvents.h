// What every provider store's operations do through their class and
// account: log lines, class events, sign-in.
#pragma once

#include "platform/base/Array.h"
#include "platform/base/String.h"
#include "core/model/StoreItem.h"
#include "core/services/XmlCursor.h"
#include "core/services/XmlFile.h"
#include "platform/base/Types.h"
#include "providers/common/UpdateEnd.h"

#include <vector>

class CClassStore;
class CHttpClient;
class CPrivateStore;

namespace tavrin {

// To the class log of the store's class.
void LogToClass(CClassStore& store, const CString& text);
// WM_CLASS_EVENT with code to the account's notify window, posted or sent
// (a send waits until the window has handled it).
void PostClassEvent(CClassStore& store, WPARAM code);
void SendClassEvent(CClassStore& store, WPARAM code);
// The account's sign-in with client; 0 without an account.
int SignInFor(CClassStore& store, CHttpClient* client);
// A post the user started could not sign in: the account shows why.
void ShowSignInFailure(CClassStore& store);

// The stored message with this custo_id read into item; false when the
// document holds none. Item is the provider's message record.
template <class Item>
bool ReadStoredMessage(CXmlFile& xml, const CString& custoId, Item& item)
{
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("message") || !cursor.FindChildElemWithAttrib("item", "custo_id", custoId))
        return false;
    Item::ReadXml(&item, &cursor);
    return true;
}

// A record the user asked to delete on the site: its key finds it again
// once the site has answered; id is the site's number for it (empty when the
// site gave none).
struct SiteDeleteTarget {
    RecordKey key;
    CString id;
};

// The asked records of custoIds that the store lists, under the item lock;
// they stay listed until the site shows them gone.
std::vector<SiteDeleteTarget> ListedDeleteTargets(CClassStore& store, const CStringArray& custoIds);

// The site showed the record gone: it leaves the list and the document,
// and the file at once (CClassStore::SaveSiteChange). False when it can no
// longer be found for certain.
bool RemoveDeletedRecord(CClassStore& store, const RecordKey& key);

// After a successful reply: the note answered (found by its key, whatever
// numbering an update gave it since; CPrivateStore::FindAnsweredNote) is
// marked "yes" in the list and in the document, which is saved at once.
// Nothing when the note is gone meanwhile.
void MarkNoteReplied(CPrivateStore& store, int noteNumber);


} // namespace tavrin
