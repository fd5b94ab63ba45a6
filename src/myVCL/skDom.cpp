/*
 * Builds and edits an XML document tree whose nodes, strings and child arrays live in memory owned
 * by the document's Store. Text given in code page 932 can stay a slice of the shared source
 * buffer, other text is copied into blocks, and names are interned to numbers so that lookups
 * compare integers. An attribute keeps its value as one string and makes child nodes when its
 * child list is first asked for; until then those children exist just as a count and a reserved
 * run of serials. Creation and value changes check the characters first and raise EDomException
 * with a numeric code. Removing a node merely unlinks it; Free returns its slot for reuse, and
 * destroying the document releases whatever is left. Traversals use explicit stacks or work lists,
 * so deep trees do not exhaust the call stack.
 */
#include "myVCL/skDom.h"

#include "myVCL/XMLChar.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in its own nested condition because a compiler without __has_feature could
// not parse it as part of the outer line.
#define ORRELIN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORRELIN_ASAN 1
#endif
#ifdef ORRELIN_ASAN
#include <sanitizer/asan_interface.h>
#else
// Without the sanitizer the macros just evaluate their arguments, so the allocator code below
// needs no conditional sections of its own.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace orrelin {

namespace {

// Turns an exception code into its text, converted from UTF-8 to code page 932 for the exception
// base class. Codes outside 1 to 15 throw std::out_of_range instead of reading past the table.
std::string DomMessage(int code)
{
    // The order of the entries is the numbering of the codes: code 3 reads kMessages[2]. Inserting
    // an entry in the middle would shift the text of all later codes.
    static constexpr const char* kMessages[15] = {
        "添え字またはサイズが負であるか，許容値よりも大きい",
        "指定された範囲のテキストが１つの DOMString に収まらない",
        "ノードの属さない箇所にノードが挿入された",
        "ノードを作成した文書と異なる（そのノードをサポートしない）文書でノードが使われた",
        "名前の中などで，不当なキャラクタが指定された",
        "データをサポートしないノードにデータが指定された",
        "修正が許されないオブジェクトを修正しようと試みられた",
        "ノードが存在しない文脈でそのノードを参照しようと試みられた",
        "実装が，要求されたオブジェクトの型をサポートしない",
        "既に他の箇所で利用されているアトリビュートを追加しようと試みられた",
        "If an attempt is made to use an object that is not, or is no longer, usable. ",
        "If an invalid or illegal string is specified.",
        "If an attempt is made to modify the type of the underlying object.",
        "不整な名前空間が使用された",
        "引数または操作はオブジェクトでサポートされない",
    };
    if (code < 1 || code > 15)
        throw std::out_of_range("EDomException: no such code");
    const char* utf8 = kMessages[code - 1];
    return win::Utf8ToSjis(utf8);
}

// These values are positions in the message table counted from one, so they must change together
// with it.
constexpr int kHierarchyRequestErr = 3;
constexpr int kWrongDocumentErr = 4;
constexpr int kInvalidCharacterErr = 5;
constexpr int kNoModificationAllowedErr = 7;
constexpr int kNotFoundErr = 8;
constexpr int kInuseAttributeErr = 10;

[[noreturn]] void Raise(int code) { throw EDomException(code); }

// Fault positions count from one so that 0 is free to mean that no fault was found. A fault at
// index 0 is reported as 1.
int Position(size_t index) { return static_cast<int>(index + 1); }

constexpr size_t npos = static_cast<size_t>(-1);

// m_Flags of character data and of an attribute whose children are not made: where the string is.
constexpr uint16_t kInSource = 0;   // a place in the shared source (code page 932); also the empty text
constexpr uint16_t kSjisBlock = 1;  // a block of code page 932 bytes
constexpr uint16_t kWideBlock = 2;  // a block of UTF-16 units
// The form fills the two low bits, and the flags 4 and 8 sit beside it. Code that changes the form
// must mask with this value so as not to wipe the other flags.
constexpr uint16_t kFormMask = 3;
constexpr uint16_t kMaterialized = 4;  // attribute: m_List holds the children
constexpr uint16_t kIndexed = 8;       // element: its attributes have an index by name

// Checks of character data given in code page 932. The delimiters below 0x40 are never trail
// bytes; "]" is, so "]]>" is sought only where a character starts, stepping as the decoder does.
template <bool kMarkupToo>
bool RefusedSjis(std::string_view s) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    int brackets = 0;
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b >= 0x80) {
            brackets = 0;
            // A lead byte is skipped together with its trail byte only if that trail byte is
            // valid. A broken or cut-off pair advances by one byte, so the byte after it is still
            // examined as a character.
            i += win::IsDBCSLeadByte(b) && i + 1 < n && win::IsDBCSTrailByte(p[i + 1]) ? 2 : 1;
            continue;
        }
        if ((kMarkupToo && (b == '<' || b == '&')) || (b == '>' && brackets >= 2))
            return true;
        // Counts the run of "]" just before the current byte. For "]]>" the count is 2 when ">"
        // arrives, which refuses the text; "]>" arrives with 1 and passes, and "]]]>" arrives with
        // 3 and is refused too.
        brackets = b == ']' ? brackets + 1 : 0;
        ++i;
    }
    return false;
}

bool HasCdataEndSjis(std::string_view s) noexcept { return RefusedSjis<false>(s); }
bool TextRefusesSjis(std::string_view s) noexcept { return RefusedSjis<true>(s); }

bool CommentRefusesSjis(std::string_view s) noexcept { return s.find("--") != std::string_view::npos; }

// Returns the position, counted from one, of the first thing character text may not hold, or 0.
// For "a]]>b<" the finds give 5 for the markup and 1 for the section end, so the result is 2. A
// find without a hit gives npos, the largest value, so std::min picks the other one.
int TextFault(std::u16string_view data) noexcept
{
    const size_t markup = data.find_first_of(u"<&");
    const size_t cdataEnd = data.find(u"]]>");
    const size_t first = std::min(markup, cdataEnd);
    return first == std::u16string_view::npos ? 0 : Position(first);
}

bool TextRefuses(std::u16string_view s) noexcept { return TextFault(s) != 0; }
bool TextRefuses(std::string_view s) noexcept { return TextRefusesSjis(s); }

} // namespace

EDomException::EDomException(int code) : vcl::Exception(DomMessage(code)), m_Code(code) {}

namespace dom {

constexpr size_t kChunkSize = 64 * 1024;

// The start of every 64 KB chunk of a document's memory.
struct ChunkHeader {
    // Nodes carry no pointer to their document; OwnerDocument reads it here through ChunkOf.
    TDomDocument* document;
    uint32_t slotSize;  // of the nodes in the chunk; 0 in a chunk of other data
    uint32_t used;      // bytes taken, the header included
};
// Slots start right after the header, so its size sets how many fit: 65520 bytes remain, enough
// for 2730 slots of 24 bytes, 2047 of 32 or 1170 of 56.
static_assert(sizeof(ChunkHeader) == 16);

// Finds the chunk by clearing the low 16 bits of the address, for example 0x2A018 gives 0x20000.
// This holds only for memory inside a chunk aligned to 64 KB, so it must not be used on the
// document object or on a large block taken from malloc.
ChunkHeader* ChunkOf(const void* node) noexcept
{
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(node) & ~(kChunkSize - 1));
}

// A string in the document's memory: its length in code units, then the units.
struct Block {
    uint32_t length;
    char* Bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* Bytes() const noexcept { return reinterpret_cast<const char*>(this + 1); }
};
// With a four-byte header in memory aligned to eight, the units that follow are aligned well
// enough to be read as UTF-16.
static_assert(sizeof(Block) == 4);

// The memory of one document: node at by size, blocks for strings and item arrays, and the
// interned names. Everything goes when the document goes; nodes need no destructor.
class Store {
public:
    Store(TDomDocument& document, std::shared_ptr<const std::string> source)
        : Source(std::move(source)), m_Document(document)
    {
    }
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Fixed for the document's life: nodes hold places in it.
    const std::shared_ptr<const std::string> Source;

    // Creates a counted node with the next serial. The live count rises only after the node has
    // been placed, so a failed allocation leaves the count correct and merely skips a serial.
    template <typename T, typename... Args>
    T* Make(Args&&... args)
    {
        const uint32_t serial = NextSerial(1);
        T* node = Place<T>(serial, std::forward<Args>(args)...);
        ++m_Live;
        return node;
    }

    // A node with a serial taken earlier (the children an attribute makes late); not counted.
    template <typename T, typename... Args>
    T* Place(uint32_t serial, Args&&... args)
    {
        void* memory = NewSlot(SlabOf(sizeof(T)), sizeof(T));
        T* node = new (memory) T(TDomNode::Key{}, std::forward<Args>(args)...);
        node->m_Serial = serial;
        return node;
    }

    // Reserves `count` consecutive serials and returns the first. The test subtracts from the
    // maximum rather than adding to the counter, so it cannot wrap around itself.
    uint32_t NextSerial(size_t count)
    {
        if (count > UINT32_MAX - m_NextSerial)
            throw std::length_error("TDomDocument: too many nodes");
        const uint32_t first = m_NextSerial;
        m_NextSerial += static_cast<uint32_t>(count);
        return first;
    }

    // A document is not allocated in a chunk, so its store is taken from the object directly;
    // other nodes reach theirs through the chunk header.
    static Store& Of(const TDomNode& node) noexcept
    {
        return node.m_Type == DOCUMENT_NODE ? static_cast<const TDomDocument&>(node).Memory()
                                            : node.OwnerDocument()->Memory();
    }

    // Releases what the node holds and its slot (its children are the caller's business).
    void Destroy(TDomNode* node) noexcept;
    // Every node below `node` (attributes, made children of attributes, children), without recursion.
    static void CollectDescendants(const TDomNode& node, std::vector<TDomNode*>& out);

    // Character data is checked before the node is made, so a refused one leaves no trace.
    template <typename T, typename Text>
    T* MakeData(Text text, bool refused);

    size_t Live() const noexcept { return m_Live; }
    // Adds children that an attribute value stands for but that have no slot yet. DropValue takes
    // them off again, and Materialize leaves the count alone because Place does not count.
    void AddVirtual(size_t count) noexcept { m_Live += count; }
    void RemoveVirtual(size_t count) noexcept { m_Live -= count; }

    // Walks the slots of each chunk up to its used mark and skips freed ones, whose m_Type is 0.
    // The callback must not create nodes: a new chunk could reallocate the vector being iterated.
    template <typename F>
    void ForEachNode(F&& f) const
    {
        for (const Slab& slab : m_Slabs)
            for (ChunkHeader* chunk : slab.chunks)
                for (size_t at = sizeof(ChunkHeader); at + chunk->slotSize <= chunk->used; at += chunk->slotSize) {
                    auto* node = reinterpret_cast<TDomNode*>(reinterpret_cast<char*>(chunk) + at);
                    if (node->m_Type != 0)
                        f(node);
                }
    }

    // Release has to be given the same byte count as Allocate was, because the size alone decides
    // which free list or which kind of block the memory belongs to.
    void* Allocate(size_t bytes);
    void Release(void* memory, size_t bytes) noexcept;

    // Item arrays of child lists and attribute maps.
    void InsertItem(Items*& items, size_t index, TDomNode* node);
    void FitItems(Items*& items);
    static void EraseItem(Items* items, size_t index) noexcept;
    void ReleaseItems(Items* items) noexcept;
    static size_t IndexOf(const Items* items, const TDomNode* node) noexcept;

    // Strings of nodes; `flags` receives the form.
    TextRef Keep(std::string_view sjis, uint16_t& flags);
    TextRef Keep(std::u16string_view wide, uint16_t& flags);
    TextRef Copy(TextRef text, uint16_t form, size_t begin, size_t length, uint16_t& flags);
    void Drop(TextRef text, uint16_t form) noexcept;
    DOMString Decode(TextRef text, uint16_t form) const;
    std::string_view SjisView(TextRef text, uint16_t form) const noexcept;
    std::u16string_view WideView(TextRef text) const noexcept;
    size_t Length(TextRef text, uint16_t form) const noexcept;

    uint32_t Intern(std::u16string_view name);
    uint32_t InternSjis(std::string_view name);
    bool Find(std::u16string_view name, uint32_t& id) const;
    const DOMString& Name(uint32_t id) const noexcept { return m_Names[id]->text; }
    bool IsName(uint32_t id);
    bool IsReference(uint32_t id);

    // Creates an empty index when the element has none, so callers that only want to look
    // something up test kIndexed first.
    std::unordered_map<uint32_t, TDomAttr*>& AttrIndex(const TDomElement* element) { return m_AttrIndexes[element]; }
    void DropIndex(const TDomElement* element) { m_AttrIndexes.erase(element); }

private:
    struct Slab {
        // `chunk` is the one being filled, `free` heads a list threaded through freed slots, and
        // `chunks` keeps all of them for ForEachNode.
        ChunkHeader* chunk = nullptr;
        void* free = nullptr;
        std::vector<ChunkHeader*> chunks;
    };
    // Links in front of a large allocation. Being doubly linked, a block can be taken out on
    // release without a search, and the destructor can free the ones that remain.
    struct Big {
        Big* prev;
        Big* next;
    };
    // The two checks are remembered per name: -1 means not checked yet, 0 refused and 1 accepted.
    // The text never changes after interning, so the answer stays valid.
    struct NameEntry {
        DOMString text;
        int8_t isName = -1;
        int8_t isReference = -1;
    };
    // The transparent hash, together with std::equal_to<>, lets the map be searched with a
    // string_view, so looking up a known name builds no std::string.
    struct SjisHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    static constexpr size_t kGranule = 8;
    static constexpr size_t kSmallLimit = 4096;
    static constexpr size_t kMaxNames = size_t{1} << 24;  // an attribute keeps its name in three bytes
    static constexpr size_t kMaxChunksPerBlock = 16;

    static size_t SlabOf(size_t size);
    ChunkHeader* NewChunk(uint32_t slotSize);
    void* NewSlot(size_t slab, size_t size);
    uint32_t AddName(DOMString text);

    TDomDocument& m_Document;
    std::array<Slab, 3> m_Slabs;
    ChunkHeader* m_DataChunk = nullptr;
    // One free list for each rounded size, found at size divided by 8. The largest small size,
    // 4096, uses index 512, hence the extra element.
    std::array<void*, kSmallLimit / kGranule + 1> m_DataFree{};
    Big* m_Big = nullptr;
    std::vector<void*> m_Blocks;  // of chunks, each aligned to its chunk size
    // The part of the newest block not yet handed out as chunks. Both pointers start null, so they
    // compare equal and the first request allocates a block.
    char* m_NextChunk = nullptr;
    char* m_BlockEnd = nullptr;
    // Serials are not reused when a node is freed, so they give the creation order that AllNodes
    // sorts by.
    uint32_t m_NextSerial = 0;
    size_t m_Live = 0;

    std::vector<std::unique_ptr<NameEntry>> m_Names;
    // The keys are views into the texts held by m_Names. Those entries are allocated one by one
    // because growing a vector of plain entries would move short strings and leave the views
    // dangling.
    std::unordered_map<std::u16string_view, uint32_t> m_NameIds;
    std::unordered_map<std::string, uint32_t, SjisHash, std::equal_to<>> m_SjisNameIds;
    std::unordered_map<const TDomElement*, std::unordered_map<uint32_t, TDomAttr*>> m_AttrIndexes;
};

Store::~Store()
{
    // Large blocks came from malloc and are freed singly; chunks go with their blocks, deleted
    // with the alignment they were allocated with. No node destructor is run, so a node type must
    // not own anything outside the store.
    for (Big* big = m_Big; big;) {
        Big* next = big->next;
        std::free(big);
        big = next;
    }
    for (void* memory : m_Blocks)
        ::operator delete(memory, std::align_val_t{kChunkSize});
}

size_t Store::SlabOf(size_t size)
{
    // These sizes are the three slot classes. If a node's layout changes, the assertions stop the
    // build until this mapping is adapted; an unnoticed change could put nodes of different sizes
    // on one free list.
    static_assert(sizeof(TDomCharacterData) == 24 && sizeof(TDomEntityReference) == 24);
    static_assert(sizeof(TDomAttr) == 32 && sizeof(TDomElement) == 56);
    return size == 24 ? 0 : size == 32 ? 1 : 2;
}

// Cuts the next 64 KB chunk from the current block and allocates a new block when that one is used
// up. Successive blocks hold 1, 2, 4, 8 and then 16 chunks. A slot size of 0 marks a chunk for
// strings and arrays.
ChunkHeader* Store::NewChunk(uint32_t slotSize)
{
    if (m_NextChunk == m_BlockEnd) {
        // Blocks of chunks grow with the document, so that a small one stays small.
        const size_t chunks = std::min(kMaxChunksPerBlock, size_t{1} << std::min<size_t>(m_Blocks.size(), 4));
        const size_t size = chunks * kChunkSize;
        // Room in the vector is made before the memory is allocated, so the push_back below cannot
        // throw and lose the new block.
        m_Blocks.reserve(m_Blocks.size() + 1);
        void* memory = ::operator new(size, std::align_val_t{kChunkSize});
        m_Blocks.push_back(memory);
        m_NextChunk = static_cast<char*>(memory);
        m_BlockEnd = m_NextChunk + size;
    }
    auto* chunk = reinterpret_cast<ChunkHeader*>(m_NextChunk);
    m_NextChunk += kChunkSize;
    chunk->document = &m_Document;
    chunk->slotSize = slotSize;
    chunk->used = sizeof(ChunkHeader);
    return chunk;
}

void* Store::NewSlot(size_t slabIndex, size_t size)
{
    Slab& slab = m_Slabs[slabIndex];
    // Reuses the slot freed last. Its first bytes hold the link to the next free slot, which has
    // to be read before a node is constructed over it.
    if (void* memory = slab.free) {
        ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(memory) + 16, size - 16);
        slab.free = *static_cast<void**>(memory);
        return memory;
    }
    if (!slab.chunk || slab.chunk->used + size > kChunkSize) {
        // Reserving first means that once NewChunk has succeeded the chunk is surely recorded;
        // otherwise ForEachNode could miss nodes in it.
        slab.chunks.reserve(slab.chunks.size() + 1);
        slab.chunk = NewChunk(static_cast<uint32_t>(size));
        slab.chunks.push_back(slab.chunk);
    }
    void* memory = reinterpret_cast<char*>(slab.chunk) + slab.chunk->used;
    slab.chunk->used += static_cast<uint32_t>(size);
    return memory;
}

// Gives back what one node owns and puts its slot on the free list. It neither unlinks the node
// nor touches its children, so callers detach it and collect the descendants beforehand.
void Store::Destroy(TDomNode* node) noexcept
{
    size_t size = 0;
    switch (node->m_Type) {
    case ELEMENT_NODE: {
        auto* element = static_cast<TDomElement*>(node);
        ReleaseItems(element->m_Children.Items());
        ReleaseItems(element->m_Attributes.m_Items);
        // The index is keyed by the element's address. It must go before the slot is reused, or a
        // later element at the same address would inherit these entries.
        if (element->m_Flags & kIndexed)
            DropIndex(element);
        size = sizeof(TDomElement);
        break;
    }
    case ATTRIBUTE_NODE: {
        auto* attr = static_cast<TDomAttr*>(node);
        // With its children made, an attribute owns the list object and its array; the child nodes
        // are destroyed by the caller. Without them it owns the stored text, and DropValue also
        // uncounts the pieces of that text.
        if (attr->m_Flags & kMaterialized) {
            ReleaseItems(attr->m_List->Items());
            Release(attr->m_List, sizeof(TDomNodeList));
        } else {
            attr->DropValue();
        }
        size = sizeof(TDomAttr);
        break;
    }
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case COMMENT_NODE: {
        auto* data = static_cast<TDomCharacterData*>(node);
        Drop(data->m_Data, data->m_Flags & kFormMask);
        size = sizeof(TDomCharacterData);
        break;
    }
    default:
        size = sizeof(TDomEntityReference);
        break;
    }
    --m_Live;
    // Type 0 marks the slot as free for ForEachNode. The link written next goes over the start of
    // the node, so m_Type must not lie within the first pointer-sized bytes.
    node->m_Type = 0;
    Slab& slab = m_Slabs[SlabOf(size)];
    *reinterpret_cast<void**>(node) = slab.free;
    slab.free = node;
    // The first 16 bytes stay readable because the free link and the type are still read from a
    // freed slot; NewSlot unpoisons the same range.
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(node) + 16, size - 16);
}

// Serves small requests from a free list or the current data chunk and larger ones from malloc.
// The contents are not initialised.
void* Store::Allocate(size_t bytes)
{
    // Rounds up to a multiple of 8 with a minimum of 8, so that a freed piece can hold the list
    // link. 0 and 5 become 8, 4096 stays small, and 4097 becomes 4104 and goes to malloc.
    bytes = std::max(kGranule, (bytes + kGranule - 1) / kGranule * kGranule);
    if (bytes > kSmallLimit) {
        void* memory = std::malloc(sizeof(Big) + bytes);
        if (!memory)
            throw std::bad_alloc();
        auto* big = static_cast<Big*>(memory);
        big->prev = nullptr;
        big->next = m_Big;
        if (m_Big)
            m_Big->prev = big;
        m_Big = big;
        return big + 1;
    }
    void*& free = m_DataFree[bytes / kGranule];
    if (void* memory = free) {
        ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
        free = *static_cast<void**>(memory);
        return memory;
    }
    // Small pieces do not span chunks. When the rest of the current chunk is too short, a new one
    // takes its place.
    if (!m_DataChunk || m_DataChunk->used + bytes > kChunkSize)
        m_DataChunk = NewChunk(0);
    void* memory = reinterpret_cast<char*>(m_DataChunk) + m_DataChunk->used;
    m_DataChunk->used += static_cast<uint32_t>(bytes);
    return memory;
}

// Small pieces go to the head of the free list for their size and stay in the store; large blocks
// return to the heap at once. A null pointer is ignored.
void Store::Release(void* memory, size_t bytes) noexcept
{
    if (!memory)
        return;
    bytes = std::max(kGranule, (bytes + kGranule - 1) / kGranule * kGranule);
    if (bytes > kSmallLimit) {
        // The links lie directly in front of the address that Allocate returned. A block without a
        // predecessor is the head of the list, so m_Big is moved on instead.
        Big* big = static_cast<Big*>(memory) - 1;
        (big->prev ? big->prev->next : m_Big) = big->next;
        if (big->next)
            big->next->prev = big->prev;
        std::free(big);
        return;
    }
    void*& free = m_DataFree[bytes / kGranule];
    *static_cast<void**>(memory) = free;
    free = memory;
    ASAN_POISON_MEMORY_REGION(memory, bytes);
}

namespace {
size_t ItemsBytes(uint32_t capacity) { return sizeof(Items) + size_t{capacity} * sizeof(TDomNode*); }
} // namespace

// Inserts before position `index`, which must be from 0 to the current size. The array pointer is
// passed by reference because growing replaces the array; callers must store the new pointer back
// into their list.
void Store::InsertItem(Items*& items, size_t index, TDomNode* node)
{
    const uint32_t size = items ? items->size : 0;
    if (!items || size == items->capacity) {
        // Stops before doubling could exceed 32 bits. Capacities run 2, 4, 8 and so on, which
        // keeps repeated appending cheap.
        if (size >= UINT32_MAX / 2)
            throw std::length_error("TDomDocument: too many children");
        const uint32_t capacity = std::max<uint32_t>(2, size * 2);
        auto* grown = static_cast<Items*>(Allocate(ItemsBytes(capacity)));
        grown->size = size;
        grown->capacity = capacity;
        if (items) {
            std::memcpy(grown->Slots(), items->Slots(), size * sizeof(TDomNode*));
            ReleaseItems(items);
        }
        items = grown;
    }
    TDomNode** at = items->Slots();
    std::memmove(at + index + 1, at + index, (size - index) * sizeof(TDomNode*));
    at[index] = node;
    ++items->size;
}

// Shrinks an array to exactly its size, and an empty one to null. The smaller copy is made before
// the old array is released, so a failed allocation leaves the list intact.
void Store::FitItems(Items*& items)
{
    if (!items || items->size == items->capacity)
        return;
    Items* fitted = nullptr;
    if (items->size > 0) {
        fitted = static_cast<Items*>(Allocate(ItemsBytes(items->size)));
        fitted->size = fitted->capacity = items->size;
        std::memcpy(fitted->Slots(), items->Slots(), items->size * sizeof(TDomNode*));
    }
    ReleaseItems(items);
    items = fitted;
}

// Closes the gap and keeps the capacity, so it cannot fail. The index must lie inside the array.
void Store::EraseItem(Items* items, size_t index) noexcept
{
    TDomNode** at = items->Slots();
    std::memmove(at + index, at + index + 1, (items->size - index - 1) * sizeof(TDomNode*));
    --items->size;
}

void Store::ReleaseItems(Items* items) noexcept
{
    if (items)
        Release(items, ItemsBytes(items->capacity));
}

size_t Store::IndexOf(const Items* items, const TDomNode* node) noexcept
{
    if (!items)
        return npos;
    TDomNode* const* at = items->Slots();
    // From the end: the parser and most writers touch the last child.
    for (size_t i = items->size; i-- > 0;)
        if (at[i] == node)
            return i;
    return npos;
}

// Stores code page 932 text. Text that already lies within the source buffer is kept as offset and
// length without copying, which stays valid because Source is fixed for the document's life; other
// text gets its own block.
TextRef Store::Keep(std::string_view sjis, uint16_t& flags)
{
    TextRef text{};
    flags = static_cast<uint16_t>((flags & ~kFormMask) | kInSource);
    if (sjis.empty())
        return text;
    // Both ends must lie within the source, and the source must be small enough for 32-bit
    // offsets; otherwise the bytes are copied into a block below.
    if (Source && sjis.data() >= Source->data() && sjis.data() + sjis.size() <= Source->data() + Source->size()
        && Source->size() <= UINT32_MAX) {
        text.slice.offset = static_cast<uint32_t>(sjis.data() - Source->data());
        text.slice.length = static_cast<uint32_t>(sjis.size());
        return text;
    }
    if (sjis.size() > UINT32_MAX)
        throw std::length_error("TDomDocument: text too long");
    text.block = static_cast<Block*>(Allocate(sizeof(Block) + sjis.size()));
    text.block->length = static_cast<uint32_t>(sjis.size());
    std::memcpy(text.block->Bytes(), sjis.data(), sjis.size());
    flags = static_cast<uint16_t>((flags & ~kFormMask) | kSjisBlock);
    return text;
}

TextRef Store::Keep(std::u16string_view wide, uint16_t& flags)
{
    TextRef text{};
    flags = static_cast<uint16_t>((flags & ~kFormMask) | kInSource);
    if (wide.empty())
        return text;
    // The limit is half of the 32-bit range because each unit takes two bytes. Empty text never
    // gets here: it is kept in the source form with length 0.
    if (wide.size() > UINT32_MAX / 2)
        throw std::length_error("TDomDocument: text too long");
    text.block = static_cast<Block*>(Allocate(sizeof(Block) + wide.size() * 2));
    text.block->length = static_cast<uint32_t>(wide.size());
    std::memcpy(text.block->Bytes(), wide.data(), wide.size() * 2);
    flags = static_cast<uint16_t>((flags & ~kFormMask) | kWideBlock);
    return text;
}

// Stores part of a text in the encoding it already has. Begin and length count bytes for code page
// 932 and units for UTF-16, matching the positions SplitAttValue reports for that form.
TextRef Store::Copy(TextRef text, uint16_t form, size_t begin, size_t length, uint16_t& flags)
{
    if (form == kWideBlock)
        return Keep(WideView(text).substr(begin, length), flags);
    return Keep(SjisView(text, form).substr(begin, length), flags);
}

// Frees the block of a copied text. A slice of the source owns nothing, so for that form there is
// nothing to do.
void Store::Drop(TextRef text, uint16_t form) noexcept
{
    if (form == kSjisBlock && text.block)
        Release(text.block, sizeof(Block) + text.block->length);
    else if (form == kWideBlock && text.block)
        Release(text.block, sizeof(Block) + size_t{text.block->length} * 2);
}

std::string_view Store::SjisView(TextRef text, uint16_t form) const noexcept
{
    if (form == kSjisBlock)
        return text.block ? std::string_view(text.block->Bytes(), text.block->length) : std::string_view();
    // The empty text is answered before Source is dereferenced, since a document may have no
    // source.
    if (text.slice.length == 0)
        return {};
    return std::string_view(*Source).substr(text.slice.offset, text.slice.length);
}

std::u16string_view Store::WideView(TextRef text) const noexcept
{
    if (!text.block)
        return {};
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.block->Bytes()), text.block->length);
}

DOMString Store::Decode(TextRef text, uint16_t form) const
{
    if (form == kWideBlock)
        return DOMString(WideView(text));
    return win::SjisToWide(SjisView(text, form));
}

// The unit depends on the form, bytes for code page 932 and UTF-16 units otherwise, so lengths of
// different forms cannot be compared; HasChildNodes only tests against zero.
size_t Store::Length(TextRef text, uint16_t form) const noexcept
{
    return form == kWideBlock ? WideView(text).size() : SjisView(text, form).size();
}

uint32_t Store::AddName(DOMString text)
{
    // Ids are indexes into m_Names, so 2 to the power of 24 names give ids up to 0xFFFFFF, the
    // largest that the three bytes in TDomAttr can hold. Names are not removed while the document
    // lives.
    if (m_Names.size() >= kMaxNames)
        throw std::length_error("TDomDocument: too many names");
    const auto id = static_cast<uint32_t>(m_Names.size());
    m_Names.push_back(std::make_unique<NameEntry>(NameEntry{std::move(text)}));
    m_NameIds.emplace(m_Names.back()->text, id);
    return id;
}

uint32_t Store::Intern(std::u16string_view name)
{
    if (const auto it = m_NameIds.find(name); it != m_NameIds.end())
        return it->second;
    return AddName(DOMString(name));
}

// Remembers the id under the raw bytes, so a name repeated in the input is decoded just once. Both
// spellings share one id space, and so a name given as UTF-16 finds nodes made from code page 932.
uint32_t Store::InternSjis(std::string_view name)
{
    if (const auto it = m_SjisNameIds.find(name); it != m_SjisNameIds.end())
        return it->second;
    // Different bytes may decode to one name (the code page has duplicate codes).
    const uint32_t id = Intern(win::SjisToWide(name));
    m_SjisNameIds.emplace(std::string(name), id);
    return id;
}

// Looks a name up without adding it. A false result means that no node of this document can bear
// the name.
bool Store::Find(std::u16string_view name, uint32_t& id) const
{
    const auto it = m_NameIds.find(name);
    if (it == m_NameIds.end())
        return false;
    id = it->second;
    return true;
}

bool Store::IsName(uint32_t id)
{
    NameEntry& entry = *m_Names[id];
    if (entry.isName < 0)
        entry.isName = CheckName(entry.text) == 0 ? 1 : 0;
    return entry.isName == 1;
}

bool Store::IsReference(uint32_t id)
{
    NameEntry& entry = *m_Names[id];
    if (entry.isReference < 0)
        entry.isReference = CheckReference(entry.text) == 0 ? 1 : 0;
    return entry.isReference == 1;
}

// Appends to `out` and then walks the part it appended, so the vector serves as result and work
// queue at once. A parent comes before its descendants, and `node` itself is not included.
void Store::CollectDescendants(const TDomNode& node, std::vector<TDomNode*>& out)
{
    const size_t first = out.size();
    auto addBelow = [&out](const TDomNode* n) {
        if (n->m_Type == ELEMENT_NODE) {
            const Items* attrs = static_cast<const TDomElement*>(n)->m_Attributes.m_Items;
            if (attrs)
                out.insert(out.end(), attrs->Slots(), attrs->Slots() + attrs->size);
        }
        // An attribute whose children are not made has none to free.
        if (n->m_Type == ATTRIBUTE_NODE && !(n->m_Flags & kMaterialized))
            return;
        // ChildList is reached only for attributes whose children exist. Calling it on the others
        // would allocate nodes in the middle of freeing.
        if (n->m_Type == ELEMENT_NODE || n->m_Type == ATTRIBUTE_NODE) {
            const Items* kids = n->ChildList()->Items();
            if (kids)
                out.insert(out.end(), kids->Slots(), kids->Slots() + kids->size);
        }
    };
    addBelow(&node);
    for (size_t i = first; i < out.size(); ++i)
        addBelow(out[i]);
}

template <typename T, typename Text>
T* Store::MakeData(Text text, bool refused)
{
    if (refused)
        Raise(kInvalidCharacterErr);
    uint16_t flags = 0;
    const TextRef kept = Keep(text, flags);
    T* node;
    // The text is stored before the node exists, so if the node cannot be allocated the block is
    // given back here.
    try {
        node = Make<T>();
    } catch (...) {
        Drop(kept, flags & kFormMask);
        throw;
    }
    node->SetStoredText(kept, flags);
    return node;
}

} // namespace dom

namespace {

dom::Store& MemoryOf(const TDomNode& node) { return dom::Store::Of(node); }

// Calls `onPiece(isReference, begin, end, id)` for each piece of an attribute value: text runs and
// the names of "&name;" references (positions in `value`; `id` the interned name of a reference),
// as far as the value goes or up to its fault. False when the value cannot be held:
// empty, "<" or a nested "&", both kinds of quotation mark, an unterminated reference or a
// reference name that is neither a name nor a character reference. The first character of each
// piece is not examined (a text run's own check catches a leading "<"). The markup characters
// lie below 0x40 and are never trail bytes, so code page 932 splits byte by byte.
template <typename Char, typename OnPiece>
bool SplitAttValue(std::basic_string_view<Char> value, dom::Store& store, OnPiece&& onPiece)
{
    if (value.empty())
        return false;
    // Remembers the first quotation mark seen, across all pieces. A value may hold one kind of
    // mark, as in a'b'c, and a second kind ends the scan with false.
    Char quote = 0;
    auto examine = [&quote](Char c, bool inReference) {
        if (c == '<' || (inReference && c == '&'))
            return false;
        if (c == '"' || c == '\'') {
            if (quote == 0)
                quote = c;
            else if (quote != c)
                return false;
        }
        return true;
    };
    size_t i = 0;
    while (i < value.size()) {
        size_t k = i + 1;
        if (value[i] == '&') {
            while (k < value.size() && value[k] != ';') {
                if (!examine(value[k], true))
                    return false;
                ++k;
            }
            if (k == value.size())
                return false;
            // In "a&amp;b" the pieces are text 0 to 1, the name 2 to 5 and text 6 to 7. The name
            // excludes "&" and ";", and scanning goes on one past the semicolon.
            const auto name = value.substr(i + 1, k - i - 1);
            uint32_t id;
            if constexpr (std::is_same_v<Char, char>)
                id = store.InternSjis(name);
            else
                id = store.Intern(name);
            // The name has been interned by now even if it is refused. Its verdict is stored with
            // it, so a repeated reference costs just a lookup.
            if (!store.IsReference(id))
                return false;
            onPiece(true, i + 1, k, id);
            i = k + 1;
        } else {
            while (k < value.size() && value[k] != '&') {
                if (!examine(value[k], false))
                    return false;
                ++k;
            }
            onPiece(false, i, k, 0);
            i = k;
        }
    }
    return true;
}

// The pieces of a value that was accepted when it was stored.
template <typename Char>
size_t CountPieces(std::basic_string_view<Char> value) noexcept
{
    // Counts what SplitAttValue would report, without its checks. For "a&amp;b" the index goes 0,
    // 1, 6, 7, which makes 3 pieces. It relies on each "&" having its ";", which holds for
    // accepted values; without one the index would wrap to 0 and the loop would not end.
    size_t count = 0;
    for (size_t i = 0; i < value.size(); ++count) {
        if (value[i] == '&')
            i = value.find(Char(';'), i) + 1;
        else
            i = std::min(value.find(Char('&'), i), value.size());
    }
    return count;
}

} // namespace

// ---- Lists

TDomNodeList::~TDomNodeList()
{
    // Only a list filled through Add owns its array. The array of a node's child list belongs to
    // the store and is released there.
    if (m_Items & kHeap)
        std::free(Items());
}

TDomNode* TDomNodeList::Item(int index) const noexcept
{
    const dom::Items* items = Items();
    if (!items || index < 0 || static_cast<uint32_t>(index) >= items->size)
        return nullptr;
    return items->Slots()[index];
}

void TDomNodeList::Add(TDomNode* node)
{
    dom::Items* items = Items();
    // A nonzero pointer without the flag is an array from the store, which realloc must not touch.
    if (m_Items && !(m_Items & kHeap))
        throw std::logic_error("TDomNodeList::Add: a node's own child list");
    const uint32_t size = items ? items->size : 0;
    if (!items || size == items->capacity) {
        if (size >= UINT32_MAX / 2)
            throw std::length_error("TDomNodeList: too many nodes");
        const uint32_t capacity = std::max<uint32_t>(8, size * 2);
        // For a null array realloc acts as malloc, so the first Add takes this path too. On
        // failure the old array is still valid and still held by m_Items. Capacities run 8, 16, 32
        // and so on.
        void* grown = std::realloc(items, sizeof(dom::Items) + size_t{capacity} * sizeof(TDomNode*));
        if (!grown)
            throw std::bad_alloc();
        items = static_cast<dom::Items*>(grown);
        items->size = size;
        items->capacity = capacity;
        // The ownership flag is kept inside the pointer value, in a bit that the alignment of the
        // array leaves free. Items() has to be used to get the plain address.
        m_Items = reinterpret_cast<uintptr_t>(items) | kHeap;
    }
    items->Slots()[items->size++] = node;
}

TDomDocument* TDomNamedNodeMap::OwnerDocument() const noexcept { return m_Element->OwnerDocument(); }

TDomAttr* TDomNamedNodeMap::Item(int index) const noexcept
{
    if (!m_Items || index < 0 || static_cast<uint32_t>(index) >= m_Items->size)
        return nullptr;
    return static_cast<TDomAttr*>(m_Items->Slots()[index]);
}

// ---- Nodes

TDomDocument* TDomNode::OwnerDocument() const noexcept
{
    return m_Type == DOCUMENT_NODE ? nullptr : dom::ChunkOf(this)->document;
}

// The reference points to an interned name or to a static string, so it outlives the node itself
// as long as the document exists.
const DOMString& TDomNode::NodeName() const noexcept
{
    static const DOMString kDocument = u"#document", kText = u"#text", kCdata = u"#cdata-section",
                           kComment = u"#comment";
    switch (m_Type) {
    case ELEMENT_NODE:
        return MemoryOf(*this).Name(static_cast<const TDomElement*>(this)->m_Name);
    case ATTRIBUTE_NODE:
        return MemoryOf(*this).Name(static_cast<const TDomAttr*>(this)->Name());
    case ENTITY_REFERENCE_NODE:
        return MemoryOf(*this).Name(static_cast<const TDomEntityReference*>(this)->m_Name);
    case TEXT_NODE:
        return kText;
    case CDATA_SECTION_NODE:
        return kCdata;
    case COMMENT_NODE:
        return kComment;
    default:
        return kDocument;
    }
}

void TDomNode::SetNodeValue(const DOMString& value)
{
    switch (m_Type) {
    case ATTRIBUTE_NODE:
        return static_cast<TDomAttr*>(this)->SetNodeValue(value);
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case COMMENT_NODE:
        return static_cast<TDomCharacterData*>(this)->SetNodeValue(value);
    default:
        Raise(kNoModificationAllowedErr);
    }
}

DOMString TDomNode::GetNodeValue() const
{
    switch (m_Type) {
    case ATTRIBUTE_NODE:
        return static_cast<const TDomAttr*>(this)->GetNodeValue();
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case COMMENT_NODE:
        return static_cast<const TDomCharacterData*>(this)->Data();
    default:
        return {};
    }
}

// Although const, this may allocate: asking an attribute for its children makes them first.
// Character data and entity references have no list and give null.
TDomNodeList* TDomNode::ChildList() const
{
    auto* self = const_cast<TDomNode*>(this);
    switch (m_Type) {
    case DOCUMENT_NODE:
        return &static_cast<TDomDocument*>(self)->m_Children;
    case ELEMENT_NODE:
        return &static_cast<TDomElement*>(self)->m_Children;
    case ATTRIBUTE_NODE: {
        auto* attr = static_cast<TDomAttr*>(self);
        attr->Materialize();
        return attr->m_List;
    }
    default:
        return nullptr;
    }
}

const TDomNodeList* TDomNode::GetChildNodes() const { return ChildList(); }

const TDomNamedNodeMap* TDomNode::GetAttributes() const noexcept
{
    return m_Type == ELEMENT_NODE ? &static_cast<const TDomElement*>(this)->m_Attributes : nullptr;
}

// Answers for an attribute without making its children, because a nonempty stored value always has
// at least one piece.
bool TDomNode::HasChildNodes() const noexcept
{
    switch (m_Type) {
    case DOCUMENT_NODE:
    case ELEMENT_NODE:
        return ChildList()->GetLength() > 0;
    case ATTRIBUTE_NODE: {
        const auto* attr = static_cast<const TDomAttr*>(this);
        if (attr->m_Flags & kMaterialized)
            return attr->m_List->GetLength() > 0;
        return MemoryOf(*this).Length(attr->m_Value, attr->m_Flags & kFormMask) > 0;
    }
    default:
        return false;
    }
}

bool TDomNode::HasAttributes() const noexcept
{
    const TDomNamedNodeMap* map = GetAttributes();
    return map && map->GetLength() > 0;
}

// Raises code 3 unless a node of this kind may hold the given one. A document takes one element at
// most, and an attribute takes just text and entity references.
void TDomNode::CheckNewChild(const TDomNode& newChild) const
{
    const int type = newChild.GetNodeType();
    switch (m_Type) {
    case DOCUMENT_NODE:
        if (type == ELEMENT_NODE) {
            if (static_cast<const TDomDocument*>(this)->GetDocumentElement())
                Raise(kHierarchyRequestErr);
            return;
        }
        if (type == PROCESSING_INSTRUCTION_NODE || type == COMMENT_NODE || type == DOCUMENT_TYPE_NODE)
            return;
        break;
    case ELEMENT_NODE:
        if (type == ELEMENT_NODE || type == TEXT_NODE || type == CDATA_SECTION_NODE || type == ENTITY_REFERENCE_NODE
            || type == PROCESSING_INSTRUCTION_NODE || type == COMMENT_NODE)
            return;
        break;
    case ATTRIBUTE_NODE:
        if (type == TEXT_NODE || type == ENTITY_REFERENCE_NODE)
            return;
        break;
    default:
        break;
    }
    Raise(kHierarchyRequestErr);
}

// Climbs the parent links from `node`, so the cost grows with its depth. The node itself counts as
// a match.
bool TDomNode::IsAncestorOrSelfOf(const TDomNode* node) const
{
    for (const TDomNode* p = node; p; p = p->m_ParentNode)
        if (p == this)
            return true;
    return false;
}

// Inserts before `refChild`, or at the end if that is null, and moves the node if it already has a
// parent. The tests come before any change, so a refused insertion leaves both parents as they
// were.
TDomNode* TDomNode::InsertBefore(TDomNode* newChild, TDomNode* refChild)
{
    if (!newChild)
        throw std::invalid_argument("InsertBefore: no node");
    CheckNewChild(*newChild);
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    const TDomDocument* owner = OwnerDocument();
    const TDomDocument* childOwner = newChild->OwnerDocument();
    // A document's own OwnerDocument is null while its nodes report the document, so insertion
    // directly under the document needs the second comparison.
    if (childOwner != owner && !(m_Type == DOCUMENT_NODE && childOwner == this))
        Raise(kWrongDocumentErr);
    // Only a node with children can be an ancestor; this keeps building a deep tree linear.
    if (newChild == this || (newChild->HasChildNodes() && newChild->IsAncestorOrSelfOf(this)))
        Raise(kHierarchyRequestErr);
    TDomNodeList* list = ChildList();
    if (!list)
        Raise(kNotFoundErr);
    if (refChild && (refChild->m_ParentNode != this || dom::Store::IndexOf(list->Items(), refChild) == npos))
        Raise(kNotFoundErr);
    // Inserting a node before itself changes nothing. Going on would remove it and then search for
    // it in vain.
    if (refChild == newChild)
        return newChild;
    if (newChild->m_ParentNode)
        newChild->m_ParentNode->RemoveChild(newChild);
    // The position is looked up after the removal, because taking the node out of the same list
    // shifts its neighbours. In A, B, C, moving A before C finds C at 1, not 2, and gives B, A, C.
    dom::Items* items = list->Items();
    const size_t index = refChild ? dom::Store::IndexOf(items, refChild) : (items ? items->size : 0);
    MemoryOf(*this).InsertItem(items, index, newChild);
    // The array may have been replaced while growing. The pointer is stored without the heap flag,
    // since the store owns the array.
    list->m_Items = reinterpret_cast<uintptr_t>(items);
    newChild->m_ParentNode = this;
    return newChild;
}

// Unlinks a child and returns it alive. It keeps its slot and is still counted until Free is
// called or the document goes; it can be inserted again in the same document.
TDomNode* TDomNode::RemoveChild(TDomNode* child)
{
    if (m_Type == ENTITY_REFERENCE_NODE)
        Raise(kHierarchyRequestErr);
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    if (!child || child->m_ParentNode != this || child->m_Type == ATTRIBUTE_NODE)
        Raise(kNotFoundErr);
    TDomNodeList* list = ChildList();
    const size_t index = list ? dom::Store::IndexOf(list->Items(), child) : npos;
    if (index == npos)
        Raise(kNotFoundErr);
    dom::Store::EraseItem(list->Items(), index);
    child->m_ParentNode = nullptr;
    return child;
}

// Copies one node without its children, though an element takes its attributes along. Going
// through the Create functions checks the data again and interns the names in the target document,
// whose ids may differ.
TDomNode* TDomNode::CloneSelf(TDomDocument& document) const
{
    switch (m_Type) {
    case DOCUMENT_NODE:
        return &document;
    case ELEMENT_NODE: {
        TDomElement* copy = document.CreateElement(NodeName());
        const TDomNamedNodeMap& attrs = static_cast<const TDomElement*>(this)->m_Attributes;
        for (int i = 0; i < attrs.GetLength(); ++i)
            copy->SetAttributeNode(static_cast<TDomAttr*>(attrs.Item(i)->CloneTo(false, document)));
        return copy;
    }
    case ATTRIBUTE_NODE: {
        TDomAttr* copy = document.CreateAttribute(NodeName());
        copy->SetNodeValue(GetNodeValue());
        return copy;
    }
    case TEXT_NODE:
        return document.CreateTextNode(GetNodeValue());
    case CDATA_SECTION_NODE:
        return document.CreateCDATASection(GetNodeValue());
    case COMMENT_NODE:
        return document.CreateComment(GetNodeValue());
    default:
        return document.CreateEntityReference(NodeName());
    }
}

// Copies into `document`, which may be another one. The new root has no parent; when a document is
// cloned the root is the target document itself.
TDomNode* TDomNode::CloneTo(bool deep, TDomDocument& document) const
{
    if (this == &document)
        throw std::invalid_argument("CloneTo: a document cannot be cloned into itself");
    TDomNode* root = CloneSelf(document);
    // An attribute's children are rebuilt from its value by CloneSelf.
    if (!deep || m_Type == ATTRIBUTE_NODE || !HasChildNodes())
        return root;
    struct Frame {
        const TDomNodeList* source;
        TDomNode* copy;
        int next;
    };
    // Each frame remembers the next child to copy, so children are appended in their original
    // order and the depth is limited by memory, not by the call stack.
    std::vector<Frame> stack{{ChildList(), root, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.source->GetLength()) {
            stack.pop_back();
            continue;
        }
        const TDomNode* child = top.source->Item(top.next++);
        TDomNode* copy = child->CloneSelf(document);
        // The copy is attached before its own children are added. As it is still childless,
        // InsertBefore can skip the walk up through the ancestors.
        top.copy->AppendChild(copy);
        if (child->HasChildNodes())
            stack.push_back({child->ChildList(), copy, 0});
    }
    return root;
}

TDomNode* TDomNode::CloneNode(bool deep) const
{
    if (m_Type == DOCUMENT_NODE)
        throw std::logic_error("CloneNode: a document is cloned by TDomDocument::CloneNode");
    return CloneTo(deep, *OwnerDocument());
}

// Adds matching elements in document order, this node included if it matches. The name is resolved
// to its id once, after which each element costs one integer comparison.
void TDomNode::GetElementsByTagName(std::u16string_view name, TDomNodeList& list)
{
    const bool any = name == u"*";
    uint32_t id = 0;
    if (!any && !MemoryOf(*this).Find(name, id))
        return;  // no element has a name the document never saw
    std::vector<TDomNode*> stack{this};
    while (!stack.empty()) {
        TDomNode* node = stack.back();
        stack.pop_back();
        if (node->m_Type == ELEMENT_NODE && (any || static_cast<TDomElement*>(node)->m_Name == id))
            list.Add(node);
        if (node->m_Type == ELEMENT_NODE || node->m_Type == DOCUMENT_NODE) {
            const TDomNodeList* kids = node->ChildList();
            // Children are pushed last to first, so the first one is popped next and its whole
            // subtree is handled before its siblings.
            for (int i = kids->GetLength(); i-- > 0;)
                stack.push_back(kids->Item(i));
        }
    }
}

// Unlinks the node from whatever holds it, without looking at ReadOnly, and does nothing if it has
// no parent. Unlike RemoveChild it handles attributes as well.
void TDomNode::Detach()
{
    TDomNode* parent = m_ParentNode;
    if (!parent)
        return;
    if (m_Type == ATTRIBUTE_NODE) {
        auto* element = static_cast<TDomElement*>(parent);
        dom::Items* items = element->m_Attributes.m_Items;
        if (const size_t index = dom::Store::IndexOf(items, this); index != npos) {
            // The index entry must go along with the array entry, or FindAttribute would still
            // return the detached attribute.
            dom::Store::EraseItem(items, index);
            if (element->m_Flags & kIndexed)
                MemoryOf(*this).AttrIndex(element).erase(static_cast<TDomAttr*>(this)->Name());
        }
    } else if (TDomNodeList* list = parent->ChildList()) {
        if (const size_t index = dom::Store::IndexOf(list->Items(), this); index != npos)
            dom::Store::EraseItem(list->Items(), index);
    }
    m_ParentNode = nullptr;
}


void TDomNode::FreeChildren()
{
    if (!HasChildNodes())
        return;
    dom::Store& store = MemoryOf(*this);
    // Nothing was made for this value, so dropping the text and its count is enough. Calling
    // ChildList here would create the nodes only to destroy them.
    if (m_Type == ATTRIBUTE_NODE && !(m_Flags & kMaterialized)) {
        static_cast<TDomAttr*>(this)->DropValue();
        return;
    }
    TDomNodeList* list = ChildList();
    std::vector<TDomNode*> doomed(list->Items()->Slots(), list->Items()->Slots() + list->Items()->size);
    // The list is emptied before its nodes are destroyed, but its array stays for the next
    // insertion. AssignValue relies on this when it refills a list that callers may hold.
    list->Items()->size = 0;
    const size_t direct = doomed.size();
    // The loop stops at the direct children although the vector grows, since each call already
    // collects everything below its node.
    for (size_t i = 0; i < direct; ++i)
        dom::Store::CollectDescendants(*doomed[i], doomed);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        store.Destroy(*it);
}

// Destroys the node and its whole subtree, after which pointers to any of them are invalid. The
// node is detached first so that no list still refers to it.
void TDomNode::Free()
{
    if (m_Type == DOCUMENT_NODE)
        throw std::logic_error("Free: a document is freed by its owner");
    Detach();
    std::vector<TDomNode*> doomed;
    dom::Store::CollectDescendants(*this, doomed);
    dom::Store& store = MemoryOf(*this);
    // Going backwards destroys descendants before the nodes above them. The store was looked up
    // beforehand and stays valid throughout.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        store.Destroy(*it);
    store.Destroy(this);
}

namespace {

void AppendBlanks(DOMString& out, int count)
{
    if (count > 0)
        out.append(static_cast<size_t>(count), u' ');
}

void AppendAscii(DOMString& out, std::string_view ascii) { out.append(ascii.begin(), ascii.end()); }

// Writes `root` without recursion: each node whose children are written later leaves a frame
// saying how to separate them and how to close.
class XmlWriter {
public:
    explicit XmlWriter(DOMString& out) : m_Out(out) {}

    void Write(const TDomNode& root, int indent, int step)
    {
        Open(root, indent, step);
        while (!m_Stack.empty()) {
            Frame& top = m_Stack.back();
            const TDomNodeList* kids = top.node->GetChildNodes();
            // When the children are used up, the prepared closing text is written. It was built on
            // opening, because only then were the indent and the layout known.
            if (top.next == kids->GetLength()) {
                m_Out += top.close;
                m_Stack.pop_back();
                continue;
            }
            const TDomNode* child = kids->Item(top.next++);
            const int childIndent = top.childIndent, childStep = top.childStep;
            if (top.linePerChild)
                m_Out += u"\r\n";
            Open(*child, childIndent, childStep);  // may grow the stack: `top` is not used after
        }
    }

private:
    struct Frame {
        const TDomNode* node;
        int next;
        bool linePerChild;
        int childIndent;
        int childStep;
        DOMString close;
    };

    // Writes a node completely if it has no children to visit; otherwise it writes the opening
    // part and leaves a frame. Attributes are always complete, as their value is written as one
    // string.
    void Open(const TDomNode& node, int indent, int step)
    {
        switch (node.GetNodeType()) {
        case DOCUMENT_NODE: {
            const auto& document = static_cast<const TDomDocument&>(node);
            AppendAscii(m_Out, "<?xml version=\"");
            m_Out += document.Version;
            AppendAscii(m_Out, "\" encoding=\"");
            // An encoding number outside the table leaves the attribute empty instead of reading
            // past the end.
            if (document.Encoding < std::size(kEncodingNames))
                AppendAscii(m_Out, kEncodingNames[document.Encoding]);
            AppendAscii(m_Out, "\"?>");
            // On a document the first argument is the step of its children.
            if (node.HasChildNodes())
                m_Stack.push_back({&node, 0, true, 0, indent, {}});
            break;
        }
        case ELEMENT_NODE:
            OpenElement(node, indent, step);
            break;
        case ATTRIBUTE_NODE:
            m_Out += u' ';
            m_Out += node.NodeName();
            AppendAscii(m_Out, "=\"");
            m_Out += node.GetNodeValue();
            m_Out += u'"';
            break;
        case TEXT_NODE:
            // Written without escaping: text holding "<" or "&" is refused when it is stored, and
            // references are nodes of their own.
            m_Out += node.GetNodeValue();
            break;
        case CDATA_SECTION_NODE:
            AppendAscii(m_Out, "<![CDATA[");
            m_Out += node.GetNodeValue();
            AppendAscii(m_Out, "]]>");
            break;
        case ENTITY_REFERENCE_NODE:
            m_Out += u'&';
            m_Out += node.NodeName();
            m_Out += u';';
            break;
        case COMMENT_NODE:
            AppendBlanks(m_Out, indent);
            AppendAscii(m_Out, "<!--");
            m_Out += node.GetNodeValue();
            AppendAscii(m_Out, "-->");
            break;
        default:
            break;
        }
    }

    void OpenElement(const TDomNode& node, int indent, int step)
    {
        AppendBlanks(m_Out, indent);
        m_Out += u'<';
        m_Out += node.NodeName();
        const TDomNamedNodeMap* attrs = node.GetAttributes();
        for (int i = 0; i < attrs->GetLength(); ++i)
            Open(*attrs->Item(i), 0, 0);
        if (!node.HasChildNodes()) {
            AppendAscii(m_Out, "/>");
            return;
        }
        m_Out += u'>';
        const TDomNodeList* kids = node.GetChildNodes();
        // One child that is not an element puts all the content on one line, since added line
        // breaks would become part of the text.
        bool allElements = true;
        for (int i = 0; i < kids->GetLength() && allElements; ++i)
            allElements = kids->Item(i)->GetNodeType() == ELEMENT_NODE;
        // The child indent and step start at 0 and stay so for mixed content or a zero step, which
        // turns the layout off for the whole subtree.
        Frame frame{&node, 0, allElements && step != 0, 0, 0, {}};
        if (frame.linePerChild) {
            // For an element a holding an empty b, with indent 0 and step 2, b goes on its own
            // line after two blanks and the closing text is a line break plus the end tag at
            // indent 0.
            frame.childIndent = indent + step;
            frame.childStep = step;
            frame.close = u"\r\n";
            AppendBlanks(frame.close, indent);
        }
        frame.close += u"</";
        frame.close += node.NodeName();
        frame.close += u'>';
        m_Stack.push_back(std::move(frame));
    }

    DOMString& m_Out;
    std::vector<Frame> m_Stack;
};

} // namespace

DOMString TDomNode::GetXml(int indent, int step) const
{
    DOMString out;
    XmlWriter(out).Write(*this, indent, step);
    return out;
}

// ---- Document

TDomDocument::TDomDocument(std::shared_ptr<const std::string> source)
    : TDomNode(DOCUMENT_NODE), m_Store(std::make_unique<dom::Store>(*this, std::move(source)))
{
}

TDomDocument::~TDomDocument()
{
    // The child list's items live in the store, which goes with every node in it.
    m_Children.m_Items = 0;
}

// Includes the children that attribute values stand for even if they are not made yet, and leaves
// out the document itself.
size_t TDomDocument::AllNodesCount() const noexcept { return m_Store->Live(); }

std::vector<TDomNode*> TDomDocument::AllNodes() const
{
    // Children not made yet are counted as nodes; a list of nodes needs them made.
    std::vector<TDomAttr*> pending;
    // The attributes are only collected here and expanded afterwards, because making nodes would
    // disturb the walk. HasChildNodes makes nothing, so it may be called inside.
    m_Store->ForEachNode([&](TDomNode* node) {
        if (node->m_Type == ATTRIBUTE_NODE && !(node->m_Flags & kMaterialized) && node->HasChildNodes())
            pending.push_back(static_cast<TDomAttr*>(node));
    });
    for (TDomAttr* attr : pending)
        attr->Materialize();
    std::vector<TDomNode*> nodes;
    nodes.reserve(m_Store->Live());
    m_Store->ForEachNode([&](TDomNode* node) { nodes.push_back(node); });
    // Slots are reused and grouped by size, so the walk gives no useful order. Children made late
    // sort where their value was assigned, thanks to the serials reserved then.
    std::sort(nodes.begin(), nodes.end(), [](const TDomNode* a, const TDomNode* b) { return a->m_Serial < b->m_Serial; });
    return nodes;
}

namespace {

// A node of kind `Node` named by the interned `id`: an element or attribute needs a name, an
// entity reference a name it may stand for. Both forms of each Create operation end here, so that
// a name given as UTF-16 and the same name in code page 932 meet the same check.
template <class Node>
Node* MakeNamed(dom::Store& store, uint32_t id)
{
    // The verdict is cached with the name, so creating many elements of one name checks its
    // characters once. A refused name stays interned.
    const bool valid = std::is_same_v<Node, TDomEntityReference> ? store.IsReference(id) : store.IsName(id);
    if (!valid)
        Raise(kInvalidCharacterErr);
    return store.Make<Node>(id);
}

} // namespace

TDomElement* TDomDocument::CreateElement(const DOMString& tagName)
{
    return MakeNamed<TDomElement>(*m_Store, m_Store->Intern(tagName));
}

TDomElement* TDomDocument::CreateElementSjis(std::string_view tagName)
{
    return MakeNamed<TDomElement>(*m_Store, m_Store->InternSjis(tagName));
}

TDomAttr* TDomDocument::CreateAttribute(const DOMString& name)
{
    return MakeNamed<TDomAttr>(*m_Store, m_Store->Intern(name));
}

TDomEntityReference* TDomDocument::CreateEntityReference(const DOMString& name)
{
    return MakeNamed<TDomEntityReference>(*m_Store, m_Store->Intern(name));
}

TDomEntityReference* TDomDocument::CreateEntityReferenceSjis(std::string_view name)
{
    return MakeNamed<TDomEntityReference>(*m_Store, m_Store->InternSjis(name));
}

TDomText* TDomDocument::CreateTextNode(const DOMString& data)
{
    return m_Store->MakeData<TDomText>(std::u16string_view(data), TextFault(data) != 0);
}

// If `data` points into the document's source the node merely refers to it, so text from the
// source costs a slot and no copy. Other bytes are copied and need not outlive the call.
TDomText* TDomDocument::CreateTextNodeSjis(std::string_view data)
{
    return m_Store->MakeData<TDomText>(data, TextRefusesSjis(data));
}

TDomComment* TDomDocument::CreateComment(const DOMString& data)
{
    return m_Store->MakeData<TDomComment>(std::u16string_view(data), data.find(u"--") != DOMString::npos);
}

TDomComment* TDomDocument::CreateCommentSjis(std::string_view data)
{
    return m_Store->MakeData<TDomComment>(data, CommentRefusesSjis(data));
}

TDomCDATASection* TDomDocument::CreateCDATASection(const DOMString& data)
{
    return m_Store->MakeData<TDomCDATASection>(std::u16string_view(data), data.find(u"]]>") != DOMString::npos);
}

TDomCDATASection* TDomDocument::CreateCDATASectionSjis(std::string_view data)
{
    return m_Store->MakeData<TDomCDATASection>(data, HasCdataEndSjis(data));
}

// Gives back the spare capacity of a child list that is not expected to grow. The list stays
// usable: the next insertion grows it again.
void TDomDocument::FitChildList(TDomNode& parent)
{
    if (parent.m_Type != ELEMENT_NODE && parent.m_Type != DOCUMENT_NODE)
        return;
    TDomNodeList* list = parent.ChildList();
    dom::Items* items = list->Items();
    MemoryOf(parent).FitItems(items);
    list->m_Items = reinterpret_cast<uintptr_t>(items);
}

// Returns the first element among the direct children, or null. Comments and other nodes before it
// are passed over.
TDomElement* TDomDocument::GetDocumentElement() const
{
    const dom::Items* items = m_Children.Items();
    for (uint32_t i = 0; items && i < items->size; ++i)
        if (items->Slots()[i]->GetNodeType() == ELEMENT_NODE)
            return static_cast<TDomElement*>(items->Slots()[i]);
    return nullptr;
}

// The caller owns the new document. It does not share this one's source buffer, as the text is
// copied through DOMString values.
std::unique_ptr<TDomDocument> TDomDocument::CloneNode(bool deep) const
{
    auto copy = std::make_unique<TDomDocument>();
    CloneTo(deep, *copy);
    return copy;
}

// ---- Elements

TDomAttr* TDomElement::FindAttribute(uint32_t name) const
{
    // Small elements are searched one by one; once indexed, the map must agree with the array, so
    // code that changes the attributes has to update both.
    if (m_Flags & kIndexed) {
        auto& index = MemoryOf(*this).AttrIndex(this);
        const auto it = index.find(name);
        return it == index.end() ? nullptr : it->second;
    }
    for (int i = 0; i < m_Attributes.GetLength(); ++i)
        if (m_Attributes.Item(i)->Name() == name)
            return m_Attributes.Item(i);
    return nullptr;
}

// Appends an attribute whose name the element does not have yet; callers search first. The parent
// link is left to them as well.
void TDomElement::PlaceAttribute(TDomAttr* attr)
{
    // Built once an element has many attributes, so that a tag with thousands of them stays linear.
    constexpr int kIndexThreshold = 8;
    dom::Store& store = MemoryOf(*this);
    store.InsertItem(m_Attributes.m_Items, m_Attributes.m_Items ? m_Attributes.m_Items->size : 0, attr);
    if (m_Flags & kIndexed) {
        store.AttrIndex(this)[attr->Name()] = attr;
    } else if (m_Attributes.GetLength() >= kIndexThreshold) {
        // Reached when the eighth attribute has just been added, so the loop enters all eight. The
        // flag is set last, so until the index is complete the linear search stays in force.
        auto& index = store.AttrIndex(this);
        for (int i = 0; i < m_Attributes.GetLength(); ++i)
            index[m_Attributes.Item(i)->Name()] = m_Attributes.Item(i);
        m_Flags |= kIndexed;
    }
}

void TDomElement::SetAttribute(const DOMString& name, const DOMString& value)
{
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    uint32_t id;
    if (MemoryOf(*this).Find(name, id)) {
        if (TDomAttr* existing = FindAttribute(id)) {
            existing->SetNodeValue(value);
            return;
        }
    }
    TDomAttr* attr = OwnerDocument()->CreateAttribute(name);
    // The value is set before the attribute joins the element. If it is refused, the new attribute
    // is freed and the element is unchanged, whereas an existing attribute may be left with the
    // accepted start of the value.
    try {
        attr->SetNodeValue(value);
    } catch (...) {
        attr->Free();
        throw;
    }
    SetAttributeNode(attr);
}

void TDomElement::SetAttributeSjis(std::string_view name, std::string_view value)
{
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    dom::Store& store = MemoryOf(*this);
    const uint32_t id = store.InternSjis(name);
    if (TDomAttr* existing = FindAttribute(id)) {
        if (existing->ReadOnly)
            Raise(kNoModificationAllowedErr);
        // An equal value is left alone, which keeps its child nodes and serials. The comparison is
        // made on decoded text because the stored form may be either encoding.
        if (existing->GetNodeValue() != win::SjisToWide(value))
            existing->AssignValue(value);
        return;
    }
    if (!store.IsName(id))
        Raise(kInvalidCharacterErr);
    TDomAttr* attr = store.Make<TDomAttr>(id);
    try {
        // A new attribute is empty already, and AssignValue would refuse an empty value with code
        // 5.
        if (!value.empty())
            attr->AssignValue(value);
    } catch (...) {
        attr->Free();
        throw;
    }
    PlaceAttribute(attr);
    attr->m_ParentNode = this;
}

// Takes a free attribute of the same document. One of the same name is replaced in its place and
// destroyed, so pointers to the old one become invalid. An attribute that already has a parent,
// even this element, raises code 10.
void TDomElement::SetAttributeNode(TDomAttr* attr)
{
    if (!attr)
        throw std::invalid_argument("SetAttributeNode: no attribute");
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    if (attr->OwnerDocument() != OwnerDocument())
        Raise(kWrongDocumentErr);
    if (attr->ParentNode())
        Raise(kInuseAttributeErr);
    if (TDomAttr* old = FindAttribute(attr->Name())) {
        m_Attributes.m_Items->Slots()[dom::Store::IndexOf(m_Attributes.m_Items, old)] = attr;
        if (m_Flags & kIndexed)
            MemoryOf(*this).AttrIndex(this)[attr->Name()] = attr;
        // The old attribute is cut off by hand before it is freed. With its parent still set,
        // Detach would erase the index entry of that name, which by now belongs to the new
        // attribute.
        old->m_ParentNode = nullptr;
        old->Free();
    } else {
        PlaceAttribute(attr);
    }
    attr->m_ParentNode = this;
}

// The match is made by name, not by identity, so the attribute removed and returned may be a
// different object from the one passed in. It is detached but not freed.
TDomAttr* TDomElement::RemoveAttributeNode(TDomAttr* attr)
{
    if (!attr)
        throw std::invalid_argument("RemoveAttributeNode: no attribute");
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    // Names are numbered per document; one of another document is looked up by its text.
    uint32_t id = attr->Name();
    if (attr->OwnerDocument() != OwnerDocument() && !MemoryOf(*this).Find(attr->NodeName(), id))
        Raise(kNotFoundErr);
    TDomAttr* found = FindAttribute(id);
    if (!found)
        Raise(kNotFoundErr);
    found->Detach();
    return found;
}

// ---- Attributes

TDomAttr::TDomAttr(Key, uint32_t name) noexcept : TDomNode(ATTRIBUTE_NODE)
{
    // The id is stored low byte first in three bytes: 0x012345 becomes 45, 23, 01. AddName limits
    // the ids so that no higher bits are lost.
    m_Name[0] = static_cast<uint8_t>(name);
    m_Name[1] = static_cast<uint8_t>(name >> 8);
    m_Name[2] = static_cast<uint8_t>(name >> 16);
    m_Value.block = nullptr;
}

// Returns the stored text, or joins the children again once they exist, so later edits of the
// children show up in the value. The children a, a reference amp and b give "a&amp;b".
DOMString TDomAttr::GetNodeValue() const
{
    if (!(m_Flags & kMaterialized))
        return MemoryOf(*this).Decode(m_Value, m_Flags & kFormMask);
    DOMString value;
    for (int i = 0; i < m_List->GetLength(); ++i) {
        const TDomNode* child = m_List->Item(i);
        if (child->GetNodeType() == ENTITY_REFERENCE_NODE) {
            value += u'&';
            value += child->NodeName();
            value += u';';
        } else {
            value += child->GetNodeValue();
        }
    }
    return value;
}

void TDomAttr::SetNodeValue(const DOMString& value)
{
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    // An unchanged value returns early. For an attribute without children only the empty string
    // counts as unchanged; on one with children an empty value goes on to AssignValue and is
    // refused there.
    if (HasChildNodes() ? value == GetNodeValue() : value.empty())
        return;
    AssignValue(std::u16string_view(value));
}

// Replaces the value with `value` once the read-only and unchanged cases are out of the way. The
// whole value is split and checked before anything changes, so a value the split refuses leaves
// the attribute as it was. A text run that its own check refuses (one holding "]]>") ends the
// value there: the pieces before it are kept as the new value and code 5 is raised, so the
// attribute holds exactly the children that could be made.
template <typename Char>
void TDomAttr::AssignValue(std::basic_string_view<Char> value)
{
    dom::Store& store = MemoryOf(*this);
    size_t pieces = 0;
    size_t kept = npos;
    const bool valid = SplitAttValue(value, store, [&](bool reference, size_t begin, size_t end, uint32_t) {
        if (kept != npos)
            return;
        // For "x&lt;]]>" the pieces are x, lt and a refused run starting at 5, so `kept` becomes
        // 5, two pieces count and "x&lt;" is stored. A run starting with "<" also ends the value
        // here.
        if (!reference && TextRefuses(value.substr(begin, end - begin)))
            kept = begin;
        else
            ++pieces;
    });
    if (!valid)
        Raise(kInvalidCharacterErr);
    if (kept == npos)
        kept = value.size();
    // Reserves the serials of the future children now, one for each piece, so they keep their
    // place in creation order whenever they are made.
    const uint32_t serial = store.NextSerial(pieces);
    uint16_t form = 0;
    // The new text is stored while the old one still exists, so a failed allocation leaves the
    // attribute as it was.
    const dom::TextRef text = store.Keep(value.substr(0, kept), form);
    // A child list handed out stays the attribute's: it is emptied here and filled again below.
    TDomNodeList* const list = (m_Flags & kMaterialized) ? m_List : nullptr;
    try {
        FreeChildren();
    } catch (...) {
        store.Drop(text, form & kFormMask);
        throw;
    }
    // Clearing kMaterialized makes the stored text the valid form again. It is also what lets the
    // Materialize call below do its work instead of returning at once.
    m_Flags = static_cast<uint16_t>((m_Flags & ~(kMaterialized | kFormMask)) | (form & kFormMask));
    m_Value = text;
    m_ValueSerial = serial;
    // Balanced by DropValue, which counts the pieces of the stored text again; both counts must
    // agree or the live count drifts.
    store.AddVirtual(pieces);
    if (list)
        Materialize(list);
    // Raised after the shortened value is fully in place, so the attribute is consistent when the
    // caller catches the exception.
    if (kept != value.size())
        Raise(kInvalidCharacterErr);
    Specified = true;
}

template void TDomAttr::AssignValue<char>(std::string_view);
template void TDomAttr::AssignValue<char16_t>(std::u16string_view);

// Valid only while the children are not made. The pieces are counted before the text is released,
// since the count reads it; afterwards the attribute is empty.
void TDomAttr::DropValue()
{
    dom::Store& store = MemoryOf(*this);
    const uint16_t form = m_Flags & kFormMask;
    if (form == kWideBlock)
        store.RemoveVirtual(CountPieces(store.WideView(m_Value)));
    else
        store.RemoveVirtual(CountPieces(store.SjisView(m_Value, form)));
    store.Drop(m_Value, form);
    m_Value.block = nullptr;
    m_Flags = static_cast<uint16_t>(m_Flags & ~kFormMask);
}

// Turns the stored value into child nodes, once; later calls return at once. `reuse` is a list
// that was handed out earlier and must keep its address.
void TDomAttr::Materialize(TDomNodeList* reuse) const
{
    if (m_Flags & kMaterialized)
        return;
    auto* self = const_cast<TDomAttr*>(this);
    dom::Store& store = MemoryOf(*this);
    const uint16_t form = m_Flags & kFormMask;
    auto* list = reuse ? reuse : new (store.Allocate(sizeof(TDomNodeList))) TDomNodeList(TDomNodeList::InNode{}, self);
    std::vector<TDomNode*> made;
    try {
        // The children take the run of serials reserved with the value, in the order of the
        // pieces. They were counted at that time, so Place is used and not Make.
        uint32_t serial = m_ValueSerial;
        auto make = [&](bool reference, size_t begin, size_t end, uint32_t id) {
            TDomNode* child;
            if (reference) {
                child = store.Place<TDomEntityReference>(serial++, id);
            } else {
                uint16_t flags = 0;
                // A piece of a source slice is just a narrower slice: with the value at offset
                // 100, piece 6 to 7 becomes offset 106, length 1. Pieces of a block are copied,
                // since the block is dropped once all are made.
                const dom::TextRef text = form == kInSource
                    ? dom::TextRef{.slice = {m_Value.slice.offset + static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin)}}
                    : store.Copy(m_Value, form, begin, end - begin, flags);
                auto* node = store.Place<TDomText>(serial++);
                node->SetStoredText(text, flags);
                child = node;
            }
            made.push_back(child);
            child->m_ParentNode = self;
            dom::Items* items = list->Items();
            store.InsertItem(items, items ? items->size : 0, child);
            list->m_Items = reinterpret_cast<uintptr_t>(items);
        };
        // The result is not needed: a stored value was accepted before, and an empty one reports
        // no pieces and so leaves an empty list.
        if (form == kWideBlock)
            SplitAttValue(store.WideView(m_Value), store, make);
        else
            SplitAttValue(store.SjisView(m_Value, form), store, make);
    } catch (...) {
        for (TDomNode* node : made) {
            store.AddVirtual(1);  // Destroy uncounts what was never counted
            store.Destroy(node);
        }
        if (reuse) {
            // The list stays the attribute's, empty; the value it could not hold is dropped.
            if (dom::Items* items = list->Items())
                items->size = 0;
            // DropValue uncounts the pieces that will now never be made. Setting the flag
            // afterwards keeps the attribute valid, with an empty child list.
            self->DropValue();
            self->m_List = list;
            self->m_Flags = static_cast<uint16_t>((m_Flags & ~kFormMask) | kMaterialized);
        } else {
            store.ReleaseItems(list->Items());
            store.Release(list, sizeof(TDomNodeList));
        }
        throw;
    }
    // The text goes only after all children exist. The count stays the same, as the nodes now take
    // the place of the pieces counted before.
    store.Drop(m_Value, form);
    self->m_List = list;
    self->m_Flags = static_cast<uint16_t>((m_Flags & ~kFormMask) | kMaterialized);
}

// ---- Character data

void TDomCharacterData::SetStoredText(dom::TextRef text, uint16_t flags) noexcept
{
    // Takes over the text without dropping the one held before; that is up to the caller.
    m_Data = text;
    m_Flags = static_cast<uint16_t>((m_Flags & ~kFormMask) | (flags & kFormMask));
}

DOMString TDomCharacterData::Data() const { return MemoryOf(*this).Decode(m_Data, m_Flags & kFormMask); }

// The characters are checked before ReadOnly, so bad data on a read-only node raises code 5, not
// 7.
void TDomCharacterData::SetNodeValue(const DOMString& value)
{
    if (CheckData(value) != 0)
        Raise(kInvalidCharacterErr);
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    dom::Store& store = MemoryOf(*this);
    uint16_t flags = 0;
    // The new text is stored before the old one is dropped, so running out of memory leaves the
    // node's data unchanged.
    const dom::TextRef kept = store.Keep(std::u16string_view(value), flags);
    store.Drop(m_Data, m_Flags & kFormMask);
    SetStoredText(kept, flags);
}

// Returns 0 for acceptable data, otherwise the position of the fault counted from one. A CDATA
// section may hold "<" and "&" and refuses only its own end mark.
int TDomCharacterData::CheckData(std::u16string_view data) const noexcept
{
    switch (m_Type) {
    case TEXT_NODE:
        return TextFault(data);
    case CDATA_SECTION_NODE: {
        const size_t end = data.find(u"]]>");
        return end == std::u16string_view::npos ? 0 : Position(end);
    }
    // Of the character data kinds only comments are left here: "a--b" gives 2.
    default: {
        const size_t dashes = data.find(u"--");
        return dashes == std::u16string_view::npos ? 0 : Position(dashes);
    }
    }
}

} // namespace orrelin
