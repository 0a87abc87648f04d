// The 5460 private notes ("悄悄话"): read from the class's note list page into
// "private.xml" for senders who are in the class's contact list, sent,
// answered and deleted at the provider, and shown through "private.html".
#pragma once

#include "core/model/PrivateStore.h"
#include "providers/common/NoteSenders.h"

#include <vector>

class CPrivateItem5460 : public CPrivateItem {
public:
    CPrivateItem5460() = default;
    CPrivateItem5460(const CPrivateItem5460& other) = default;
    CPrivateItem5460& operator=(const CPrivateItem5460& other) = default;
    ~CPrivateItem5460() override = default;

    static void ReadXml(CPrivateItem5460* item, CXmlCursor* cursor);
    static void WriteXml(CPrivateItem5460* item, CXmlCursor* cursor);

    CString m_content;  // the note's body as the page shows it (HTML)
};

class CPrivateStore5460 : public CPrivateStore {
public:
    CPrivateStore5460() = default;
    ~CPrivateStore5460() override = default;

    CString RenderPage(CString custoId) override;
    void Reply(CString subject, CString content, CString realName, CString userName, CString userId,
               int noteNumber) override;
    void Send(CString subject, CString content, CString realName, CString userName, CString receiverId,
              int param) override;
    void Update(int mode) override;
    void Delete(CStringArray& custoIds, int param) override;

private:
    enum class PostResult { NotSignedIn, Failed, Sent };
    // Signs in and sends one note form.
    PostResult PostNote(CHttpClient& client, const CString& subject, const CString& content,
                        const CString& receiverId, const CString& receiverName);
    // The refusal of an empty or too long note, as a box; true when refused.
    bool RefuseNote(const CString& subject, const CString& content);
    CString ListUrl();
    CString SubmitUrl();
    void Log(const CString& text);
    void Post(WPARAM code);
    void SendEvent(WPARAM code);
    int Login(CHttpClient& client);
    // Senders judged strangers by earlier updates.
    tavrin::NoteStrangers m_strangers;
};

namespace tavrin::p5460 {

// One note of the list page: its block read, or only its check box.
struct NoteBlock {
    bool block = false;    // a block of the page, not a check box alone
    bool skip = false;     // a note of the user's own (the send marker)
    bool hasFields = false;
    // With the fields read, the field pattern's number; else the check box's.
    CString title, content, userId, realName, time, id;
};

// The notes of a list page, in page order: every block, and every check
// box outside a block, so that a note whose block does not read is still
// known by its number.
std::vector<NoteBlock> ReadNoteBlocks(const CString& page);

// Whether page is the whole note list: it holds the list's own delete form
// (a page telling something else has none, an empty list has it) and the
// form is closed after the last note, with no note begun after that.
bool IsWholeNoteList(const CString& page);

// Whether the list page lists the note numbered id, read or not.
bool ListsNote(const CString& page, const CString& id);

} // namespace tavrin::p5460
