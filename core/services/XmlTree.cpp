/*
 * Implements the arena and the tree edits declared in XmlTree.h. The arena rounds every request to
 * 8-byte granules: sizes up to 512 come from per-size free lists or are bumped from the current
 * block; larger ones are malloc'd behind a header on a doubly linked list; node records have three
 * lists of their own. XmlTree edits its records through the arena. Changes to the shape of the
 * tree take a fresh version from one global counter, while changes of names, texts and attributes
 * only count edits. A branch with exactly one child keeps it inline, in the slot that otherwise
 * holds the attribute array.
 */
#include "core/services/XmlTree.h"

#include "platform/base/ArrayAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tavrin {

namespace {
// Blocks double up to this: a large tree takes few mappings (each costs
// calls and page-table work), and the unused end of its last block is
// never touched, so it takes no memory.
constexpr size_t kMaxBlock = 16 * 1024 * 1024;
// Shared by all trees, so a version taken by one tree is never taken by another; Changed adds one,
// so no tree ever has version 0.
std::atomic<uint64_t> g_treeVersions{0};

// Throws instead of returning null, so the arena's callers never see a failed allocation.
void* CheckedMalloc(size_t size)
{
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace

// ---- XmlArena

void* XmlArena::NewBlock(size_t size)
{
    // A request larger than the next block size gets a block of exactly its own size.
    size_t blockSize = std::max(m_nextBlock, size);
    // The array allocator maps the large blocks of a big file on huge
    // pages: far fewer page faults while it loads.
    char* block = ArrayAllocator<char>().allocate(blockSize);
    m_blocks.push_back({block, blockSize});
    // The requested bytes come from the front of the new block; whatever was left at the end of
    // the previous block is not used again.
    m_cursor = block + size;
    m_limit = block + blockSize;
    // Sizes run 64 KiB, 128 KiB and so on: after eight doublings every further block is 16 MiB.
    m_nextBlock = std::min(m_nextBlock * 2, kMaxBlock);
    return block;
}

void* XmlArena::AllocateLarge(size_t size)
{
    // The header sits just in front of the returned memory, so Free finds it again at p - 1
    // without any lookup.
    auto* h = static_cast<LargeHeader*>(CheckedMalloc(sizeof(LargeHeader) + size));
    h->prev = nullptr;
    h->next = m_large;
    if (m_large)
        m_large->prev = h;
    m_large = h;
    return h + 1;
}

void XmlArena::Free(void* p, size_t size)
{
    if (!p)
        return;
    // Rounds the same way Allocate does (13 -> 16, 0 -> 8, 513 -> 520), so the caller must pass
    // the size it asked for; a size on the other side of 512 would be taken down the wrong path.
    size = (std::max<size_t>(size, 1) + kGranule - 1) & ~(kGranule - 1);
    if (size <= kSmallLimit) {
        // A freed piece is always at least 8 bytes, room for the list link written into its first
        // word.
        auto* e = static_cast<FreeEntry*>(p);
        e->next = m_small[size / kGranule];
        m_small[size / kGranule] = e;
        return;
    }
    LargeHeader* h = static_cast<LargeHeader*>(p) - 1;
    // Unlinks the header so that Release does not free it a second time.
    if (h->prev)
        h->prev->next = h->next;
    else
        m_large = h->next;
    if (h->next)
        h->next->prev = h->prev;
    std::free(h);
}

void XmlArena::FreeNode(XmlNodeStruct* node)
{
    XmlNodeStruct*& head = m_freeNodes[NodeClass(node->type)];
    // The raised generation lets handles that still point here see that their node is gone; the
    // record only ever returns through m_freeNodes, so the count survives.
    node->generation++;
    node->type = XmlNone;
    // parent serves as the free-list link; AllocateNode reads it back as the next head.
    node->parent = head;
    head = node;
}

void XmlArena::Release()
{
    for (const Block& b : m_blocks)
        ArrayAllocator<char>().deallocate(b.memory, b.size);
    m_blocks.clear();
    while (m_large) {
        LargeHeader* next = m_large->next;
        std::free(m_large);
        m_large = next;
    }
    m_cursor = m_limit = nullptr;
    m_nextBlock = 64 * 1024;
    // The lists point into memory freed above, so they must be emptied before anything is
    // allocated again.
    std::fill(std::begin(m_small), std::end(m_small), nullptr);
    std::fill(std::begin(m_freeNodes), std::end(m_freeNodes), nullptr);
}

// ---- XmlTree

void XmlTree::Changed()
{
    m_version = g_treeVersions.fetch_add(1, std::memory_order_relaxed) + 1;
}

XmlTree* XmlTree::Create()
{
    auto* tree = new XmlTree();
    tree->Changed();
    tree->m_document = static_cast<XmlBranchStruct*>(tree->m_arena.AllocateNode(XmlDocument));
    return tree;
}

void XmlTree::Release()
{
    // fetch_sub gives the count before the decrement: 1 means this was the last handle. acq_rel
    // makes every other handle's writes visible before delete.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void XmlTree::Destroy()
{
    // The tree is marked dead and its version changed before the memory goes, so handles and
    // cursors stop trusting the nodes; the record itself stays for its handles.
    m_alive.store(false, std::memory_order_release);
    Changed();
    m_arena.Release();
    m_document = nullptr;
}

char* XmlTree::CopyText(std::string_view text)
{
    // Allocate turns a size of 0 into 8, so even an empty text gets a non-null pointer.
    char* p = static_cast<char*>(m_arena.Allocate(text.size()));
    if (!text.empty())
        std::memcpy(p, text.data(), text.size());
    return p;
}

void XmlTree::FreeText(const char* text, uint32_t length, uint8_t inText)
{
    // A set inText flag marks text that is not owned (the parsed buffer, or an absent value), so
    // only owned copies are returned; length must be the size they were copied with.
    if (text && !inText)
        m_arena.Free(const_cast<char*>(text), length);
}

void XmlTree::SetText(XmlNodeStruct* node, std::string_view text)
{
    // Only the edit count moves: the shape of the tree, and so its version, is unchanged.
    ++m_edits;
    FreeText(node->text, node->textLength, node->textInText);
    node->text = CopyText(text);
    node->textLength = static_cast<uint32_t>(text.size());
    node->textInText = 0;
}

void XmlTree::SetFullValue(XmlFullStruct* node, std::string_view value)
{
    ++m_edits;
    FreeText(node->value, node->valueLength, node->valueInText);
    node->value = CopyText(value);
    node->valueLength = static_cast<uint32_t>(value.size());
    node->valueInText = 0;
}

namespace {
bool HoldsOnlyChild(const XmlBranchStruct* b)
{
    return b->children == &b->onlyChild;
}
} // namespace

void XmlTree::FreeChildArray(XmlBranchStruct* b)
{
    // An inline child has no array to free. Nulling attributes gives its slot back, which also
    // makes the attribute-array Free in FreeSubtree a no-op when the slot held the child.
    if (HoldsOnlyChild(b))
        b->attributes = nullptr;
    else
        m_arena.Free(b->children, b->childCapacity * sizeof(void*));
}

void XmlTree::MoveOnlyChild(XmlBranchStruct* b)
{
    if (!HoldsOnlyChild(b))
        return;
    // A one-entry array matches childCapacity 1, so a later free gives back the right size.
    auto** array = static_cast<XmlNodeStruct**>(m_arena.Allocate(sizeof(void*)));
    array[0] = b->onlyChild;
    b->attributes = nullptr;
    b->children = array;
}

XmlAttributeStruct* XmlTree::AppendAttribute(XmlNodeStruct* node, std::string_view name, const char* value, size_t valueLength)
{
    ++m_edits;
    auto* b = static_cast<XmlBranchStruct*>(node);
    MoveOnlyChild(b);
    uint32_t count = b->attributeCount;
    // The array holds the count rounded up to a power of two, so it is full only at 0, 1, 2, 4,
    // 8…: count 3 still has room at index 3, while count 4 grows to 8.
    if ((count & (count - 1)) == 0) {  // full: the capacity is the count rounded up
        uint32_t capacity = count ? count * 2 : 1;
        auto** grown = static_cast<XmlAttributeStruct**>(m_arena.Allocate(capacity * sizeof(void*)));
        if (count)
            std::memcpy(grown, b->attributes, count * sizeof(void*));
        m_arena.Free(b->attributes, XmlAttributeCapacity(count) * sizeof(void*));
        b->attributes = grown;
    }
    auto* a = static_cast<XmlAttributeStruct*>(m_arena.Allocate(sizeof(XmlAttributeStruct)));
    a->name = CopyText(name);
    a->nameLength = static_cast<uint32_t>(name.size());
    a->nameInText = 0;
    // A missing value stays null with flag 1, never freed, and so stays distinct from an empty
    // value.
    a->value = value ? CopyText(std::string_view(value, valueLength)) : nullptr;
    a->valueLength = value ? static_cast<uint32_t>(valueLength) : 0;
    a->valueInText = value ? 0 : 1;
    b->attributes[count] = a;
    b->attributeCount = count + 1;
    return a;
}

void XmlTree::SetAttributeValue(XmlAttributeStruct* a, std::string_view value)
{
    ++m_edits;
    FreeText(a->value, a->valueLength, a->valueInText);
    a->value = CopyText(value);
    a->valueLength = static_cast<uint32_t>(value.size());
    a->valueInText = 0;
}

void XmlTree::InsertChild(XmlNodeStruct* parent, uint32_t index, XmlNodeStruct* child)
{
    auto* b = static_cast<XmlBranchStruct*>(parent);
    uint32_t count = b->childCount;
    if (count == b->childCapacity) {
        // Capacities run 1, 2, 3, 4, then 8, 16 and so on.
        uint32_t capacity = count < 4 ? count + 1 : count * 2;
        auto** grown = static_cast<XmlNodeStruct**>(m_arena.Allocate(capacity * sizeof(void*)));
        if (count)
            std::memcpy(grown, b->children, count * sizeof(void*));
        // The old entries are copied first, since freeing may clear the slot that holds an inline
        // child.
        FreeChildArray(b);
        b->children = grown;
        b->childCapacity = capacity;
    }
    index = std::min(index, count);
    std::memmove(b->children + index + 1, b->children + index, (count - index) * sizeof(void*));
    b->children[index] = child;
    b->childCount = count + 1;
    child->parent = parent;
    Changed();
}

XmlNodeStruct* XmlTree::DetachChild(XmlNodeStruct* parent, uint32_t index)
{
    auto* b = static_cast<XmlBranchStruct*>(parent);
    if (index >= b->childCount)
        return nullptr;
    XmlNodeStruct* child = b->children[index];
    std::memmove(b->children + index, b->children + index + 1, (b->childCount - index - 1) * sizeof(void*));
    b->childCount--;
    // A detached node points to itself like a new one; the array is not shrunk.
    child->parent = child;
    Changed();
    return child;
}

void XmlTree::FreeSubtree(XmlNodeStruct* root)
{
    Changed();
    // An explicit stack, so a deeply nested subtree cannot exhaust the call stack.
    std::vector<XmlNodeStruct*> stack{root};
    while (!stack.empty()) {
        XmlNodeStruct* node = stack.back();
        stack.pop_back();
        if (!IsXmlLeaf(node->type)) {
            auto* b = static_cast<XmlBranchStruct*>(node);
            // Children are taken before FreeChildArray gives their array back.
            for (uint32_t i = 0; i < b->childCount; ++i)
                stack.push_back(b->children[i]);
            FreeChildArray(b);
            for (uint32_t i = 0; i < b->attributeCount; ++i) {
                XmlAttributeStruct* a = b->attributes[i];
                FreeText(a->name, a->nameLength, a->nameInText);
                FreeText(a->value, a->valueLength, a->valueInText);
                m_arena.Free(a, sizeof(XmlAttributeStruct));
            }
            m_arena.Free(b->attributes, XmlAttributeCapacity(b->attributeCount) * sizeof(void*));
            if (IsXmlFull(node->type)) {
                auto* f = static_cast<XmlFullStruct*>(node);
                FreeText(f->value, f->valueLength, f->valueInText);
            }
        }
        FreeText(node->text, node->textLength, node->textInText);
        // Last step: FreeNode overwrites type and parent, which the steps above still read.
        m_arena.FreeNode(node);
    }
}

void XmlTree::AppendChildArray(XmlBranchStruct* b, XmlNodeStruct* const* items, uint32_t count)
{
    uint32_t total = b->childCount + count;
    // Exact size: childCapacity equals the count, so the next InsertChild grows it.
    auto** array = static_cast<XmlNodeStruct**>(m_arena.Allocate(total * sizeof(void*)));
    if (b->childCount)
        std::memcpy(array, b->children, b->childCount * sizeof(void*));
    std::memcpy(array + b->childCount, items, count * sizeof(void*));
    FreeChildArray(b);
    b->children = array;
    b->childCount = total;
    b->childCapacity = total;
}

void XmlTree::SetAttributeArray(XmlBranchStruct* b, XmlAttributeStruct* const* items, uint32_t count)
{
    MoveOnlyChild(b);
    // Sized to the power-of-two capacity, e.g. 5 attributes get 8 slots, which keeps
    // AppendAttribute's growth rule right.
    auto** array = static_cast<XmlAttributeStruct**>(m_arena.Allocate(XmlAttributeCapacity(count) * sizeof(void*)));
    std::memcpy(array, items, count * sizeof(void*));
    b->attributes = array;
    b->attributeCount = count;
}

} // namespace tavrin
