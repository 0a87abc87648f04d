// The senders whose notes an update keeps: the members of the class's member
// list ("contact.xml"). A list that holds nobody, or misses a sender, is read
// once in the update itself, so a member's note is never dropped only because
// the list was not read yet.
#pragma once

#include "platform/base/String.h"

#include <map>
#include <mutex>
#include <string>

class CClassStore;
class CContactStore;
class CHttpClient;

namespace tavrin {

// What a note store remembers from one update to the next: the senders
// judged not to be members against a list read after their notes were on
// the page, each with the newest such note. A stranger's note stays above
// the stop mark and comes back at every update; it reads the list no more.
class NoteStrangers {
public:
    // Whether sender was judged a stranger for this note or a newer one.
    bool Judged(const CString& sender, const CString& note) const;
    void Remember(const CString& sender, const CString& note);

private:
    mutable std::mutex m_lock;
    std::map<std::string, CString> m_newest;
};

class NoteSenders {
public:
    enum class Sender { Member, Stranger, Unknown };

    // store is the note store; client the update's, signed in; strangers the
    // store's memory of earlier judgements.
    NoteSenders(CClassStore& store, CHttpClient& client, NoteStrangers& strangers);

    // Whether id (the member list's "id") is a member's; note is the note's
    // number at the site, realName gets the listed name. A miss reads the
    // list once per update, unless the sender was judged a stranger for this
    // note before; an empty id is nobody's and reads nothing. Unknown when
    // that read failed or the list still holds nobody: the update then leaves
    // the note for later instead of passing it by.
    Sender Find(const CString& id, const CString& note, CString& realName);
    // The closing line of an update that could not tell its senders.
    CString FailureLine(const char* feature) const;

private:
    bool Lookup(const CString& id, CString& realName);

    enum class List { Stored, Read, Unreadable };
    CContactStore* m_contacts;
    CHttpClient& m_client;
    NoteStrangers& m_strangers;
    List m_list = List::Stored;
};

} // namespace tavrin
