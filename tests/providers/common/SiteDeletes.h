// The deletes of a class's messages, photos and notes, one row a store as
// each provider's table gives it, judged by the store's file on disk, the
// way the next start reads it: a delete the site did is there once told
// done, before any update; one the site refused or that failed changes
// nothing; a local delete is written at once; and one that comes while an
// update of the same store runs is there at that update's end, with all the
// update stored.
#pragma once

#include "core/model/ClassStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/services/XmlCursor.h"
#include "core/services/XmlFile.h"
#include "platform/base/Path.h"
#include "tests/sim/Simulator.h"
#include "tests/support/EventWindow.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace tavrin::test {

inline std::string StoreFilePath(CClassStore& store)
{
    return NativePath((store.GetClassFolder() + "\\" + store.GetXmlFileName()).View());
}

// The own ids of the records ("item" elements) in the store's file on disk,
// top down; none when it does not read.
inline std::vector<std::string> IdsOnDisk(CClassStore& store)
{
    CXmlFile xml;
    CXmlCursor cursor(xml);
    std::vector<std::string> ids;
    if (!cursor.Load(StoreFilePath(store).c_str(), FALSE))
        return ids;
    xml.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem(store.GetRootName()) || !cursor.FindChildElem("item"))
        return ids;
    do
        ids.push_back(FirstPiece(cursor.GetAttrib("id")).Str());
    while (xml.FindNextElem(TRUE, cursor.GetId()));
    return ids;
}

inline bool Holds(const std::vector<std::string>& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A way the site keeps a record: arrange makes it refuse, or fail at, the
// delete of the record with this id.
struct KeptDelete {
    const char* name;
    std::string id;
    std::function<void()> arrange;
};

struct StoreDeletes {
    CClassStore* store;
    std::string deleted;  // a record the site deletes
    std::string local;    // one deleted here only
    // Run in this order, after the two deletes above.
    std::vector<KeptDelete> kept;
    // The request the store's update reads first, held there while a delete
    // runs; and a record that update stores once addOnSite has put it there.
    std::string updateHost, updatePath;
    std::function<void()> addOnSite;
    std::string added;
};

class SiteDeletes {
public:
    SiteDeletes(EventWindow& window, sim::Simulator& sim) : m_window(window), m_sim(sim) {}

    // Serves the window until done holds; false after a safety limit far
    // below a save delay of the test's (see below).
    bool PumpUntil(const std::function<bool()>& done)
    {
        const double limit = Seconds() + 60;
        for (;;) {
            m_window.Pump();
            if (done())
                return true;
            if (Seconds() > limit)
                return false;
            std::this_thread::yield();
        }
    }

    // The newest records, as the timer's update reads them.
    static void StartUpdate(CClassStore& store)
    {
        if (auto* messages = dynamic_cast<CMessageStore*>(&store))
            messages->StartUpdate(3000, 0);
        else if (auto* photos = dynamic_cast<CPictureStore*>(&store))
            photos->StartUpdate(CStringArray(), 0);
        else if (auto* notes = dynamic_cast<CPrivateStore*>(&store))
            notes->StartUpdate(0);
    }
    static bool IsUpdating(CClassStore& store)
    {
        if (auto* messages = dynamic_cast<CMessageStore*>(&store))
            return messages->IsUpdating();
        if (auto* photos = dynamic_cast<CPictureStore*>(&store))
            return photos->IsUpdating();
        auto* notes = dynamic_cast<CPrivateStore*>(&store);
        return notes && notes->IsUpdating();
    }
    void Update(CClassStore& store)
    {
        StartUpdate(store);
        ASSERT_TRUE(PumpUntil([&] { return !IsUpdating(store); }));
    }

    // Deletes the record with this own id as the window's delete command
    // does, and waits for the delete's end.
    void Delete(CClassStore& store, const std::string& id, BOOL localOnly)
    {
        CStringArray ids;
        ids.Add(CustoIdOf(store, id).c_str());
        if (auto* messages = dynamic_cast<CMessageStore*>(&store))
            messages->DeleteItems(ids, localOnly, 0);
        else if (auto* photos = dynamic_cast<CPictureStore*>(&store))
            photos->DeleteItems(ids, localOnly, 0);
        else if (auto* notes = dynamic_cast<CPrivateStore*>(&store))
            notes->DeleteItems(ids, localOnly, 0);
        ASSERT_TRUE(PumpUntil([&] { return !IsDeleting(store); }));
    }
    static bool IsDeleting(CClassStore& store)
    {
        if (auto* messages = dynamic_cast<CMessageStore*>(&store))
            return messages->IsDeleting();
        if (auto* photos = dynamic_cast<CPictureStore*>(&store))
            return photos->IsDeleting();
        auto* notes = dynamic_cast<CPrivateStore*>(&store);
        return notes && notes->IsDeleting();
    }

    // The custo_id of the listed record with this own id; empty when none.
    static std::string CustoIdOf(CClassStore& store, const std::string& id)
    {
        CClassStore::ItemsLock lock = store.LockItems();
        for (int i = 0; i < store.GetItemCount(); ++i) {
            const CStoreItem* item = store.GetItem(i);
            if (item && FirstPiece(item->m_id).Str() == id)
                return item->m_custoId.Str();
        }
        return std::string();
    }

    // Every row: the records stored by an update, a delete the site did is
    // on disk once it has ended, as is a local delete; the kept ones leave
    // the file as it was and stay listed.
    void ExpectDeletesOnDisk(const std::vector<StoreDeletes>& rows)
    {
        for (const StoreDeletes& row : rows) {
            CClassStore& store = *row.store;
            SCOPED_TRACE(store.GetXmlFileName().Str());
            // No save delay ends while the test looks: only a write the
            // delete brings itself can be seen.
            store.SetSaveDelay(600000);
            Update(store);
            std::vector<std::string> ids = IdsOnDisk(store);
            ASSERT_TRUE(Holds(ids, row.deleted) && Holds(ids, row.local));

            Delete(store, row.deleted, FALSE);
            EXPECT_EQ(CustoIdOf(store, row.deleted), "") << "told done";
            ids = IdsOnDisk(store);
            EXPECT_FALSE(Holds(ids, row.deleted));
            EXPECT_TRUE(Holds(ids, row.local));
            EXPECT_FALSE(store.GetXmlFile()->IsModified());

            Delete(store, row.local, TRUE);
            EXPECT_TRUE(PumpUntil([&] { return !Holds(IdsOnDisk(store), row.local); }));

            for (const KeptDelete& kept : row.kept) {
                SCOPED_TRACE(kept.name);
                ASSERT_TRUE(Holds(IdsOnDisk(store), kept.id));
                kept.arrange();
                const std::string before = TempDir::Read(StoreFilePath(store));
                Delete(store, kept.id, FALSE);
                m_sim.ClearFaults();
                EXPECT_NE(CustoIdOf(store, kept.id), "") << "still listed";
                EXPECT_EQ(TempDir::Read(StoreFilePath(store)), before);
            }
        }
    }

    // Every row: a site delete while the store's update waits for its first
    // page leaves the file to the update; once the update has ended, soon
    // and not a save delay later, the file holds all the update stored and
    // not the deleted record. With pageFirst the page was made before the
    // delete and still lists the record: it comes back neither in the list
    // nor on disk.
    void ExpectADeleteDuringAnUpdateOnDiskAtItsEnd(const std::vector<StoreDeletes>& rows, bool pageFirst = false)
    {
        for (const StoreDeletes& row : rows) {
            CClassStore& store = *row.store;
            SCOPED_TRACE(store.GetXmlFileName().Str());
            store.SetSaveDelay(600000);
            Update(store);
            ASSERT_TRUE(Holds(IdsOnDisk(store), row.deleted));
            row.addOnSite();
            auto gate = std::make_shared<sim::Gate>();
            m_sim.SetFault(row.updateHost, row.updatePath,
                           (pageFirst ? sim::Fault::Rewritten([gate](const sim::Request&, sim::Response&) {
                               gate->Pass();
                           })
                                      : sim::Fault::StallAt(gate))
                               .Times(1));
            StartUpdate(store);
            ASSERT_TRUE(gate->WaitArrivals(1));

            const std::string before = TempDir::Read(StoreFilePath(store));
            Delete(store, row.deleted, FALSE);
            EXPECT_EQ(CustoIdOf(store, row.deleted), "") << "told done";
            EXPECT_TRUE(IsUpdating(store));
            EXPECT_EQ(TempDir::Read(StoreFilePath(store)), before) << "the update holds the file";

            gate->Open();
            ASSERT_TRUE(PumpUntil([&] { return !IsUpdating(store); }));
            EXPECT_TRUE(PumpUntil([&] {
                const std::vector<std::string> onDisk = IdsOnDisk(store);
                return !Holds(onDisk, row.deleted) && Holds(onDisk, row.added);
            })) << TempDir::Read(StoreFilePath(store));
            EXPECT_NE(CustoIdOf(store, row.added), "");
            EXPECT_EQ(CustoIdOf(store, row.deleted), "") << "listed again";
            m_sim.ClearFaults();
        }
    }

    // The photo row: an update lists the photos anew once it has saved
    // them, making the missing thumbnails first. A delete the site did
    // meanwhile stays done, in the list and on disk. A named pipe among the
    // photos holds the update there until the delete has ended.
    void ExpectADeleteWhileThumbnailsAreMadeToStay(const StoreDeletes& row)
    {
        CClassStore& store = *row.store;
        store.SetSaveDelay(600000);
        Update(store);
        ASSERT_TRUE(Holds(IdsOnDisk(store), row.deleted));
        row.addOnSite();
        const std::filesystem::path pictures = NativePath((store.GetClassFolder() + "\\pictures").View());
        std::filesystem::create_directories(pictures);
        const std::string pipe = (pictures / "slow.jpg").string();
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        // Opening the writing end waits for the update to open the photo.
        std::atomic<int> writer{-1};
        std::thread opener([&] { writer = open(pipe.c_str(), O_WRONLY); });
        StartUpdate(store);
        const bool held = PumpUntil([&] { return writer.load() >= 0; });
        if (!held)
            close(open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
        opener.join();
        // Its later reads find no file and go on at once.
        unlink(pipe.c_str());
        ASSERT_TRUE(held);

        Delete(store, row.deleted, FALSE);
        EXPECT_TRUE(IsUpdating(store));
        close(writer);
        ASSERT_TRUE(PumpUntil([&] { return !IsUpdating(store); }));
        EXPECT_EQ(CustoIdOf(store, row.deleted), "");
        EXPECT_NE(CustoIdOf(store, row.added), "");
        EXPECT_TRUE(PumpUntil([&] {
            const std::vector<std::string> onDisk = IdsOnDisk(store);
            return !Holds(onDisk, row.deleted) && Holds(onDisk, row.added);
        })) << TempDir::Read(StoreFilePath(store));
    }

private:
    static double Seconds()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    EventWindow& m_window;
    sim::Simulator& m_sim;
};

} // namespace tavrin::test
