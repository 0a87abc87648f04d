/*
 * Saves the simulated sites' changing data to a text file in a folder and loads it back, so that a
 * later run continues from where the last one stopped. A Writer and a Reader share one set of
 * Visit templates, so each record's fields are written and read in the same order. Text gathers
 * the simulator's scenario, the chinaren site's data and the sessions under each owner's own lock.
 * Apply reads into copies and replaces the live data only when the text parses. SiteState pairs
 * the data file with a folder of uploaded pictures, and StateKeeper calls Save every second from
 * its own thread.
 */
#include "tests/sim/SiteState.h"

#include "tests/sim/chinaren/SiteChinaRen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <unistd.h>

namespace tavrin::sim {

namespace {

namespace fs = std::filesystem;

const char kHeader[] = "tavrin-sim-state 1";
const char kDataFile[] = "sites.txt";

// One field a line; backslash, tab, CR and LF escaped, so any bytes pass.
class Writer {
public:
    // Backslash, LF and CR become two-character escapes and the newline ends the field, so a value
    // holding "a\nb" is stored as the single line a\nb.
    void operator()(std::string& value)
    {
        for (char c : value) {
            switch (c) {
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            default: text += c;
            }
        }
        text += '\n';
    }
    void operator()(bool& value) { Put(value ? "1" : "0"); }
    void operator()(int& value) { Put(std::to_string(value)); }
    void operator()(long long& value) { Put(std::to_string(value)); }
    template <class T>
    void List(std::vector<T>& items)
    {
        // Containers write their length first so the Reader knows how many items follow.
        Put(std::to_string(items.size()));
        for (T& item : items)
            Visit(*this, item);
    }
    void Map(std::map<std::string, std::string>& values)
    {
        Put(std::to_string(values.size()));
        for (auto& [key, value] : values) {
            // The map key is const, so it is copied because the call operator takes a mutable
            // reference.
            std::string k = key;
            (*this)(k);
            (*this)(value);
        }
    }
    void Put(std::string value) { (*this)(value); }

    std::string text;
};

class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    // Every field type is one line; a malformed number reads as 0 through atoi or atoll, not as a
    // failure.
    void operator()(std::string& value) { value = Take(); }
    void operator()(bool& value) { value = Take() == "1"; }
    void operator()(int& value) { value = std::atoi(Take().c_str()); }
    void operator()(long long& value) { value = std::atoll(Take().c_str()); }
    template <class T>
    void List(std::vector<T>& items)
    {
        const size_t count = Count();
        // Items start from default values, and then each one's fields are filled from the text.
        items.assign(count, T{});
        for (T& item : items)
            Visit(*this, item);
    }
    void Map(std::map<std::string, std::string>& values)
    {
        values.clear();
        // Stops early once a read has failed, so a broken map cannot loop over a huge count.
        for (size_t n = Count(); n > 0 && ok; --n) {
            std::string key = Take();
            values[key] = Take();
        }
    }
    size_t Count()
    {
        // Each item takes at least one line, so it needs at least one byte. For example, a count
        // of 5 with 3 bytes left sets ok to false and yields 0.
        const long long n = std::atoll(Take().c_str());
        // A count past what is left cannot be right.
        const size_t left = m_at < m_text.size() ? m_text.size() - m_at : 0;
        if (n < 0 || static_cast<size_t>(n) > left) {
            ok = false;
            return 0;
        }
        return static_cast<size_t>(n);
    }
    std::string Take()
    {
        std::string value;
        // Reading past the end marks the whole read as broken; callers check ok instead of
        // checking each field.
        if (m_at >= m_text.size()) {
            ok = false;
            return value;
        }
        for (; m_at < m_text.size() && m_text[m_at] != '\n'; ++m_at) {
            char c = m_text[m_at];
            // An escaped n or r gives LF or CR, and any other escaped character stands for itself,
            // so a doubled backslash gives one backslash.
            if (c == '\\' && m_at + 1 < m_text.size()) {
                const char next = m_text[++m_at];
                c = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
            }
            value += c;
        }
        // Steps over the newline that ended the field, or past the end when the text had no final
        // newline.
        ++m_at;
        return value;
    }

    bool ok = true;

private:
    // Only a reference is held, so the text must outlive the Reader.
    const std::string& m_text;
    size_t m_at = 0;
};

// The fields of each record that the sites change while they run.
template <class Io>
void Visit(Io& io, Reply& r)
{
    io(r.id), io(r.time), io(r.content), io(r.user), io(r.userId);
}

template <class Io>
void Visit(Io& io, Message& m)
{
    io(m.id), io(m.title), io(m.time), io(m.content), io(m.user), io(m.userId), io(m.pinned);
    io.List(m.replies);
}

template <class Io>
void Visit(Io& io, Comment& c)
{
    io(c.user), io(c.userId), io(c.time), io(c.text);
}

template <class Io>
void Visit(Io& io, Photo& p)
{
    io(p.id), io(p.commentId), io(p.title), io(p.uploadUser), io(p.uploadUserId), io(p.uploadTime), io(p.click);
    io(p.description), io(p.rank), io(p.imageUrl), io(p.smallUrl), io(p.uploaded);
    io.List(p.comments);
}

template <class Io>
void Visit(Io& io, Note& n)
{
    io(n.id), io(n.subject), io(n.content), io(n.senderName), io(n.senderId), io(n.receiverId), io(n.time);
    io(n.read);
}

template <class Io>
void Visit(Io& io, chinaren::BoardRow& r)
{
    io(r.id), io(r.user), io(r.guest), io(r.time), io(r.content), io(r.pinned), io(r.deletable), io(r.flat);
    io(r.kind);
}

template <class Io>
void Visit(Io& io, chinaren::AlbumPhoto& p)
{
    io(p.id), io(p.host), io(p.realName), io(p.title), io(p.ext), io(p.fileSize), io(p.imageSize), io(p.crtm);
    io(p.intro), io(p.purl), io(p.clicks), io(p.malformed), io(p.uploaded);
}

template <class Io>
void Visit(Io& io, chinaren::AlbumComment& c)
{
    io(c.photoId), io(c.realName), io(c.crtm), io(c.text), io(c.malformed);
}

template <class Io>
void Visit(Io& io, chinaren::Note& n)
{
    io(n.id), io(n.time), io(n.fromUser), io(n.fromReal), io(n.content), io(n.toUser);
}

// Users and classes by name and id: what the state names and the sites
// lack is read into a scrap record and dropped.
template <class Io, class Record, class Find, class Each>
void Records(Io& io, std::vector<Record>& all, Find find, Each each)
{
    // The Writer emits the count, then each record's key followed by its fields.
    if constexpr (std::is_same_v<Io, Writer>) {
        io.Put(std::to_string(all.size()));
        for (Record& r : all) {
            std::string key = find(r);
            io(key);
            each(r);
        }
    } else {
        // The Reader looks each stored key up among the live records; the last match gets the
        // fields. A key with no match fills a scrap record that is thrown away. Live records the
        // state never names keep their seeded values, and no record is ever added.
        for (size_t n = io.Count(); n > 0 && io.ok; --n) {
            const std::string key = io.Take();
            Record scrap;
            Record* r = &scrap;
            for (Record& candidate : all)
                if (find(candidate) == key)
                    r = &candidate;
            each(*r);
        }
    }
}

template <class Io>
void Visit(Io& io, Scenario& s)
{
    // The order here is the file format, so any change to it makes earlier files read wrong or
    // fail the ok check.
    io(s.nextId), io(s.arrivals);
    Records(io, s.users, [](const User& u) { return u.name; }, [&](User& u) {
        io(u.loginCount);
        // The site takes no profile without a real name, so an empty one was
        // kept before the seed had one: the seeded profile stays.
        std::map<std::string, std::string> profile = u.profile;
        io.Map(profile);
        // With the Writer the copy is written and assigned back unchanged; with the Reader an
        // empty stored profile leaves the live one alone.
        if (!profile.empty())
            u.profile = std::move(profile);
    });
    Records(io, s.classes, [](const SchoolClass& c) { return c.id; }, [&](SchoolClass& c) {
        io.List(c.messages);
        io.List(c.photos);
        io.List(c.notes);
    });
}

template <class Io>
void Visit(Io& io, chinaren::Data& d)
{
    io(d.nextId), io(d.nextFormStamp);
    // The codes shown so far: a code the program read before a restart still counts.
    io.Map(d.codes);
    Records(io, d.users, [](const chinaren::User& u) { return u.name; }, [&](chinaren::User& u) { io.Map(u.profile); });
    Records(io, d.classes, [](const chinaren::Class& c) { return c.id; }, [&](chinaren::Class& c) {
        // The enum is stored as its integer value and cast back after reading.
        int vote = static_cast<int>(c.vote);
        io(vote);
        c.vote = static_cast<chinaren::VoteForm>(vote);
        io(c.nextFormKey);
        io.List(c.board);
        io.List(c.album);
        io.List(c.albumComments);
        io.List(c.notes);
    });
}

template <class Io>
void VisitSessions(Io& io, Simulator& sim)
{
    int next = 0;
    // The Writer needs the live sessions to write them; the Reader's Map clears this copy before
    // filling it.
    std::map<std::string, std::string> sessions = sim.Sessions(next);
    io(next);
    io.Map(sessions);
    // Sessions are handed back only when everything up to here read well.
    if constexpr (!std::is_same_v<Io, Writer>)
        if (io.ok)
            sim.RestoreSessions(std::move(sessions), next);
}

// A file name of its own for each picture address.
std::string PictureName(const std::string& url)
{
    // Folds each byte of the address in with an xor and a multiply, then prints the 64-bit result
    // as 16 hex digits. The same address always gives the same name.
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : url)
        hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", hash);
    return name;
}

std::string PictureType(const std::string& url)
{
    const std::string lower = ToLower(url);
    auto ends = [&](const char* suffix) {
        const std::string s = suffix;
        return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    };
    // Only the suffix decides the type; anything that is not .gif or .png is served as JPEG.
    return ends(".gif") ? "image/gif" : ends(".png") ? "image/png" : "image/jpeg";
}

bool ReadFile(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

// A temporary file renamed over the old one, so a stop halfway keeps it.
bool WriteFile(const fs::path& path, const std::string& bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // The process id in the name keeps two processes writing the same file from sharing a part
    // file.
    const fs::path temporary = path.string() + "." + std::to_string(::getpid()) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
            return false;
    }
    // The rename replaces any existing file, so readers see either the old bytes or the new ones.
    fs::rename(temporary, path, error);
    return !error;
}

// The addresses of the pictures uploaded to the sites.
std::vector<std::string> UploadedPictures(Simulator& sim, chinaren::Site& site)
{
    // Each site's list is gathered under its own lock: both addresses of the scenario's uploaded
    // photos, then the chinaren album address of each uploaded picture.
    std::vector<std::string> urls = sim.Edit([](Scenario& s) {
        std::vector<std::string> out;
        for (const SchoolClass& c : s.classes)
            for (const Photo& p : c.photos)
                if (p.uploaded)
                    for (const std::string* url : {&p.imageUrl, &p.smallUrl})
                        if (!url->empty())
                            out.push_back(*url);
        return out;
    });
    site.Edit([&](chinaren::Data& d) {
        for (const chinaren::Class& c : d.classes)
            for (const chinaren::AlbumPhoto& p : c.album)
                if (p.uploaded)
                    urls.push_back(chinaren::AlbumImageUrl(c.id, p));
    });
    return urls;
}

} // namespace

SiteState::SiteState(std::string folder, Simulator& sim, chinaren::Site& site)
    : m_folder(std::move(folder)), m_sim(sim), m_site(site)
{
}

std::string SiteState::Text()
{
    Writer out;
    // The header is checked first by Apply, and the sections follow in the order Apply reads them.
    out.Put(kHeader);
    m_sim.Edit([&](Scenario& s) { Visit(out, s); });
    m_site.Edit([&](chinaren::Data& d) { Visit(out, d); });
    VisitSessions(out, m_sim);
    return out.text;
}

bool SiteState::Apply(const std::string& text)
{
    // Read into copies first: a broken state changes nothing.
    Scenario scenario = m_sim.Edit([](Scenario& s) { return s; });
    chinaren::Data data = m_site.Edit([](chinaren::Data& d) { return d; });
    Reader in(text);
    // A different header or format number rejects the whole text before anything is parsed.
    if (in.Take() != kHeader)
        return false;
    Visit(in, scenario);
    Visit(in, data);
    if (!in.ok)
        return false;
    // Sessions are restored before the scenario and the site data are swapped in. Each swap takes
    // its owner's lock separately.
    VisitSessions(in, m_sim);
    m_sim.Edit([&](Scenario& s) { s = std::move(scenario); });
    m_site.Edit([&](chinaren::Data& d) { d = std::move(data); });
    return true;
}

bool SiteState::Load()
{
    // Cleared first so that after a failed or absent load, the next Save always writes.
    m_written.clear();
    const fs::path path = fs::path(m_folder) / kDataFile;
    std::error_code error;
    if (!fs::exists(path, error))
        return false;
    std::string text;
    if (!ReadFile(path, text) || !Apply(text)) {
        // Kept aside, not overwritten: the sites start afresh beside it.
        std::fprintf(stderr, "the sites' state %s is unreadable; kept as %s.unreadable\n", path.c_str(),
                     path.c_str());
        // With the file moved away, the next Save writes a fresh file instead of overwriting the
        // unreadable one.
        fs::rename(path, path.string() + ".unreadable", error);
        return false;
    }
    ServePictures();
    // Recording what the data now looks like lets a Save with no changes skip writing.
    m_written = Text();
    return true;
}

bool SiteState::Save()
{
    std::string text = Text();
    // Unchanged text means nothing to write, so this returns early with success.
    if (text == m_written)
        return true;
    // The pictures first: the data that names them follows.
    if (!KeepPictures() || !WriteFile(fs::path(m_folder) / kDataFile, text))
        return false;
    // Updated only after both writes succeed, so a failed save is tried again on the next call.
    m_written = std::move(text);
    return true;
}

bool SiteState::KeepPictures()
{
    bool ok = true;
    for (const std::string& url : UploadedPictures(m_sim, m_site)) {
        const fs::path path = fs::path(m_folder) / "pictures" / PictureName(url);
        std::string bytes;
        std::error_code error;
        // Pictures already on disk are not written again, and addresses the simulator holds no
        // bytes for are skipped.
        if (!fs::exists(path, error) && m_sim.FileBytes(url, bytes))
            ok = WriteFile(path, bytes) && ok;
    }
    return ok;
}

void SiteState::ServePictures()
{
    for (const std::string& url : UploadedPictures(m_sim, m_site)) {
        std::string bytes;
        // A picture file that is missing is skipped, and its address is then answered as the
        // simulator would answer it without a fixed reply.
        if (ReadFile(fs::path(m_folder) / "pictures" / PictureName(url), bytes))
            m_sim.AddFile(url, std::move(bytes), PictureType(url));
    }
}

StateKeeper::StateKeeper(SiteState& state)
    : m_state(state)
{
    m_thread = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_lock);
        // The wait gives up the lock only while waiting, so Save runs with the lock held; a stop
        // request then waits for a save in progress. The predicate returning true ends the loop.
        while (!m_stop.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopping; }))
            if (!m_state.Save())
                std::fprintf(stderr, "could not keep the sites' state\n");
    });
}

StateKeeper::~StateKeeper()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
    }
    m_stop.notify_all();
    m_thread.join();
    // A final save after the thread has ended keeps changes made within the last second.
    if (!m_state.Save())
        std::fprintf(stderr, "could not keep the sites' state\n");
}

} // namespace tavrin::sim
