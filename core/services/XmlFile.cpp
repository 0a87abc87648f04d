#include "core/services/XmlFile.h"

#include "core/services/FolderUtil.h"
#include "core/services/XmlScan.h"
#include "core/services/XmlText.h"
#include "core/services/XmlTree.h"
#include "platform/base/FileApi.h"
#include "platform/base/Path.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using tavrin::XmlTree;

namespace {
// Cursor ids are unique in the process: files share one counter.
std::atomic<int> g_cursorCounter{0};

std::string_view View(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

CString ToCString(std::string_view v)
{
    return CString(v.data(), static_cast<int>(v.size()));
}

// Copied once into the CString and decoded over that copy.
CString Unescaped(std::string_view v)
{
    CString out(v.data(), static_cast<int>(v.size()));
    if (const char* amp = tavrin::XmlFindByte(v.data(), v.data() + v.size(), '&'))
        out.ReleaseBuffer(static_cast<int>(tavrin::UnescapeOver(out.GetBuffer(), v, static_cast<size_t>(amp - v.data()))));
    return out;
}

// A file that is there and may hold data the load could not read. A missing
// or empty file holds nothing to keep.
bool HoldsUnreadData(const char* fileName)
{
    if (GetFileAttributesA(fileName) == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    std::string bytes;
    return !(tavrin::ReadWholeFile(fileName, bytes) && bytes.empty());
}

std::string Escaped(const char* value, bool attributeMode)
{
    std::string out;
    tavrin::AppendXmlEscaped(out, View(value), attributeMode);
    return out;
}

// Stored attribute text against a wanted value, both decoded: a quote is
// stored as an entity, while callers pass values escaped the text way or
// not at all.
bool SameDecoded(std::string_view stored, const std::string& wantedDecoded)
{
    if (stored.find('&') == std::string_view::npos)
        return stored == wantedDecoded;
    std::string decoded;
    tavrin::AppendXmlUnescaped(decoded, stored);
    return decoded == wantedDecoded;
}

// The folder part of the file name (everything before the last backslash)
// with every missing parent folder.
void CreateFolderOf(const CString& fileName)
{
    int slash = fileName.ReverseFind('\\');
    if (slash > 0)
        CreateDirectoryPath(fileName.Left(slash));
}

// Keeps a copy of a damaged file as "<name>.damaged" before anything can
// write over it; older copies move to ".damaged.1" and ".damaged.2", so the
// newest few stay. The file itself stays where it is.
bool KeepDamagedCopy(const CString& fileName)
{
    const std::string file = tavrin::NativePath(static_cast<const char*>(fileName));
    if (file.empty())
        return false;
    const std::string aside = file + ".damaged";
    // The same damage met again (a reload before the file was rewritten)
    // already has its copy, and must not push an older one out.
    struct stat a {}, b {};
    if (::stat(file.c_str(), &a) == 0 && ::stat(aside.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        return true;
    std::string mine, theirs;
    if (tavrin::ReadWholeFile(fileName, mine) && tavrin::ReadWholeFile(fileName + ".damaged", theirs) &&
        mine == theirs)
        return true;
    std::rename((aside + ".1").c_str(), (aside + ".2").c_str());
    std::rename(aside.c_str(), (aside + ".1").c_str());
    if (::link(file.c_str(), aside.c_str()) == 0)
        return true;
    return CopyFileA(fileName, fileName + ".damaged", FALSE) != FALSE;
}

// A name of a few bytes compared in place, not through a call.
inline bool SameBytes(const char* text, std::string_view wanted)
{
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (text[i] != wanted[i])
            return false;
    }
    return true;
}

// An element's name against a wanted one: length and first byte before
// the rest, as a board of 100,000 items is walked whole for a child it does
// not hold ("top", "vote").
inline bool SameName(const XmlNodeStruct* element, std::string_view wanted)
{
    if (!element->text)
        return wanted.empty();
    return element->textLength == wanted.size() &&
           (wanted.empty() || (element->text[0] == wanted[0] && SameBytes(element->text, wanted)));
}

// A walk over a long run of siblings reads each one's subtree, which the
// parser laid out right after its record, and its text: asked for a few
// siblings ahead, so that the walk does not wait on memory at each.
constexpr uint32_t kSiblingsAhead = 8;
constexpr int kSubtreeLines = 16;
constexpr int kTextLines = 8;
inline void PrefetchAhead(const XmlNodeStruct* parent, uint32_t i)
{
    if (i + kSiblingsAhead >= parent->childCount)
        return;
    const XmlNodeStruct* ahead = tavrin::XmlChildAt(parent, i + kSiblingsAhead);
    const char* record = reinterpret_cast<const char*>(ahead);
    for (int line = 0; line < kSubtreeLines; ++line)
        __builtin_prefetch(record + line * 64);
    for (int line = 0; ahead->text && line < kTextLines; ++line)
        __builtin_prefetch(ahead->text + line * 64);
}

// The first text node under node: usually its first child.
XmlNodeStruct* FirstText(XmlNodeStruct* node)
{
    if (tavrin::HasXmlChildren(node->type) && node->childCount) {
        XmlNodeStruct* first = tavrin::XmlChildAt(node, 0);
        if (first->type == XmlPcdata)
            return first;
    }
    return tavrin::XmlFindFirstOfType(node, XmlPcdata);
}

int Clamp(int pos, uint32_t count)
{
    return std::clamp(pos, 0, static_cast<int>(count));
}
} // namespace

CXmlFile::CXmlFile() = default;

CXmlFile::~CXmlFile() = default;

// ---- places

XmlNodeStruct* CXmlFile::Document() const
{
    XmlTree* tree = m_document.GetTree();
    return tree ? tree->Document() : nullptr;
}

XmlNodeStruct* CXmlFile::ParentOf(const Place& place, size_t level) const
{
    return level == 0 ? Document() : place.steps[level - 1].node;
}

XmlNodeStruct* CXmlFile::Current() const
{
    XmlNodeStruct* doc = Document();
    if (!doc)
        return nullptr;
    return m_live->steps.empty() ? doc : m_live->steps.back().node;
}

CXmlFile::Place& CXmlFile::Select(int c)
{
    if (c != m_active) {
        auto it = m_places.find(c);
        if (it == m_places.end())
            it = m_places.emplace(c, *m_live).first;  // an unknown id adopts the live place
        m_live = &it->second;
        m_active = c;
    }
    Validate(*m_live);
    return *m_live;
}

// Changes made through the file keep every place right (Inserted, Removed).
// This check catches what changed behind the file's back through node
// handles: a place never leads to a freed node. Nothing to check while the
// tree has not changed since the last time.
void CXmlFile::Validate(Place& place)
{
    XmlTree* tree = m_document.GetTree();
    uint64_t version = tree ? tree->Version() : 0;
    if (version != 0 && place.version == version)
        return;
    ValidateSteps(place);
    place.version = version;
}

void CXmlFile::ValidateSteps(Place& place)
{
    XmlNodeStruct* parent = Document();
    if (!parent) {
        place.steps.clear();
        return;
    }
    for (size_t k = 0; k < place.steps.size(); ++k) {
        Step& s = place.steps[k];
        bool alive = s.node && s.node->generation == s.generation && s.node->type != XmlNone && s.node->parent == parent;
        if (alive && (s.pos < 0 || static_cast<uint32_t>(s.pos) >= parent->childCount || tavrin::XmlChildAt(parent, s.pos) != s.node)) {
            alive = false;
            for (uint32_t i = 0; i < parent->childCount; ++i) {
                if (tavrin::XmlChildAt(parent, i) == s.node) {
                    s.pos = static_cast<int>(i);
                    alive = true;
                    break;
                }
            }
        }
        if (!alive) {
            if (s.node)
                place.gapName.clear();
            s.node = nullptr;
            s.pos = Clamp(s.pos, parent->childCount);
            place.steps.resize(k + 1);
            return;
        }
        parent = s.node;
    }
}

void CXmlFile::Enter(XmlNodeStruct* child, int index)
{
    m_live->steps.push_back({child, child->generation, index});
}

void CXmlFile::ResetCursors()
{
    m_places.clear();
    m_orphan = Place();
    m_live = &m_places[-1];
    m_active = -1;
}

void CXmlFile::Inserted(XmlNodeStruct* parent, int index)
{
    auto shift = [&](Place& place) {
        for (size_t k = 0; k < place.steps.size(); ++k) {
            if (ParentOf(place, k) != parent)
                continue;
            Step& s = place.steps[k];
            // An element moves up when something goes in before it; a gap
            // moves only when the new element lands before the gap's place.
            if (s.node ? s.pos >= index : s.pos > index)
                ++s.pos;
            return;
        }
    };
    for (auto& [id, place] : m_places)
        shift(place);
    shift(m_orphan);
}

void CXmlFile::Removed(XmlNodeStruct* parent, int index, XmlNodeStruct* child)
{
    auto shift = [&](Place& place) {
        for (size_t k = 0; k < place.steps.size(); ++k) {
            if (ParentOf(place, k) != parent)
                continue;
            Step& s = place.steps[k];
            if (s.node == child) {
                place.gapName.assign(tavrin::XmlName(child));
                s.node = nullptr;
                s.pos = index;
                place.steps.resize(k + 1);
            } else if (s.pos > index) {
                --s.pos;
            }
            return;
        }
    };
    for (auto& [id, place] : m_places)
        shift(place);
    shift(m_orphan);
}

// ---- document

BOOL CXmlFile::Load(const char* fileName, BOOL create)
{
    std::lock_guard lock(m_lock);
    m_fileName = CString(fileName);
    m_keptFile.Empty();
    m_damaged = FALSE;
    if (m_sizeLimit && fileName && *fileName) {
        // Far larger than any file of this kind: damaged, and not worth reading.
        struct stat st {};
        const std::string native = tavrin::NativePath(fileName);
        if (!native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) > m_sizeLimit) {
            m_damaged = TRUE;
            if (KeepDamagedCopy(m_fileName)) {
                m_document.Create();
                m_modified = TRUE;
            } else {
                m_keptFile = m_fileName;
                if (create)
                    m_document.Create();
            }
            ResetCursors();
            return Document() != nullptr;
        }
    }
    BOOL ok = m_document.LoadFile(fileName, XML_PARSE_KEEP_OPTIONS, 1024000);
    if (!ok && fileName && *fileName && HoldsUnreadData(fileName))
        m_keptFile = m_fileName;
    // The walk touches every element: only a file that had one pays for it.
    if (ok && m_document.HasDoctype())
        DropDoctypes();
    if (ok && !m_document.IsWhole()) {
        // What was read stays in use; the next save writes it back, so the
        // damaged file is kept aside first. Without a copy it is never saved over.
        m_damaged = TRUE;
        if (KeepDamagedCopy(m_fileName))
            m_modified = TRUE;
        else
            m_keptFile = m_fileName;
    }
    if (!ok && create) {
        m_document.Create();
        m_modified = TRUE;
    }
    ResetCursors();
    return Document() != nullptr;
}

void CXmlFile::DropDoctypes()
{
    // No file of ours has a DOCTYPE, and a read ends at one with a
    // bracketed list, wherever it stands: written back, it would cut off all
    // a save puts after it, at every later read.
    XmlTree* tree = m_document.GetTree();
    std::vector<XmlNodeStruct*> parents;
    if (XmlNodeStruct* doc = Document())
        parents.push_back(doc);
    while (!parents.empty()) {
        XmlNodeStruct* parent = parents.back();
        parents.pop_back();
        for (uint32_t i = parent->childCount; i-- > 0;) {
            XmlNodeStruct* child = tavrin::XmlChildAt(parent, i);
            if (child->type == XmlDoctype) {
                tree->DetachChild(parent, i);
                tree->FreeSubtree(child);
            } else if (child->type == XmlElement) {
                parents.push_back(child);
            }
        }
    }
}

BOOL CXmlFile::Save()
{
    std::lock_guard lock(m_lock);
    if (!Document() || m_fileName.IsEmpty() || m_fileName == m_keptFile)
        return FALSE;
    CreateFolderOf(m_fileName);
    if (!tavrin::WriteXmlFile(m_fileName, m_document.GetDocument(), '\t', true, m_ownerOnly))
        return FALSE;
    m_modified = FALSE;
    return TRUE;
}

BOOL CXmlFile::SaveAs(const char* fileName)
{
    std::lock_guard lock(m_lock);
    m_fileName = CString(fileName);
    return Save();
}

void CXmlFile::Clear()
{
    std::lock_guard lock(m_lock);
    XmlNodeStruct* doc = Document();
    if (doc && doc->childCount)
        m_modified = TRUE;
    m_document.Create();
    ResetCursors();
}

BOOL CXmlFile::IsModified()
{
    std::lock_guard lock(m_lock);
    return m_modified;
}

std::pair<uint64_t, uint64_t> CXmlFile::ContentStamp()
{
    std::lock_guard lock(m_lock);
    const tavrin::XmlTree* tree = m_document.GetTree();
    return tree ? std::make_pair(tree->Version(), tree->Edits()) : std::make_pair(uint64_t(0), uint64_t(0));
}

BOOL CXmlFile::IsFileKept()
{
    std::lock_guard lock(m_lock);
    return !m_keptFile.IsEmpty();
}

BOOL CXmlFile::IsDamaged()
{
    std::lock_guard lock(m_lock);
    return m_damaged;
}

// ---- cursors

int CXmlFile::NewCursor()
{
    std::lock_guard lock(m_lock);
    int id = ++g_cursorCounter;
    Place copy = *m_live;
    Place& place = m_places[id] = std::move(copy);
    m_live = &place;
    m_active = id;
    return id;
}

void CXmlFile::ReleaseCursor(int id)
{
    std::lock_guard lock(m_lock);
    auto it = m_places.find(id);
    if (it == m_places.end())
        return;
    if (&it->second == m_live) {
        m_orphan = std::move(it->second);
        m_live = &m_orphan;
        m_active = -2;
    }
    m_places.erase(it);
}

// ---- navigation

int CXmlFile::FindChild(XmlNodeStruct* parent, const char* name, const char* attribute, const char* value) const
{
    if (!parent || !name || !tavrin::HasXmlChildren(parent->type))
        return -1;
    std::string_view wanted(name);
    std::string_view attrName = View(attribute);
    std::string decoded;
    if (attribute)
        tavrin::AppendXmlUnescaped(decoded, View(value));
    for (uint32_t i = 0; i < parent->childCount; ++i) {
        tavrin::XmlPrefetchChildText(parent, i);
        XmlNodeStruct* child = tavrin::XmlChildAt(parent, i);
        // Length and first byte before the bytes: a board of 100,000 items
        // is walked whole for a child it does not hold ("top", "vote").
        // Only elements: a declaration or instruction of the name is none
        // (a damaged file can hold "<!x config>" where <config> belongs).
        if (child->type != XmlElement || !child->text || !SameName(child, wanted))
            continue;
        if (!attribute)
            return static_cast<int>(i);
        uint32_t count = tavrin::XmlAttributeCount(child);
        for (uint32_t a = 0; a < count; ++a) {
            XmlAttributeStruct* at = tavrin::XmlAttributeAt(child, a);
            if (at->name && tavrin::XmlAttributeName(at) == attrName) {
                if (at->value && SameDecoded(tavrin::XmlAttributeValue(at), decoded))
                    return static_cast<int>(i);
                break;
            }
        }
    }
    return -1;
}

BOOL CXmlFile::ResetPos(int c)
{
    std::lock_guard lock(m_lock);
    Select(c).steps.clear();
    return Document() != nullptr;
}

BOOL CXmlFile::FindChildElem(const char* name, BOOL create, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    int index = FindChild(cur, name, nullptr, nullptr);
    if (index < 0 && create && CreateChildElem(name, c))
        index = FindChild(cur, name, nullptr, nullptr);
    if (index < 0)
        return FALSE;
    Enter(tavrin::XmlChildAt(cur, static_cast<uint32_t>(index)), index);
    return TRUE;
}

BOOL CXmlFile::FindChildElemWithAttrib(const char* name, const char* attribute, const char* value, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    if (!attribute)
        return FALSE;
    XmlNodeStruct* cur = Current();
    int index = FindChild(cur, name, attribute, value);
    if (index < 0)
        return FALSE;
    Enter(tavrin::XmlChildAt(cur, static_cast<uint32_t>(index)), index);
    return TRUE;
}

BOOL CXmlFile::FindNextElem(BOOL sameName, int c)
{
    std::lock_guard lock(m_lock);
    Place& place = Select(c);
    if (!Document() || place.steps.empty())
        return FALSE;
    Step& s = place.steps.back();
    XmlNodeStruct* parent = ParentOf(place, place.steps.size() - 1);
    std::string_view name = s.node ? tavrin::XmlName(s.node) : std::string_view(place.gapName);
    uint32_t start = static_cast<uint32_t>(s.node ? s.pos + 1 : s.pos);
    for (uint32_t i = start; i < parent->childCount; ++i) {
        XmlNodeStruct* child = tavrin::XmlChildAt(parent, i);
        if (sameName && (child->type != XmlElement || !SameName(child, name)))
            continue;
        s = {child, child->generation, static_cast<int>(i)};
        place.gapName.clear();
        PrefetchAhead(parent, i);
        return TRUE;
    }
    return FALSE;
}

BOOL CXmlFile::OutOfElem(int c)
{
    std::lock_guard lock(m_lock);
    Place& place = Select(c);
    if (!Document() || place.steps.empty())
        return FALSE;
    place.steps.pop_back();
    place.gapName.clear();
    return TRUE;
}

// ---- reading

CString CXmlFile::GetData(int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    XmlNodeStruct* text = cur ? FirstText(cur) : nullptr;
    return text ? Unescaped(tavrin::XmlValue(text)) : CString();
}

CString CXmlFile::GetChildData(const char* name, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    int index = FindChild(cur, name, nullptr, nullptr);
    if (index < 0)
        return CString();
    XmlNodeStruct* text = FirstText(tavrin::XmlChildAt(cur, static_cast<uint32_t>(index)));
    return text ? Unescaped(tavrin::XmlValue(text)) : CString();
}

CString CXmlFile::GetAttrib(const char* name, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    if (!cur || !name)
        return CString();
    std::string_view wanted(name);
    uint32_t count = tavrin::XmlAttributeCount(cur);
    for (uint32_t i = 0; i < count; ++i) {
        XmlAttributeStruct* a = tavrin::XmlAttributeAt(cur, i);
        if (a->name && a->nameLength == wanted.size() && SameBytes(a->name, wanted))
            return Unescaped(tavrin::XmlAttributeValue(a));
    }
    return CString();
}

CString CXmlFile::GetTagName(int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    return cur ? ToCString(tavrin::XmlName(cur)) : CString();
}

int CXmlFile::GetChildCount(int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    return cur ? static_cast<int>(cur->childCount) : 0;
}

CXmlNode CXmlFile::GetNode(int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    return cur ? CXmlNode(m_document.GetTree(), cur) : CXmlNode();
}

// ---- changing

XmlNodeStruct* CXmlFile::NewElement(std::string_view name)
{
    XmlTree* tree = m_document.GetTree();
    XmlNodeStruct* node = tree->NewNode(XmlElement);
    tree->SetText(node, name);
    return node;
}

BOOL CXmlFile::SetData(const char* value, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    if (!cur)
        return FALSE;
    XmlTree* tree = m_document.GetTree();
    XmlNodeStruct* text = tavrin::XmlFindFirstOfType(cur, XmlPcdata);
    if (!text) {
        if (cur->type != XmlElement && cur->type != XmlDocument)
            return FALSE;
        text = tree->NewNode(XmlPcdata);
        tree->InsertChild(cur, cur->childCount, text);
        Inserted(cur, static_cast<int>(cur->childCount - 1));
    }
    tree->SetText(text, Escaped(value, false));
    // A damaged file can leave more texts beside it (the text after a dropped
    // declaration): the value set is the element's whole text, or the rest
    // would come back with it after a save and a load.
    RemoveOtherTexts(cur, text);
    if (text->parent != cur)
        RemoveOtherTexts(text->parent, text);
    m_modified = TRUE;
    return TRUE;
}

void CXmlFile::RemoveOtherTexts(XmlNodeStruct* parent, const XmlNodeStruct* keep)
{
    for (uint32_t i = parent->childCount; i-- > 0;) {
        const XmlNodeStruct* child = tavrin::XmlChildAt(parent, i);
        if (child->type == XmlPcdata && child != keep)
            RemoveAt(parent, static_cast<int>(i));
    }
}

BOOL CXmlFile::SetChildData(const char* name, const char* value, int c)
{
    std::lock_guard lock(m_lock);
    if (!FindChildElem(name, FALSE, c))
        return FALSE;
    BOOL result = SetData(value, c);
    OutOfElem(c);
    return result;
}

BOOL CXmlFile::SetAttribute(XmlNodeStruct* node, const char* name, const char* value)
{
    if (!node || !name || !tavrin::HasXmlAttributes(node->type))
        return FALSE;
    XmlTree* tree = m_document.GetTree();
    // A quote in a value would end the attribute in the file: attributes are
    // escaped with the quotes.
    std::string escaped = Escaped(value, true);
    std::string_view wanted(name);
    uint32_t count = tavrin::XmlAttributeCount(node);
    for (uint32_t i = 0; i < count; ++i) {
        XmlAttributeStruct* a = tavrin::XmlAttributeAt(node, i);
        if (a->name && tavrin::XmlAttributeName(a) == wanted) {
            // The same value again changes nothing: no save is owed for it.
            if (tavrin::XmlAttributeValue(a) == escaped)
                return TRUE;
            tree->SetAttributeValue(a, escaped);
            m_modified = TRUE;
            return TRUE;
        }
    }
    tree->AppendAttribute(node, wanted, escaped.data(), escaped.size());
    m_modified = TRUE;
    return TRUE;
}

BOOL CXmlFile::SetAttrib(const char* name, const char* value, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    return SetAttribute(Current(), name, value);
}

BOOL CXmlFile::SetAttribInt(const char* name, int number, int c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    return SetAttrib(name, text, c);
}

BOOL CXmlFile::SetNodeAttrib(const CXmlNode& node, const char* name, const char* value)
{
    std::lock_guard lock(m_lock);
    XmlNodeStruct* n = node.Get();
    if (!n || node.GetTree() != m_document.GetTree())
        return FALSE;
    return SetAttribute(n, name, value);
}

BOOL CXmlFile::RemoveNode(const CXmlNode& node)
{
    std::lock_guard lock(m_lock);
    XmlNodeStruct* n = node.Get();
    if (!n || node.GetTree() != m_document.GetTree() || n->type != XmlElement)
        return FALSE;
    XmlNodeStruct* parent = n->parent;
    if (!parent || parent == n)
        return FALSE;
    for (uint32_t i = 0; i < parent->childCount; ++i) {
        if (tavrin::XmlChildAt(parent, i) == n)
            return RemoveAt(parent, static_cast<int>(i));
    }
    return FALSE;
}

BOOL CXmlFile::AddChildElem(const char* name, const char* value, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    if (!cur || !name || (cur->type != XmlElement && cur->type != XmlDocument))
        return FALSE;
    XmlTree* tree = m_document.GetTree();
    XmlNodeStruct* element = NewElement(name);
    XmlNodeStruct* text = tree->NewNode(XmlPcdata);
    tree->SetText(text, Escaped(value, false));
    tree->InsertChild(element, 0, text);
    tree->InsertChild(cur, cur->childCount, element);
    Inserted(cur, static_cast<int>(cur->childCount - 1));
    m_modified = TRUE;
    return TRUE;
}

BOOL CXmlFile::CreateChildElem(const char* name, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    if (!cur || !name || (cur->type != XmlElement && cur->type != XmlDocument))
        return FALSE;
    m_document.GetTree()->InsertChild(cur, cur->childCount, NewElement(name));
    Inserted(cur, static_cast<int>(cur->childCount - 1));
    m_modified = TRUE;
    return TRUE;
}

BOOL CXmlFile::InsertElemBefore(const char* name, int c)
{
    std::lock_guard lock(m_lock);
    Place& place = Select(c);
    if (!Document() || !name || place.steps.empty() || !place.steps.back().node)
        return FALSE;
    XmlNodeStruct* parent = ParentOf(place, place.steps.size() - 1);
    if (parent->type != XmlElement)
        return FALSE;
    int index = place.steps.back().pos;
    m_document.GetTree()->InsertChild(parent, static_cast<uint32_t>(index), NewElement(name));
    // The current element moves up by one with every place standing on it or
    // after it, so the next FindNextElem does not see it again.
    Inserted(parent, index);
    m_modified = TRUE;
    return TRUE;
}

BOOL CXmlFile::InsertChildElemBefore(const char* referenceName, const char* name, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    if (!cur || !name || cur->type != XmlElement)
        return FALSE;
    int index = std::max(FindChild(cur, referenceName, nullptr, nullptr), 0);
    m_document.GetTree()->InsertChild(cur, static_cast<uint32_t>(index), NewElement(name));
    Inserted(cur, index);
    m_modified = TRUE;
    return TRUE;
}

BOOL CXmlFile::RemoveAt(XmlNodeStruct* parent, int index)
{
    if (index < 0)
        return FALSE;
    XmlTree* tree = m_document.GetTree();
    XmlNodeStruct* child = tavrin::XmlChildAt(parent, static_cast<uint32_t>(index));
    Removed(parent, index, child);
    tree->DetachChild(parent, static_cast<uint32_t>(index));
    tree->FreeSubtree(child);
    m_modified = TRUE;
    return TRUE;
}

BOOL CXmlFile::RemoveChildElem(const char* name, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    return RemoveAt(cur, FindChild(cur, name, nullptr, nullptr));
}

BOOL CXmlFile::RemoveChildElemWithAttrib(const char* name, const char* attribute, const char* value, int c)
{
    std::lock_guard lock(m_lock);
    Select(c);
    XmlNodeStruct* cur = Current();
    if (!attribute)
        return FALSE;
    return RemoveAt(cur, FindChild(cur, name, attribute, value));
}
