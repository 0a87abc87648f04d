// The message search: the list rebuilt from "message.xml" with the messages
// (and the class vote) whose subject or text holds one of the words; and the
// list an update rebuilds, still the search it showed.
#include "providers/5460/MessageStore5460.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "providers/common/MessageSearch.h"

tavrin::MessageSearchHooks CMessageStore5460::SearchHooks()
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    tavrin::MessageSearchHooks hooks;
    hooks.send = [this](WPARAM code) { SendEvent(code); };
    hooks.post = [this](WPARAM code) { PostEvent(code); };
    hooks.insertVote = [this](CXmlCursor& cursor) { InsertVoteItem(cursor); };
    hooks.hasSubject = account ? account->HasMessageSubject() : FALSE;
    return hooks;
}

void CMessageStore5460::Search(CString text, int within)
{
    tavrin::SearchMessages<CMessageItem5460>(*this, text, within, SearchHooks());
}

void CMessageStore5460::ListStoredMessages()
{
    tavrin::ListMessages<CMessageItem5460>(*this, SearchHooks());
}
