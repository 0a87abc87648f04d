/*
 * Emulates the ANSI registry calls over one in-memory tree for HKEY_CURRENT_USER that mirrors the
 * file "registry" in the user configuration folder. All state lives in the Store singleton behind
 * its mutex. A handle maps to a root and a path of names, and Resolve walks that path afresh on
 * each call, so handles outlive reloads and a vanished key reports ERROR_KEY_DELETED. A change
 * takes WriterLock, lets EnsureLoaded reread a file another process wrote, edits the tree and
 * calls Commit. Commit writes atomically or restores the last saved bytes, and a RegistryBatch
 * defers it through the thread's batch depth.
 */
#include "platform/win/Registry.h"

#include "platform/base/AtomicWrite.h"
#include "platform/win/NameFold.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/UserFolder.h"
#include "platform/win/WinMessage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using tavrin::win::registry::Key;
using tavrin::win::registry::Value;

namespace {

// Equals HKEY_CURRENT_USER in Registry.h; handles from kFirstRoot to kLastRoot count as predefined
// roots and never enter the handle map.
constexpr ULONG_PTR kCurrentUser = 0x80000001u;
constexpr ULONG_PTR kFirstRoot = 0x80000000u;
constexpr ULONG_PTR kLastRoot = 0x80000005u;
constexpr DWORD kMaxValueSize = 16u << 20;

// Stores names below a root rather than a Key pointer, so the key is found again on each call and
// the tree can be rebuilt beneath open handles.
struct OpenKey {
    ULONG_PTR root;
    std::vector<std::string> path; // below the root
    REGSAM access;
};

struct Store {
    std::mutex lock;
    std::string folder; // the configuration folder the tree was read from
    bool loaded = false;
    bool readOnly = false;
    std::string damagedAside; // where a damaged file was kept, until asked
    Key root;
    std::string saved; // the bytes last read or written, to undo a failed write
    // The file as last read or written: another copy's write shows as a change.
    struct stat seen{};
    bool seenFile = false;
    std::map<ULONG_PTR, OpenKey> open;
    // Handles start at 0x1000, step by 4 and are not reused within a run.
    ULONG_PTR nextHandle = 0x1000;
    // Changes kept in memory by an open batch, written when it closes.
    bool pending = false;
    // A failed write, told once per run: in stderr, then to the user.
    bool writeFailed = false;
    bool failureTaken = false;
};

// Batches open on this thread: its changes wait for the last one to close.
thread_local int t_batchDepth = 0;

Store& TheStore()
{
    // Allocated once and never deleted, so it stays usable during static destruction.
    static auto* store = new Store;
    return *store;
}

// The error is an errno value; EISDIR stands for anything that is not a regular file or could not
// be examined, and open gives ENOENT for a missing file.
bool ReadNative(const std::string& path, std::string& out, int& error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = EISDIR;
        close(fd);
        return false;
    }
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > tavrin::win::registry::kMaxFileSize)
            break; // too big to be ours: the parser refuses it
    }
    close(fd);
    return true;
}

// Any difference in device, inode, size or modification time, down to the nanosecond, counts as a
// different file.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Taken after each load and each successful write, so only someone else's write looks like a
// change to EnsureLoaded.
void Remember(Store& s)
{
    s.seenFile = stat((s.folder + "/registry").c_str(), &s.seen) == 0;
}

// Loads the tree on first use, again when the configuration folder moved and
// when another copy of the program wrote the file since.
void EnsureLoaded(Store& s)
{
    // The folder is looked up on every call, so a changed configuration folder always causes a
    // full reload.
    const std::string folder = tavrin::win::GetUserConfigFolder();
    // Unwritten changes of a batch are never dropped for a reload.
    if (s.loaded && s.pending && folder == s.folder)
        return;
    if (s.loaded && folder == s.folder) {
        struct stat now{};
        const bool exists = stat((folder + "/registry").c_str(), &now) == 0;
        if (exists == s.seenFile && (!exists || SameFile(now, s.seen)))
            return;
    }
    // Reset comes before reading, so each early return below leaves an empty tree, marked loaded,
    // for this folder.
    s.folder = folder;
    s.loaded = true;
    s.readOnly = false;
    s.root = Key{};
    s.saved.clear();
    Remember(s);
    const std::string file = folder + "/registry";
    // A file of an older build was readable by everyone.
    struct stat st {};
    // Clears group and other bits, so 0644 becomes 0600; a symbolic link is left alone because
    // lstat reports the link itself.
    if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077))
        chmod(file.c_str(), st.st_mode & 0700);
    std::string bytes;
    int error = 0;
    if (!ReadNative(file, bytes, error)) {
        // ENOENT or ENOTDIR mean no file yet: an empty tree that may be written.
        if (error != ENOENT && error != ENOTDIR) {
            // It exists but cannot be read: never replace it.
            s.readOnly = true;
            fprintf(stderr, "registry: cannot read %s (%s); settings are read-only\n", file.c_str(), strerror(error));
        }
        return;
    }
    // An empty file is an empty tree; saved stays empty, so a failed write later restores an empty
    // tree.
    if (bytes.empty())
        return;
    if (!tavrin::win::registry::Parse(bytes, s.root)) {
        const std::string aside = folder + "/registry.damaged";
        fprintf(stderr, "registry: %s is damaged; starting empty, the old file is kept as %s\n", file.c_str(),
                aside.c_str());
        // The damaged file is only renamed, never overwritten; its new name waits for
        // TakeRegistryDamage.
        if (rename(file.c_str(), aside.c_str()) != 0)
            s.readOnly = true; // could not keep it aside: leave it alone
        else
            s.damagedAside = aside;
        return;
    }
    s.saved = std::move(bytes);
}

// Held by a change from reading the file to writing it, so that two copies
// of the program changing values at once do not lose each other's.
class WriterLock {
public:
    // Takes an exclusive flock on registry.lock, retrying only when interrupted, and holds it
    // until the destructor closes the descriptor; when the folder or lock file cannot be made, the
    // change proceeds without it.
    WriterLock()
    {
        // A batch takes the lock once, for its single write.
        if (t_batchDepth > 0)
            return;
        if (!tavrin::win::EnsureUserConfigFolder())
            return;
        m_fd = open((tavrin::win::GetUserConfigFolder() + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                    0600);
        while (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int m_fd = -1;
};

// Writes the tree; on failure puts back what was last saved.
LONG Commit(Store& s)
{
    // Inside a batch nothing is written yet; pending also stops EnsureLoaded from replacing the
    // changed tree.
    if (t_batchDepth > 0) {
        s.pending = true;
        return ERROR_SUCCESS;
    }
    s.pending = false;
    std::string bytes = tavrin::win::registry::Serialize(s.root);
    LONG result = ERROR_SUCCESS;
    // A tree over the parser's file limit is not written, since it could not be read back.
    if (bytes.size() > tavrin::win::registry::kMaxFileSize) {
        result = ERROR_NOT_ENOUGH_QUOTA;
    } else if (!tavrin::win::EnsureUserConfigFolder()) {
        result = static_cast<LONG>(GetLastError());
    } else {
        tavrin::AtomicFile file;
        // Owner-only, as the folder it lies in.
        if (file.OpenNative(s.folder + "/registry"))
            file.SetMode(0600);
        if (!file.IsOpen() || !file.Write(bytes.data(), bytes.size()) || !file.Commit())
            result = static_cast<LONG>(GetLastError() ? GetLastError() : ERROR_CANTWRITE);
        if (result != ERROR_SUCCESS)
            file.Abort();
    }
    if (result == ERROR_SUCCESS) {
        // The written bytes become the undo point and their stat the baseline for spotting other
        // writers.
        s.saved = std::move(bytes);
        Remember(s);
    } else {
        if (!s.writeFailed)
            fprintf(stderr, "registry: cannot write %s/registry (error %d)\n", s.folder.c_str(),
                    static_cast<int>(result));
        s.writeFailed = true;
        // Rebuilds the tree from the last good bytes, dropping the failed change and any batched
        // ones with it; with nothing saved the tree becomes empty.
        if (s.saved.empty() || !tavrin::win::registry::Parse(s.saved, s.root))
            s.root = Key{};
    }
    return result;
}

// Splits "a\b\c" into its names, stepping over double-byte characters.
bool SplitPath(LPCSTR subKey, std::vector<std::string>& parts)
{
    if (!subKey)
        return true;
    std::string current;
    for (const char* p = subKey; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x81 && c <= 0xFE && p[1]) {
            current += *p;
            current += *++p;
        } else if (c == '\\') {
            if (!current.empty())
                parts.push_back(std::move(current));
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    for (const std::string& part : parts)
        if (part.size() > tavrin::win::registry::kMaxKeyName)
            return false;
    return true;
}

struct Target {
    Key* key = nullptr;
    ULONG_PTR root = 0;
    std::vector<std::string> path;
    REGSAM access = 0;
};

// The key behind a handle; the error when there is none. With parts, the
// subkey path below it is split into them too.
LONG Resolve(Store& s, HKEY handle, Target& t, LPCSTR subKey = nullptr, std::vector<std::string>* parts = nullptr)
{
    if (parts && !SplitPath(subKey, *parts))
        return ERROR_INVALID_PARAMETER;
    const auto h = reinterpret_cast<ULONG_PTR>(handle);
    if (h >= kFirstRoot && h <= kLastRoot) {
        t.root = h;
        t.access = KEY_ALL_ACCESS;
    } else {
        auto it = s.open.find(h);
        if (it == s.open.end())
            return ERROR_INVALID_HANDLE;
        t.root = it->second.root;
        t.path = it->second.path;
        t.access = it->second.access;
    }
    // Any root but HKEY_CURRENT_USER resolves to a null key with success; callers read null as
    // empty and refuse to write there.
    if (t.root != kCurrentUser) {
        t.key = nullptr; // the other roots are empty
        return ERROR_SUCCESS;
    }
    EnsureLoaded(s);
    Key* key = &s.root;
    // Walks only the handle's own path; callers walk the split parts themselves.
    for (const std::string& name : t.path) {
        key = key->FindSubkey(name);
        if (!key)
            return ERROR_KEY_DELETED;
    }
    t.key = key;
    return ERROR_SUCCESS;
}

HKEY NewHandle(Store& s, ULONG_PTR root, std::vector<std::string> path, REGSAM access)
{
    const ULONG_PTR h = s.nextHandle;
    s.nextHandle += 4;
    s.open[h] = OpenKey{root, std::move(path), access};
    return reinterpret_cast<HKEY>(h);
}

// Copies bytes the documented way: size only, ERROR_MORE_DATA with the size
// needed, or the bytes.
LONG CopyOut(const std::string& data, LPBYTE out, LPDWORD size)
{
    // With no size pointer nothing is copied; with no buffer only the size is reported; a buffer
    // too small gets ERROR_MORE_DATA and the size needed, so 10 bytes into room for 8 sets *size
    // to 10 and copies nothing.
    if (out && !size)
        return ERROR_INVALID_PARAMETER;
    if (!size)
        return ERROR_SUCCESS;
    const DWORD have = *size;
    *size = static_cast<DWORD>(data.size());
    if (!out)
        return ERROR_SUCCESS;
    if (have < data.size())
        return ERROR_MORE_DATA;
    if (!data.empty())
        memcpy(out, data.data(), data.size());
    return ERROR_SUCCESS;
}

// A name into a caller's buffer whose size (in characters, with the zero)
// is *chars; *chars gets the length without the zero.
LONG CopyName(const std::string& name, LPSTR out, LPDWORD chars)
{
    if (!out || !chars)
        return ERROR_INVALID_PARAMETER;
    // The zero needs room too: "abc" fails with *chars 3, leaving it unchanged, and succeeds with
    // 4, setting it to 3.
    if (*chars < name.size() + 1)
        return ERROR_MORE_DATA;
    memcpy(out, name.c_str(), name.size() + 1);
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

std::string ValueName(LPCSTR name)
{
    // A null name and an empty one both address the key's unnamed value.
    return name ? std::string(name) : std::string();
}

} // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    WriterLock writer;
    Target t;
    std::vector<std::string> parts;
    if (LONG r = Resolve(s, key, t, subKey, &parts))
        return r;
    if (!t.key)
        return ERROR_ACCESS_DENIED;
    Key* k = t.key;
    bool created = false;
    // Missing keys along the path are created one by one; each creation needs KEY_CREATE_SUB_KEY
    // on the starting handle and a writable store.
    for (const std::string& name : parts) {
        Key* next = k->FindSubkey(name);
        if (!next) {
            if (!(t.access & KEY_CREATE_SUB_KEY) || s.readOnly)
                return ERROR_ACCESS_DENIED;
            next = &k->AddSubkey(name);
            created = true;
        }
        k = next;
    }
    // Opening an existing key writes nothing; when the write fails no handle is returned.
    if (created)
        if (LONG r = Commit(s))
            return r;
    std::vector<std::string> path = t.path;
    path.insert(path.end(), parts.begin(), parts.end());
    *result = NewHandle(s, t.root, std::move(path), access);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    std::vector<std::string> parts;
    if (LONG r = Resolve(s, key, t, subKey, &parts))
        return r;
    // On another root k is null, so an empty path still opens the root while any name reports
    // ERROR_FILE_NOT_FOUND.
    Key* k = t.key;
    for (const std::string& name : parts) {
        k = k ? k->FindSubkey(name) : nullptr;
        if (!k)
            return ERROR_FILE_NOT_FOUND;
    }
    std::vector<std::string> path = t.path;
    path.insert(path.end(), parts.begin(), parts.end());
    *result = NewHandle(s, t.root, std::move(path), access);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    const auto h = reinterpret_cast<ULONG_PTR>(key);
    if (h >= kFirstRoot && h <= kLastRoot)
        return ERROR_SUCCESS;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open.erase(h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    // Argument checks come before the lock, so bad input never loads the file.
    if ((!data && size) || size > kMaxValueSize)
        return ERROR_INVALID_PARAMETER;
    const std::string name = ValueName(valueName);
    if (name.size() > tavrin::win::registry::kMaxValueName)
        return ERROR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    WriterLock writer;
    Target t;
    if (LONG r = Resolve(s, key, t))
        return r;
    if (!t.key || !(t.access & KEY_SET_VALUE) || s.readOnly)
        return ERROR_ACCESS_DENIED;
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    // An existing value is changed in place and keeps its enumeration position; a new one goes
    // last.
    if (Value* v = t.key->FindValue(name)) {
        v->type = type;
        v->data = std::move(bytes);
    } else {
        t.key->values.push_back(Value{name, type, std::move(bytes)});
    }
    return Commit(s);
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    if (LONG r = Resolve(s, key, t))
        return r;
    if (!(t.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    const Value* v = t.key ? t.key->FindValue(ValueName(valueName)) : nullptr;
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->type;
    return CopyOut(v->data, data, size);
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    WriterLock writer;
    Target t;
    if (LONG r = Resolve(s, key, t))
        return r;
    if (!(t.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!t.key || !t.key->FindValue(ValueName(valueName)))
        return ERROR_FILE_NOT_FOUND;
    // Read-only is tested after existence, so a missing value still reports ERROR_FILE_NOT_FOUND.
    if (s.readOnly)
        return ERROR_ACCESS_DENIED;
    t.key->RemoveValue(ValueName(valueName));
    return Commit(s);
}

namespace {

// Removes the subkey named by the path below the target; a key with subkeys
// only when the whole tree goes.
LONG DeleteKey(HKEY key, LPCSTR subKey, bool tree)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    WriterLock writer;
    Target t;
    std::vector<std::string> parts;
    if (LONG r = Resolve(s, key, t, subKey, &parts))
        return r;
    if (!t.key)
        return ERROR_FILE_NOT_FOUND;
    Key* parent = t.key;
    // Walks all names but the last to reach the parent of the key to remove.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = parent->FindSubkey(parts[i]);
        if (!parent)
            return ERROR_FILE_NOT_FOUND;
    }
    // Only RegDeleteTreeA gets here with no names, since the other two callers reject an empty
    // subkey.
    if (parts.empty()) {
        if (!tree)
            return ERROR_INVALID_PARAMETER; // a key cannot delete itself
        if (s.readOnly)
            return ERROR_ACCESS_DENIED;
        // Empties the key itself.
        parent->values.clear();
        parent->subkeys.clear();
        return Commit(s);
    }
    Key* victim = parent->FindSubkey(parts.back());
    if (!victim)
        return ERROR_FILE_NOT_FOUND;
    if ((!tree && !victim->subkeys.empty()) || s.readOnly)
        return ERROR_ACCESS_DENIED;
    // Subkeys are keyed by FoldName, so the erase matches the name regardless of case, as
    // FindSubkey did.
    parent->subkeys.erase(tavrin::win::FoldName(parts.back()));
    return Commit(s);
}

} // namespace

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteKey(key, subKey, false);
}

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey)
{
    return DeleteKey(key, subKey, true);
}

DWORD SHDeleteKeyA(HKEY key, LPCSTR subKey)
{
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    return static_cast<DWORD>(DeleteKey(key, subKey, true));
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD, LPSTR keyClass, LPDWORD classChars,
                   LPFILETIME lastWrite)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    if (LONG r = Resolve(s, key, t))
        return r;
    if (!(t.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    if (!t.key || index >= t.key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    // The index counts from the start of the subkey map in its key order; advance walks there one
    // step at a time on each call.
    auto it = t.key->subkeys.begin();
    std::advance(it, index);
    if (LONG r = CopyName(it->second->name, name, nameChars))
        return r;
    // No classes or times are kept: the class comes back empty and the time zeroed.
    if (keyClass && classChars && *classChars)
        keyClass[0] = 0;
    if (classChars)
        *classChars = 0;
    if (lastWrite)
        *lastWrite = FILETIME{};
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD size)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    if (LONG r = Resolve(s, key, t))
        return r;
    if (!(t.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!t.key || index >= t.key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = t.key->values[index];
    if (LONG r = CopyName(v.name, name, nameChars))
        return r;
    if (type)
        *type = v.type;
    return CopyOut(v.data, data, size);
}

void tavrin::win::ReloadRegistry()
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // Unwritten batch changes are dropped with the tree, and both failure flags are cleared so a
    // later failure is reported again.
    s.loaded = false;
    s.pending = false;
    s.writeFailed = false;
    s.failureTaken = false;
}

bool tavrin::win::TakeRegistryWriteFailure(std::string& file)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.writeFailed || s.failureTaken)
        return false;
    s.failureTaken = true;
    file = s.folder + "/registry";
    return true;
}

bool tavrin::win::TakeRegistryDamage(std::string& file, std::string& aside)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.damagedAside.empty())
        return false;
    file = s.folder + "/registry";
    // After the swap the member holds the caller's old string, hence the clear.
    aside.swap(s.damagedAside);
    s.damagedAside.clear();
    return true;
}

tavrin::win::RegistryBatch::RegistryBatch()
{
    ++t_batchDepth;
}

tavrin::win::RegistryBatch::~RegistryBatch()
{
    Close();
}

LONG tavrin::win::RegistryBatch::Close()
{
    // A second Close, or the destructor after Close, returns the first result without writing
    // again.
    if (m_closed)
        return m_result;
    m_closed = true;
    // Inner batches leave the write to the outermost one.
    if (--t_batchDepth > 0)
        return m_result;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // pending belongs to the store, so another thread's write may already have saved these
    // changes.
    if (!s.pending)
        return m_result;
    // Taken after the depth dropped to zero, so this lock really locks the file.
    WriterLock writer;
    m_result = Commit(s);
    return m_result;
}
