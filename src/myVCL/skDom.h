#pragma once
// The document object model every XML file of the system is read into: the node kinds,
// operations and error codes of W3C DOM Level 1 core, with names and character data checked as
// XML 1.0 wants. Names and values are UTF-16; callers convert with win::SjisToWide/WideToSjis.
//
// Ownership: a document owns every node it creates, attached or not, until the document is
// destroyed or the node is freed with Free(). Tree links (parent, children, attributes) are
// plain pointers into that pool. A character-data node never holds "<", "&" or "]]>" (a comment
// never "--"), and references are nodes of their own, so everything serialises without escaping.
//
// Memory: a parsed file becomes a million nodes per ten megabytes, so a node is a few machine
// words. Nodes have no virtual table (each operation dispatches on the node's kind) and live in
// 64 KB chunks of the document's own memory whose header names the document. Names are
// interned once per document. Text parsed from a file stays where the parser read it: the
// document shares the parser's code page 932 text and a node records its place there, decoding
// it on demand. An attribute holds its value as one string and makes its child nodes (text runs
// and references) only when someone asks for them; until then those children count as created.

#include "platform/vcl/SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

using DOMString = std::u16string;

enum TDomNodeType : int {
    ELEMENT_NODE = 1,
    ATTRIBUTE_NODE = 2,
    TEXT_NODE = 3,
    CDATA_SECTION_NODE = 4,
    ENTITY_REFERENCE_NODE = 5,
    PROCESSING_INSTRUCTION_NODE = 7,  // accepted by the insertion rules; never created here
    COMMENT_NODE = 8,
    DOCUMENT_NODE = 9,
    DOCUMENT_TYPE_NODE = 10,          // likewise
};

// Names of the file encodings (index = the encoding byte of the parser and the document).
inline constexpr const char* kEncodingNames[4] = {"Shift_JIS", "UTF-8", "UTF-16", "UTF-16"};

// A violation of the model's rules; Code 1..15 with the system's message for that code.
class EDomException : public vcl::Exception {
public:
    explicit EDomException(int code);
    int Code() const noexcept { return m_Code; }

private:
    int m_Code;
};

class TDomNode;
class TDomDocument;
class TDomElement;
class TDomAttr;
class TDomText;
class TDomCDATASection;
class TDomComment;
class TDomEntityReference;

namespace dom {
struct Block;

// A counted array of node pointers: the header, then the pointers.
struct Items {
    uint32_t size;
    uint32_t capacity;
    TDomNode** Slots() noexcept { return reinterpret_cast<TDomNode**>(this + 1); }
    TDomNode* const* Slots() const noexcept { return reinterpret_cast<TDomNode* const*>(this + 1); }
};

// Where a string of a node lives: a place in the document's shared source text (code page 932),
// or a block of the document's memory (code page 932 or UTF-16). The form is in the node's flags.
union TextRef {
    struct {
        uint32_t offset;
        uint32_t length;
    } slice;
    Block* block;
};

class Store;
} // namespace dom

// An ordered list of nodes it does not own. A node's child list is read-only to callers; a list
// of their own (for GetElementsByTagName) they may fill.
class TDomNodeList {
public:
    explicit TDomNodeList(TDomNode* owner = nullptr) noexcept : m_Owner(owner) {}
    ~TDomNodeList();
    TDomNodeList(const TDomNodeList&) = delete;
    TDomNodeList& operator=(const TDomNodeList&) = delete;

    TDomNode* Owner() const noexcept { return m_Owner; }
    int GetLength() const noexcept { return Items() ? static_cast<int>(Items()->size) : 0; }
    // nullptr when `index` is out of range.
    TDomNode* Item(int index) const noexcept;
    void Add(TDomNode* node);

private:
    friend class TDomNode;
    friend class TDomDocument;
    friend class TDomElement;
    friend class TDomAttr;
    friend class dom::Store;

    static constexpr uintptr_t kHeap = 1;  // the items are the list's own heap memory
    struct InNode {};
    TDomNodeList(InNode, TDomNode* owner) noexcept : m_Owner(owner) {}
    dom::Items* Items() const noexcept { return reinterpret_cast<dom::Items*>(m_Items & ~kHeap); }

    TDomNode* m_Owner;
    uintptr_t m_Items = 0;  // dom::Items*, tagged with kHeap
};

// The attributes of one element, in the order in which they were first set.
class TDomNamedNodeMap {
public:
    explicit TDomNamedNodeMap(TDomElement* element) noexcept : m_Element(element) {}
    TDomNamedNodeMap(const TDomNamedNodeMap&) = delete;
    TDomNamedNodeMap& operator=(const TDomNamedNodeMap&) = delete;

    TDomDocument* OwnerDocument() const noexcept;
    TDomElement* Element() const noexcept { return m_Element; }
    int GetLength() const noexcept { return m_Items ? static_cast<int>(m_Items->size) : 0; }
    TDomAttr* Item(int index) const noexcept;  // nullptr when out of range

private:
    friend class TDomElement;
    friend class TDomNode;
    friend class dom::Store;

    TDomElement* m_Element;
    dom::Items* m_Items = nullptr;
};

class TDomNode {
public:
    // Nodes are made only by a document's Create operations.
    class Key {
        friend class TDomDocument;
        friend class dom::Store;
        Key() = default;
    };

    TDomNode(const TDomNode&) = delete;
    TDomNode& operator=(const TDomNode&) = delete;

    // nullptr for a document.
    TDomDocument* OwnerDocument() const noexcept;
    // The parent link itself: for an attribute, the element that holds it (GetParentNode gives nullptr).
    TDomNode* ParentNode() const noexcept { return m_ParentNode; }
    const DOMString& NodeName() const noexcept;

    void SetNodeValue(const DOMString& value);
    // Empty, except for character data and attributes.
    DOMString GetNodeValue() const;
    TDomNode* GetParentNode() const noexcept { return m_Type == ATTRIBUTE_NODE ? nullptr : m_ParentNode; }
    int GetNodeType() const noexcept { return m_Type; }
    // A copy made in `document` (owned by it); `deep` copies the children too. An element always
    // copies its attributes.
    TDomNode* CloneTo(bool deep, TDomDocument& document) const;
    // nullptr on nodes that hold no children (character data, references).
    const TDomNodeList* GetChildNodes() const;
    const TDomNamedNodeMap* GetAttributes() const noexcept;
    // Serialised form; `indent` and `step` are counts of blanks (on a document `indent` is the step).
    DOMString GetXml(int indent = 0, int step = 0) const;
    // Returns `newChild`; `refChild` nullptr appends.
    TDomNode* InsertBefore(TDomNode* newChild, TDomNode* refChild);
    // Unlinks `child`, which stays owned by the document; returns it.
    TDomNode* RemoveChild(TDomNode* child);
    // CloneTo in the node's own document. Not for a document (see TDomDocument::CloneNode).
    TDomNode* CloneNode(bool deep) const;

    bool HasChildNodes() const noexcept;
    TDomNode* AppendChild(TDomNode* newChild) { return InsertBefore(newChild, nullptr); }
    // Appends this node and then its descendants, in document order, that are elements named
    // `name` ("*": every element).
    void GetElementsByTagName(std::u16string_view name, TDomNodeList& list);
    void FreeChildren();
    bool HasAttributes() const noexcept;
    // Destroys the node now: detached from its parent (an attribute from its element), freed with
    // its children and attributes, and taken out of the document's AllNodes. Not for a document.
    void Free();

protected:
    explicit TDomNode(uint8_t type) noexcept : m_Type(type) {}
    ~TDomNode() = default;

    // The node's own child list; nullptr where there is none. An attribute makes its children first.
    TDomNodeList* ChildList() const;

private:
    friend class TDomDocument;
    friend class TDomElement;
    friend class TDomAttr;
    friend class TDomCharacterData;
    friend class dom::Store;

    void CheckNewChild(const TDomNode& newChild) const;
    TDomNode* CloneSelf(TDomDocument& document) const;
    void Detach();
    bool IsAncestorOrSelfOf(const TDomNode* node) const;

    // The slot's first word is the free-list link once a node is freed; its kind then reads 0.
    TDomNode* m_ParentNode = nullptr;
    uint32_t m_Serial = 0;  // order of creation, for AllNodes
    uint8_t m_Type;

public:
    // Nothing in the system sets it; while set, changes raise code 7.
    bool ReadOnly = false;

protected:
    uint16_t m_Flags = 0;  // per kind: where a string lives, an attribute's state
};

class TDomDocument final : public TDomNode {
public:
    // `source`: the text the parser reads (code page 932), shared for the document's life; the
    // nodes made from views into it keep their places there instead of copies.
    explicit TDomDocument(std::shared_ptr<const std::string> source = nullptr);
    ~TDomDocument();

    DOMString Version = u"1.0";
    uint8_t Encoding = 0;  // index into kEncodingNames

    TDomElement* CreateElement(const DOMString& tagName);
    TDomText* CreateTextNode(const DOMString& data);
    TDomComment* CreateComment(const DOMString& data);
    TDomCDATASection* CreateCDATASection(const DOMString& data);
    TDomAttr* CreateAttribute(const DOMString& name);
    TDomEntityReference* CreateEntityReference(const DOMString& name);
    TDomElement* GetDocumentElement() const;

    // The parser's forms of the Create operations: the same nodes as CreateX(SjisToWide(text)),
    // with the text given in code page 932. Text that lies in the shared source is not copied.
    TDomElement* CreateElementSjis(std::string_view tagName);
    TDomText* CreateTextNodeSjis(std::string_view data);
    TDomComment* CreateCommentSjis(std::string_view data);
    TDomCDATASection* CreateCDATASectionSjis(std::string_view data);
    TDomEntityReference* CreateEntityReferenceSjis(std::string_view name);
    // Gives back the spare room of a child list that is complete (the parser, at each end tag).
    void FitChildList(TDomNode& parent);

    // Every node created with this document and not yet freed, in order of creation.
    std::vector<TDomNode*> AllNodes() const;
    size_t AllNodesCount() const noexcept;

    // A new document; `deep` copies the children. Version and Encoding are not copied.
    std::unique_ptr<TDomDocument> CloneNode(bool deep) const;

private:
    friend class TDomNode;
    friend class TDomElement;
    friend class TDomAttr;
    friend class TDomCharacterData;
    friend class dom::Store;

    dom::Store& Memory() const noexcept { return *m_Store; }

    TDomNodeList m_Children{TDomNodeList::InNode{}, this};
    std::unique_ptr<dom::Store> m_Store;
};

class TDomElement final : public TDomNode {
public:
    TDomElement(Key, uint32_t name) noexcept : TDomNode(ELEMENT_NODE), m_Name(name) {}

    void SetAttribute(const DOMString& name, const DOMString& value);
    // As SetAttribute(SjisToWide(name), SjisToWide(value)); for the parser.
    void SetAttributeSjis(std::string_view name, std::string_view value);
    // An attribute of the same name is replaced (the old one freed), else it is appended.
    void SetAttributeNode(TDomAttr* attr);
    // Detaches and returns this element's attribute of the same name as `attr`.
    TDomAttr* RemoveAttributeNode(TDomAttr* attr);

    const TDomNamedNodeMap* GetAttributes() const noexcept { return &m_Attributes; }

private:
    friend class TDomNode;
    friend class TDomDocument;
    friend class dom::Store;

    TDomAttr* FindAttribute(uint32_t name) const;
    void PlaceAttribute(TDomAttr* attr);

    uint32_t m_Name;
    TDomNodeList m_Children{TDomNodeList::InNode{}, this};
    TDomNamedNodeMap m_Attributes{this};
};

// An attribute's value is held as children: text runs and one reference node per "&name;".
class TDomAttr final : public TDomNode {
public:
    TDomAttr(Key, uint32_t name) noexcept;

    bool Specified = false;  // set once a value is assigned

    // Raises code 5 for a value that cannot be split into text and valid references (see .cpp).
    void SetNodeValue(const DOMString& value);
    DOMString GetNodeValue() const;

private:
    friend class TDomNode;
    friend class TDomDocument;
    friend class TDomElement;
    friend class dom::Store;

    uint32_t Name() const noexcept { return m_Name[0] | m_Name[1] << 8 | static_cast<uint32_t>(m_Name[2]) << 16; }
    template <typename Char>
    void AssignValue(std::basic_string_view<Char> value);
    // Makes the children from the value, into `reuse` (the attribute's emptied list) or a new list.
    void Materialize(TDomNodeList* reuse = nullptr) const;
    void DropValue();

    uint8_t m_Name[3];          // interned name, three bytes so that the node stays four words
    uint32_t m_ValueSerial = 0;  // the order of creation of the children not made yet
    union {
        dom::TextRef m_Value;    // while the children are not made
        TDomNodeList* m_List;    // once they are; kept until the attribute goes
    };
};

class TDomEntityReference final : public TDomNode {
public:
    TDomEntityReference(Key, uint32_t name) noexcept : TDomNode(ENTITY_REFERENCE_NODE), m_Name(name) {}

private:
    friend class TDomNode;
    uint32_t m_Name;
};

class TDomCharacterData : public TDomNode {
public:
    // Raises code 5 when CheckData refuses the value.
    void SetNodeValue(const DOMString& value);
    DOMString GetNodeValue() const { return Data(); }
    DOMString Data() const;
    // 0 when acceptable, else the 1-based position of the fault.
    int CheckData(std::u16string_view data) const noexcept;

protected:
    explicit TDomCharacterData(uint8_t type) noexcept : TDomNode(type) { m_Data.block = nullptr; }

private:
    friend class TDomNode;
    friend class TDomDocument;
    friend class TDomAttr;
    friend class dom::Store;

    void SetStoredText(dom::TextRef text, uint16_t flags) noexcept;

    dom::TextRef m_Data;
};

class TDomText : public TDomCharacterData {
public:
    explicit TDomText(Key) noexcept : TDomCharacterData(TEXT_NODE) {}

protected:
    explicit TDomText(uint8_t type) noexcept : TDomCharacterData(type) {}
};

class TDomCDATASection final : public TDomText {
public:
    explicit TDomCDATASection(Key) noexcept : TDomText(CDATA_SECTION_NODE) {}
};

class TDomComment final : public TDomCharacterData {
public:
    explicit TDomComment(Key) noexcept : TDomCharacterData(COMMENT_NODE) {}
};

} // namespace orrelin
