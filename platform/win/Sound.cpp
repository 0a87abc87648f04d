/*
 * Implements PlaySoundA by turning a system alias, a file or a purge into a SoundRequest for the
 * installed SoundPlayer. When no player is installed, a lazily created libcanberra player is used
 * instead. Aliases map to desktop event names through a fixed table, and files are played by their
 * native path. Before creating the libcanberra context, the desktop player checks for a sound
 * server or ALSA device. If that check or the context creation fails, the failure is remembered
 * and every later play quietly returns false.
 */
#include "platform/win/Sound.h"

#include "platform/base/Path.h"
#include "platform/win/NameFold.h"

#include <atomic>
#include <canberra.h>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace {

// Every play uses this one id, so a single cancel with it stops whatever is playing.
constexpr uint32_t kSoundId = 1;

// The system aliases and the desktop's names for the same events.
struct Alias {
    const char* alias;
    const char* event;
};

// The table is searched in order with SameName, and the first match wins. Both ".Default" and
// "SystemDefault" lead to the bell.
const Alias kAliases[] = {
    {"MenuPopup", "menu-popup"},
    {"MenuCommand", "menu-click"},
    {".Default", "bell"},
    {"SystemDefault", "bell"},
    {"SystemAsterisk", "dialog-information"},
    {"SystemExclamation", "dialog-warning"},
    {"SystemHand", "dialog-error"},
    {"SystemQuestion", "dialog-question"},
    {"SystemStart", "desktop-login"},
    {"SystemExit", "desktop-logout"},
    {"Minimize", "window-minimized"},
    {"Maximize", "window-maximized"},
    {"RestoreUp", "window-unmaximized"},
    {"Open", "window-new"},
    {"Close", "window-close"},
};

// This accepts any kind of node, including sockets, which the session checks below look for.
// IsFile would reject those.
bool Exists(const std::string& path)
{
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// A sound card (ALSA's device nodes) or a sound server of the session.
bool SoundOutputPresent()
{
    // A configured PulseAudio server counts as output even when no local device node exists.
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        if (Exists(std::string(runtime) + "/pulse/native") || Exists(std::string(runtime) + "/pipewire-0"))
            return true;
    std::error_code ec;
    // The error_code overload means a missing /dev/snd just yields no entries instead of throwing.
    // Any entry whose name starts with "pcm" counts as a device.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcm", 0) == 0)
            return true;
    return false;
}

class CanberraPlayer : public tavrin::win::SoundPlayer {
public:
    bool Play(const tavrin::win::SoundRequest& request) override
    {
        ca_context* context = Context();
        if (!context)
            return false;
        // Stop cancels by the shared id and succeeds even if nothing was playing.
        if (request.kind == tavrin::win::SoundRequest::Kind::Stop) {
            ca_context_cancel(context, kSoundId);
            return true;
        }
        ca_proplist* props = nullptr;
        if (ca_proplist_create(&props) != CA_SUCCESS)
            return false;
        if (request.kind == tavrin::win::SoundRequest::Kind::File)
            ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, request.name.c_str());
        else
            ca_proplist_sets(props, CA_PROP_EVENT_ID, request.name.c_str());
        // Wait lives on this stack frame. Only a synchronous play hands its address to the
        // callback, and this call does not return before the callback has signalled it.
        Wait wait;
        const int result = ca_context_play_full(context, kSoundId, props, request.async ? nullptr : Finished,
                                                request.async ? nullptr : &wait);
        ca_proplist_destroy(props);
        // A desktop without a sound device or theme fails every menu
        // opening; a missing sound is nothing to tell anyone about.
        if (result != CA_SUCCESS)
            return false;
        // A synchronous request blocks here until Finished sets the flag; the predicate guards
        // against spurious wake-ups.
        if (!request.async) {
            std::unique_lock<std::mutex> lock(wait.lock);
            wait.done.wait(lock, [&] { return wait.finished; });
        }
        return true;
    }

private:
    struct Wait {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };

    // Finished is called by libcanberra when a synchronous play ends. It sets the flag under the
    // mutex and wakes the waiting Play.
    static void Finished(ca_context*, uint32_t, int, void* data)
    {
        auto* wait = static_cast<Wait*>(data);
        std::lock_guard<std::mutex> lock(wait->lock);
        wait->finished = true;
        wait->done.notify_all();
    }

    ca_context* Context()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The context is created only once. After one failure m_failed stays set, so the device
        // check and the creation are never retried, and every call returns null.
        if (!m_context && !m_failed) {
            // Without a device the sound libraries fail every play and
            // complain on standard error besides: they are not asked.
            if (!SoundOutputPresent() || ca_context_create(&m_context) != CA_SUCCESS) {
                m_context = nullptr;
                m_failed = true;
            }
        }
        return m_context;
    }

    std::mutex m_lock;
    ca_context* m_context = nullptr; // kept for the life of the process
    bool m_failed = false;
};

CanberraPlayer& Desktop()
{
    // The desktop player is never deleted, so its context stays valid for the whole process.
    static auto* player = new CanberraPlayer;
    return *player;
}

// SetSoundPlayer stores the player here atomically. A null pointer means the desktop player is
// used; the caller keeps ownership of any player it installs.
std::atomic<tavrin::win::SoundPlayer*> g_player{nullptr};

tavrin::win::SoundPlayer& Player()
{
    tavrin::win::SoundPlayer* p = g_player.load();
    return p ? *p : Desktop();
}

const char* EventOf(LPCSTR alias)
{
    for (const Alias& a : kAliases)
        if (tavrin::win::SameName(a.alias, alias))
            return a.event;
    return nullptr;
}

bool IsFile(const std::string& path)
{
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void tavrin::win::SetSoundPlayer(SoundPlayer* player)
{
    g_player = player;
}

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags)
{
    tavrin::win::SoundRequest request;
    request.async = (flags & SND_ASYNC) != 0;
    // A null sound or SND_PURGE sends a request that only has async set and keeps its other fields
    // at their defaults.
    if (!sound || (flags & SND_PURGE))
        return Player().Play(request) ? TRUE : FALSE;
    // Sounds in memory or in resources: the program has none.
    if ((flags & SND_MEMORY) || (flags & SND_RESOURCE) == SND_RESOURCE || (flags & SND_ALIAS_ID) == SND_ALIAS_ID)
        return FALSE;
    // SND_ALIAS rules out the file lookup, and SND_FILENAME rules out the alias table; with
    // neither flag, both are tried, alias first.
    const bool byAlias = (flags & SND_ALIAS) != 0;
    const bool byFile = (flags & SND_FILENAME) != 0;
    // For example, "SystemHand" with no flags becomes the event "dialog-error".
    const char* event = byFile ? nullptr : EventOf(sound);
    // The native path is only used when the sound is not an alias and names a regular file.
    const std::string path = byAlias ? std::string() : tavrin::NativePath(sound);
    if (event) {
        request.kind = tavrin::win::SoundRequest::Kind::Event;
        request.name = event;
    } else if (!byAlias && IsFile(path)) {
        request.kind = tavrin::win::SoundRequest::Kind::File;
        request.name = path;
    } else if (flags & SND_NODEFAULT) {
        return FALSE;
    } else {
        request.kind = tavrin::win::SoundRequest::Kind::Event;
        request.name = "bell";
    }
    return Player().Play(request) ? TRUE : FALSE;
}
