// The senders whose notes an update keeps: the members of the class's member
// list ("contact.xml"). A list that holds nobody, or misses a sender, is read
// once in the update itself, so a member's note is never dropped only because
// the list was not read yet.
#pragma once

#include "platform/base/String.h"

class CClassStore;
class CContactStore;
class CHttpClient;

namespace tavrin {

class NoteSenders {
public:
    enum class Sender { Member, Stranger, Unknown };

    // store is the note store; client the update's, signed in.
    NoteSenders(CClassStore& store, CHttpClient& client);

    // Whether id (the member list's "id") is a member's; realName gets the
    // listed name. A miss reads the list once, once per update. Unknown when
    // that read failed or the list still holds nobody: the update then
    // leaves the note for later instead of passing it by.
    Sender Find(const CString& id, CString& realName);
    // The closing line of an update that could not tell its senders.
    CString FailureLine(const char* feature) const;

private:
    bool Lookup(const CString& id, CString& realName);

    enum class List { Stored, Read, Unreadable };
    CContactStore* m_contacts;
    CHttpClient& m_client;
    List m_list = List::Stored;
};

} // namespace tavrin
