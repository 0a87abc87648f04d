// The ChinaRen short notes ("小纸条"), kept in "private.xml".
#pragma once

#include "core/model/PrivateStore.h"
#include "providers/common/NoteSenders.h"

#include <vector>

class CPrivateItemChinaRen : public CPrivateItem {
public:
    CPrivateItemChinaRen() = default;
    CPrivateItemChinaRen(const CPrivateItemChinaRen& other) = default;
    CPrivateItemChinaRen& operator=(const CPrivateItemChinaRen& other) = default;
    ~CPrivateItemChinaRen() override = default;

    static void ReadXml(CPrivateItemChinaRen* item, CXmlCursor* cursor);
    // A new element gets the child content after the base ones.
    static void WriteXml(CPrivateItemChinaRen* item, CXmlCursor* cursor);

    CString m_content;
};

class CPrivateStoreChinaRen : public CPrivateStore {
public:
    CPrivateStoreChinaRen() = default;
    ~CPrivateStoreChinaRen() override = default;

    // Reads the note page into "private.xml" (PrivateStoreChinaRen.cpp):
    // mode 0 stores the page's notes anew (those held before keep their
    // read marks and answers), mode 1 adds those above the mark.
    void Update(int mode) override;
    CString RenderPage(CString custoId) override;
    // Sending, replying and deleting (PrivateStoreChinaRenPost.cpp).
    void Send(CString subject, CString content, CString realName, CString userName, CString receiverId,
              int param) override;
    void Reply(CString subject, CString content, CString realName, CString userName, CString userId,
               int noteNumber) override;
    void Delete(CStringArray& custoIds, int param) override;

private:
    enum class PostResult { NotSignedIn, Unreadable, Failed, Sent };
    // Asks the form page for its key and posts the note; towho goes in as
    // given.
    PostResult PostNote(CHttpClient& client, const CString& content, const CString& towho);
    // Refuses an empty or long content with a message box; true when refused.
    bool RefuseNote(const CString& content);
    void Log(const CString& text);
    // Senders judged strangers by earlier updates.
    tavrin::NoteStrangers m_strangers;
};

namespace tavrin::chinaren {

// One note of the note page as the update reads it: its row read, or only
// the number of its check box (read false).
struct NoteRow {
    bool read = false;
    CString id;
    CString time;
    CString realName;
    CString content;
    CString userName;
};
// The notes of the note page, in page order: the rows that read, and the
// notes whose rows do not, known by their check boxes (empty id when the
// box carries no number).
std::vector<NoteRow> ReadNoteRows(const CString& page);
// Whether the note page reached the end of its list: the note table closed
// after the last row and the last note's box, no row begun after them.
bool NotePageWhole(const CString& page);
// A query value of the site's links as text: "+" a space, "%XX" a byte.
CString DecodeLinkValue(const CString& value);

} // namespace tavrin::chinaren
