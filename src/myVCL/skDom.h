#pragma once
// The document object model every XML file of the system is read into: the node kinds,
// operations and error codes of W3C DOM Level 1 core, with names and character data checked as
// XML 1.0 wants. Names and values are UTF-16; callers convert with win::SjisToWide/WideToSjis.
//
// Ownership: a document owns every node it creates, attached or not, until the document is
// destroyed or the node is freed with Free(). Tree links (parent, children, attributes) are
// plain pointers into that pool. A character-data node never holds "<", "&" or "]]>" (a comment
// never "--"), and references are nodes of their own, so everything serialises without escaping.

#include "platform/vcl/SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

// An ordered list of nodes it does not own. A node's child list is read-only to callers; a list
// of their own (for GetElementsByTagName) they may fill.
class TDomNodeList {
public:
    explicit TDomNodeList(TDomNode* owner = nullptr) : m_Owner(owner) {}
    TDomNode* Owner() const noexcept { return m_Owner; }
    int GetLength() const noexcept { return static_cast<int>(m_Items.size()); }
    // nullptr when `index` is out of range.
    TDomNode* Item(int index) const noexcept;
    void Add(TDomNode* node) { m_Items.push_back(node); }

private:
    friend class TDomNode;
    TDomNode* m_Owner;
    std::vector<TDomNode*> m_Items;
};

// The attributes of one element, in the order in which they were first set.
class TDomNamedNodeMap {
public:
    TDomNamedNodeMap(TDomDocument* ownerDocument, TDomElement* element)
        : m_OwnerDocument(ownerDocument), m_Element(element) {}
    TDomDocument* OwnerDocument() const noexcept { return m_OwnerDocument; }
    TDomElement* Element() const noexcept { return m_Element; }
    int GetLength() const noexcept { return static_cast<int>(m_Items.size()); }
    TDomAttr* Item(int index) const noexcept;  // nullptr when out of range

private:
    friend class TDomElement;
    friend class TDomNode;
    TDomAttr* Find(std::u16string_view name) const;
    void Append(TDomAttr* attr);
    void Replace(size_t index, TDomAttr* attr);
    void Remove(TDomAttr* attr);
    size_t IndexOf(const TDomAttr* attr) const;

    TDomDocument* m_OwnerDocument;
    TDomElement* m_Element;
    std::vector<TDomAttr*> m_Items;
    // Built once an element has many attributes, so that a tag with thousands of them stays linear.
    std::unique_ptr<std::unordered_map<std::u16string_view, TDomAttr*>> m_Index;
};

class TDomNode {
public:
    // Nodes are made only by a document's Create operations.
    class Key {
        friend class TDomDocument;
        Key() = default;
    };

    virtual ~TDomNode() = default;
    TDomNode(const TDomNode&) = delete;
    TDomNode& operator=(const TDomNode&) = delete;

    TDomDocument* OwnerDocument() const noexcept { return m_OwnerDocument; }
    // The parent link itself: for an attribute, the element that holds it (GetParentNode gives nil).
    TDomNode* ParentNode() const noexcept { return m_ParentNode; }
    virtual const DOMString& NodeName() const noexcept = 0;

    virtual void SetNodeValue(const DOMString& value) = 0;
    // Empty, except for character data and attributes.
    virtual DOMString GetNodeValue() const { return {}; }
    virtual TDomNode* GetParentNode() const { return m_ParentNode; }
    virtual int GetNodeType() const = 0;
    // A copy made in `document` (owned by it); `deep` copies the children too. An element always
    // copies its attributes.
    TDomNode* CloneTo(bool deep, TDomDocument& document) const;
    // nullptr on nodes that hold no children (character data, references).
    const TDomNodeList* GetChildNodes() const noexcept { return m_ChildNodes; }
    virtual const TDomNamedNodeMap* GetAttributes() const { return nullptr; }
    // Serialised form; `indent` and `step` are counts of blanks (on a document `indent` is the step).
    DOMString GetXml(int indent = 0, int step = 0) const;
    // Returns `newChild`; `refChild` nullptr appends.
    virtual TDomNode* InsertBefore(TDomNode* newChild, TDomNode* refChild);
    // Unlinks `child`, which stays owned by the document; returns it.
    virtual TDomNode* RemoveChild(TDomNode* child);
    // CloneTo in the node's own document. Not for a document (see TDomDocument::CloneNode).
    TDomNode* CloneNode(bool deep) const;

    bool HasChildNodes() const noexcept { return m_ChildNodes && !m_ChildNodes->m_Items.empty(); }
    TDomNode* AppendChild(TDomNode* newChild) { return InsertBefore(newChild, nullptr); }
    // Appends this node and then its descendants, in document order, that are elements named
    // `name` ("*": every element).
    void GetElementsByTagName(std::u16string_view name, TDomNodeList& list);
    void FreeChildren();
    bool HasAttributes() const;
    // Destroys the node now: detached from its parent (an attribute from its element), freed with
    // its children and attributes, and taken out of the document's AllNodes. Not for a document.
    void Free();

    // Nothing in the system sets it; while set, changes raise code 7.
    bool ReadOnly = false;

protected:
    // `childList` is the derived class's own list (nullptr for nodes without children).
    TDomNode(TDomDocument* ownerDocument, TDomNodeList* childList)
        : m_OwnerDocument(ownerDocument), m_ChildNodes(childList) {}

    // The shallow copy that CloneTo builds on (an element with its attributes).
    virtual TDomNode* CloneSelf(TDomDocument& document) const = 0;
    // Kinds of child this node accepts; raises code 3 for any other.
    virtual void CheckNewChild(const TDomNode& newChild) const;
    std::vector<TDomNode*>& Children() { return m_ChildNodes->m_Items; }
    const std::vector<TDomNode*>& Children() const { return m_ChildNodes->m_Items; }

private:
    friend class TDomDocument;
    friend class TDomElement;

    void Detach();
    // Every node below this one (children, attributes and their children), without recursion.
    void CollectDescendants(std::vector<TDomNode*>& out) const;
    bool IsAncestorOrSelfOf(const TDomNode* node) const;

    TDomDocument* m_OwnerDocument;
    TDomNode* m_ParentNode = nullptr;
    TDomNodeList* m_ChildNodes;
    uint32_t m_PoolIndex = 0;  // slot in the document's AllNodes
    uint16_t m_ArenaSize = 0;  // bytes taken in the document's node memory
};

class TDomDocument final : public TDomNode {
public:
    TDomDocument();
    ~TDomDocument() override;

    DOMString Version = u"1.0";
    uint8_t Encoding = 0;  // index into kEncodingNames

    TDomElement* CreateElement(const DOMString& tagName);
    TDomText* CreateTextNode(DOMString data);
    TDomComment* CreateComment(DOMString data);
    TDomCDATASection* CreateCDATASection(DOMString data);
    TDomAttr* CreateAttribute(const DOMString& name);
    TDomEntityReference* CreateEntityReference(const DOMString& name);
    TDomElement* GetDocumentElement() const;

    // Every node created with this document and not yet freed, in order of creation.
    std::vector<TDomNode*> AllNodes() const;
    size_t AllNodesCount() const noexcept { return m_AllNodes.size() - m_Holes; }
    // Room for `count` more nodes, for a builder that knows roughly how many it will make.
    void ReserveNodes(size_t count);

    // A new document; `deep` copies the children. Version and Encoding are not copied.
    std::unique_ptr<TDomDocument> CloneNode(bool deep) const;

    const DOMString& NodeName() const noexcept override;
    void SetNodeValue(const DOMString& value) override;
    int GetNodeType() const override { return DOCUMENT_NODE; }

protected:
    TDomNode* CloneSelf(TDomDocument& document) const override;
    void CheckNewChild(const TDomNode& newChild) const override;

private:
    friend class TDomNode;
    class NodeArena;

    template <typename T, typename... Args>
    T* Construct(Args&&... args);
    template <typename T, typename... Args>
    T* Make(Args&&... args);
    template <typename T>
    T* MakeData(DOMString data);
    void Discard(TDomNode* node) noexcept;  // a node constructed but never registered
    void Register(TDomNode* node);
    void Destroy(TDomNode* node) noexcept;
    void Compact() noexcept;

    // Nodes live in memory of the document's own (freed ones are reused for nodes of that size),
    // which keeps parsing large files from being bound by the general allocator.
    std::unique_ptr<NodeArena> m_Arena;
    TDomNodeList m_Children{this};
    std::vector<TDomNode*> m_AllNodes;  // creation order; nullptr where a node was freed
    size_t m_Holes = 0;                 // freed slots not yet compacted away
};

class TDomElement final : public TDomNode {
public:
    TDomElement(Key, TDomDocument& document, DOMString tagName);

    void SetAttribute(const DOMString& name, const DOMString& value);
    // An attribute of the same name is replaced (the old one freed), else it is appended.
    void SetAttributeNode(TDomAttr* attr);
    // Detaches and returns this element's attribute of the same name as `attr`.
    TDomAttr* RemoveAttributeNode(TDomAttr* attr);

    const DOMString& NodeName() const noexcept override { return m_Name; }
    void SetNodeValue(const DOMString& value) override;
    int GetNodeType() const override { return ELEMENT_NODE; }
    const TDomNamedNodeMap* GetAttributes() const override { return &m_Attributes; }

protected:
    TDomNode* CloneSelf(TDomDocument& document) const override;
    void CheckNewChild(const TDomNode& newChild) const override;

private:
    friend class TDomNode;
    DOMString m_Name;
    TDomNodeList m_Children{this};
    TDomNamedNodeMap m_Attributes;
};

// An attribute's value is held as children: text runs and one reference node per "&name;".
class TDomAttr final : public TDomNode {
public:
    TDomAttr(Key, TDomDocument& document, DOMString name);

    bool Specified = false;  // set once a value is assigned

    const DOMString& NodeName() const noexcept override { return m_Name; }
    // Raises code 5 for a value that cannot be split into text and valid references (see .cpp).
    void SetNodeValue(const DOMString& value) override;
    DOMString GetNodeValue() const override;
    TDomNode* GetParentNode() const override { return nullptr; }
    int GetNodeType() const override { return ATTRIBUTE_NODE; }

protected:
    TDomNode* CloneSelf(TDomDocument& document) const override;
    void CheckNewChild(const TDomNode& newChild) const override;

private:
    DOMString m_Name;
    TDomNodeList m_Children{this};
};

class TDomEntityReference final : public TDomNode {
public:
    TDomEntityReference(Key, TDomDocument& document, DOMString name);

    const DOMString& NodeName() const noexcept override { return m_Name; }
    void SetNodeValue(const DOMString& value) override;
    int GetNodeType() const override { return ENTITY_REFERENCE_NODE; }
    TDomNode* InsertBefore(TDomNode* newChild, TDomNode* refChild) override;
    TDomNode* RemoveChild(TDomNode* child) override;

protected:
    TDomNode* CloneSelf(TDomDocument& document) const override;

private:
    DOMString m_Name;
};

class TDomCharacterData : public TDomNode {
public:
    // Raises code 5 when CheckData refuses the value.
    void SetNodeValue(const DOMString& value) override;
    DOMString GetNodeValue() const override { return m_Data; }
    const DOMString& Data() const noexcept { return m_Data; }
    TDomNode* InsertBefore(TDomNode* newChild, TDomNode* refChild) override;
    // 0 when acceptable, else the 1-based position of the fault.
    virtual int CheckData(std::u16string_view data) const = 0;

protected:
    explicit TDomCharacterData(TDomDocument& document) : TDomNode(&document, nullptr) {}
    friend class TDomDocument;
    void Assign(DOMString data);

private:
    DOMString m_Data;
};

class TDomText : public TDomCharacterData {
public:
    explicit TDomText(Key, TDomDocument& document) : TDomCharacterData(document) {}
    const DOMString& NodeName() const noexcept override;
    int GetNodeType() const override { return TEXT_NODE; }
    // The first "<" or "&", or the first "]" of the first "]]>".
    int CheckData(std::u16string_view data) const override;

protected:
    explicit TDomText(TDomDocument& document) : TDomCharacterData(document) {}
    TDomNode* CloneSelf(TDomDocument& document) const override;
};

class TDomCDATASection final : public TDomText {
public:
    explicit TDomCDATASection(Key, TDomDocument& document) : TDomText(document) {}
    const DOMString& NodeName() const noexcept override;
    int GetNodeType() const override { return CDATA_SECTION_NODE; }
    int CheckData(std::u16string_view data) const override;  // the first "]]>"

protected:
    TDomNode* CloneSelf(TDomDocument& document) const override;
};

class TDomComment final : public TDomCharacterData {
public:
    explicit TDomComment(Key, TDomDocument& document) : TDomCharacterData(document) {}
    const DOMString& NodeName() const noexcept override;
    int GetNodeType() const override { return COMMENT_NODE; }
    int CheckData(std::u16string_view data) const override;  // the first "--"

protected:
    TDomNode* CloneSelf(TDomDocument& document) const override;
};

} // namespace orrelin
