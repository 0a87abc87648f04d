/*
 * Fixture for the 5460 private-note store tests. The constructor adds two members, 甲 (11) and 乙
 * (12), to simulated class 301, adds that class, runs the contact update on the worker thread,
 * then calls Mark. Mark records the current log length and event count, so NoteLog, Codes and
 * Logged see only what follows it. Document and Last read the store's XML back as Stored values.
 */
#include "tests/providers/5460/PrivateStore5460Fixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/XmlCursor.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace tavrin::test {

PrivateStore5460Test::PrivateStore5460Test()
{
    SeedUser();
    sim.Edit([](sim::Scenario& s) {
        auto& members = s.Class("301").members;
        for (auto [name, id] : {std::pair<const char*, const char*>{"甲", "11"}, {"乙", "12"}}) {
            sim::Member m;
            m.realName = name;
            m.id = id;
            members.push_back(m);
        }
    });
    schoolClass = AddClass("301");
    // The class's private store is taken to be the 5460 one.
    store = static_cast<CPrivateStore5460*>(schoolClass->GetPrivateStore());
    RunOnWorker([&] {
        CStringArray ids;
        Contacts(schoolClass)->Update(ids, 0);
    });
    // Pumps the window so events from the contact update are delivered before Mark records its
    // counts.
    window.Pump();
    Mark();
}

void PrivateStore5460Test::Mark()
{
    // Pumps first, so events already posted are counted before the mark and do not show up in
    // Codes.
    window.Pump();
    logMark = ClassLog(schoolClass).size();
    eventMark = window.Events().size();
}

std::vector<std::string> PrivateStore5460Test::NoteLog()
{
    auto log = ClassLog(schoolClass);
    // min keeps the start inside the log even if it has shrunk below the mark.
    return std::vector<std::string>(log.begin() + static_cast<long>(std::min(logMark, log.size())), log.end());
}

std::vector<int> PrivateStore5460Test::Codes(bool sent)
{
    std::vector<int> out;
    auto events = window.Events();
    for (size_t i = eventMark; i < events.size(); ++i)
        if (events[i].message == WM_CLASS_EVENT && events[i].sent == sent && (sent || events[i].code != 0))
            out.push_back(static_cast<int>(events[i].code));
    return out;
}

sim::Note PrivateStore5460Test::MakeNote(const std::string& id, const std::string& subject,
                                         const std::string& content, const std::string& senderName,
                                         const std::string& senderId, const std::string& receiverId)
{
    return sim::MakeNote(id, subject, content, senderName, senderId, receiverId);
}

void PrivateStore5460Test::SetNotes(const std::vector<sim::Note>& notes)
{
    sim.Edit([&](sim::Scenario& s) { s.Class("301").notes = notes; });
}

void PrivateStore5460Test::RunOnWorker(const std::function<void()>& fn)
{
    window.RunOnWorker(fn);
}

void PrivateStore5460Test::Update(int mode)
{
    RunOnWorker([&] { store->Update(mode); });
}

static Stored ReadStored(CXmlCursor& cursor)
{
    // Attributes and child texts in the order of Stored's fields.
    return {cursor.GetAttrib("custo_id").Str(),      cursor.GetAttrib("id").Str(),
            cursor.GetAttrib("read").Str(),          cursor.GetChildData("title").Str(),
            cursor.GetChildData("content").Str(),    cursor.GetChildData("user_id").Str(),
            cursor.GetChildData("real_name").Str(),  cursor.GetChildData("time").Str(),
            cursor.GetChildData("reply_status").Str(), cursor.GetChildData("user_name").Str()};
}

std::vector<Stored> PrivateStore5460Test::Document()
{
    std::vector<Stored> out;
    CXmlFile& xml = *store->GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    // Without a private root or any item, the result is an empty list.
    if (!cursor.FindChildElem("private") || !cursor.FindChildElem("item"))
        return out;
    do {
        out.push_back(ReadStored(cursor));
    } while (xml.FindNextElem(TRUE, cursor.GetId()));
    return out;
}

Stored PrivateStore5460Test::Last()
{
    CXmlFile& xml = *store->GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    // Returns an empty Stored when there is no last element.
    if (!cursor.FindChildElem("private") || !cursor.FindChildElem("last"))
        return {};
    return ReadStored(cursor);
}

bool PrivateStore5460Test::Logged(const std::string& line)
{
    auto log = NoteLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

} // namespace tavrin::test
