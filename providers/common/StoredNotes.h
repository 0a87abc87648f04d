// What the user did to the notes a store holds, by the site's note id: read
// marks and answers. A read-all writes the notes anew and carries these over
// to the notes the site still lists; a note it did not hold before is new.
#pragma once

#include "platform/base/String.h"

#include <map>

class CPrivateStore;

namespace tavrin {

struct NoteMarks {
    int read = 0;
    bool answered = false;
};

class StoredNotes {
public:
    // Reads the notes of the store's document and list. The caller holds the
    // store's items lock from here until the document is written anew, so
    // that no mark set meanwhile is left behind.
    explicit StoredNotes(CPrivateStore& store);

    // The marks of the held note with this id (compared as a number); null
    // when none is held or id is not a number.
    const NoteMarks* Find(const CString& id) const;

private:
    struct IdLess {
        bool operator()(const CString& a, const CString& b) const;
    };
    void Add(const CString& id, int read, bool answered);

    std::map<CString, NoteMarks, IdLess> m_byId;
};

} // namespace tavrin
