// Both sites of the standalone simulator kept in a folder between runs, so
// that a restarted demo goes on where it stopped: the boards, albums, notes
// and profiles, the id counters, the sessions and the uploaded pictures.
// Deleting the folder starts both sites afresh.
#pragma once

#include "tests/sim/Simulator.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tavrin::sim {

namespace chinaren {
class Site;
}

class SiteState {
public:
    SiteState(std::string folder, Simulator& sim, chinaren::Site& site);

    // Replaces the sites' changing data by what an earlier run kept; false,
    // with nothing changed, when the folder holds none or it is unreadable
    // (that file is then renamed aside, never overwritten).
    bool Load();
    // Writes the data when it changed since the last load or save; false
    // when a file could not be written (the old one stays).
    bool Save();

private:
    std::string Text();
    bool Apply(const std::string& text);
    bool KeepPictures();
    void ServePictures();

    std::string m_folder;
    Simulator& m_sim;
    chinaren::Site& m_site;
    std::string m_written;
};

// Saves the state every second while it lives and once more at its end.
class StateKeeper {
public:
    explicit StateKeeper(SiteState& state);
    ~StateKeeper();
    StateKeeper(const StateKeeper&) = delete;
    StateKeeper& operator=(const StateKeeper&) = delete;

private:
    SiteState& m_state;
    std::mutex m_lock;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tavrin::sim
