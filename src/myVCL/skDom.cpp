#include "myVCL/skDom.h"

#include "myVCL/XMLChar.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORRELIN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORRELIN_ASAN 1
#endif
#ifdef ORRELIN_ASAN
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace orrelin {

namespace {

std::string DomMessage(int code)
{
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

constexpr int kHierarchyRequestErr = 3;
constexpr int kWrongDocumentErr = 4;
constexpr int kInvalidCharacterErr = 5;
constexpr int kNoModificationAllowedErr = 7;
constexpr int kNotFoundErr = 8;
constexpr int kInuseAttributeErr = 10;

[[noreturn]] void Raise(int code) { throw EDomException(code); }

int Position(size_t index) { return static_cast<int>(index + 1); }

} // namespace

EDomException::EDomException(int code) : vcl::Exception(DomMessage(code)), m_Code(code) {}

TDomNode* TDomNodeList::Item(int index) const noexcept
{
    if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
        return nullptr;
    return m_Items[static_cast<size_t>(index)];
}

TDomAttr* TDomNamedNodeMap::Item(int index) const noexcept
{
    if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
        return nullptr;
    return m_Items[static_cast<size_t>(index)];
}

namespace {
constexpr size_t kIndexThreshold = 8;
}

TDomAttr* TDomNamedNodeMap::Find(std::u16string_view name) const
{
    if (m_Index) {
        const auto it = m_Index->find(name);
        return it == m_Index->end() ? nullptr : it->second;
    }
    for (TDomAttr* attr : m_Items)
        if (attr->NodeName() == name)
            return attr;
    return nullptr;
}

size_t TDomNamedNodeMap::IndexOf(const TDomAttr* attr) const
{
    return static_cast<size_t>(std::find(m_Items.begin(), m_Items.end(), attr) - m_Items.begin());
}

void TDomNamedNodeMap::Append(TDomAttr* attr)
{
    m_Items.push_back(attr);
    if (m_Index) {
        m_Index->emplace(attr->NodeName(), attr);
    } else if (m_Items.size() >= kIndexThreshold) {
        m_Index = std::make_unique<std::unordered_map<std::u16string_view, TDomAttr*>>();
        for (TDomAttr* a : m_Items)
            m_Index->emplace(a->NodeName(), a);
    }
}

void TDomNamedNodeMap::Replace(size_t index, TDomAttr* attr)
{
    // The key views the old attribute's name, which is about to go away.
    if (m_Index) {
        m_Index->erase(m_Items[index]->NodeName());
        m_Index->emplace(attr->NodeName(), attr);
    }
    m_Items[index] = attr;
}

void TDomNamedNodeMap::Remove(TDomAttr* attr)
{
    const size_t index = IndexOf(attr);
    if (index == m_Items.size())
        return;
    if (m_Index)
        m_Index->erase(attr->NodeName());
    m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(index));
}

void TDomNode::CheckNewChild(const TDomNode&) const { Raise(kHierarchyRequestErr); }

bool TDomNode::IsAncestorOrSelfOf(const TDomNode* node) const
{
    for (const TDomNode* p = node; p; p = p->m_ParentNode)
        if (p == this)
            return true;
    return false;
}

TDomNode* TDomNode::InsertBefore(TDomNode* newChild, TDomNode* refChild)
{
    if (!newChild)
        throw std::invalid_argument("InsertBefore: no node");
    CheckNewChild(*newChild);
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    const bool isDocument = GetNodeType() == DOCUMENT_NODE;
    if (newChild->m_OwnerDocument != m_OwnerDocument && !(isDocument && newChild->m_OwnerDocument == this))
        Raise(kWrongDocumentErr);
    // Only a node with children can be an ancestor; this keeps building a deep tree linear.
    if (newChild == this || (newChild->HasChildNodes() && newChild->IsAncestorOrSelfOf(this)))
        Raise(kHierarchyRequestErr);
    if (!m_ChildNodes)
        Raise(kNotFoundErr);
    auto& items = Children();
    if (refChild && (refChild->m_ParentNode != this || std::find(items.begin(), items.end(), refChild) == items.end()))
        Raise(kNotFoundErr);
    if (refChild == newChild)
        return newChild;
    if (newChild->m_ParentNode)
        newChild->m_ParentNode->RemoveChild(newChild);
    if (refChild)
        items.insert(std::find(items.begin(), items.end(), refChild), newChild);
    else
        items.push_back(newChild);
    newChild->m_ParentNode = this;
    return newChild;
}

TDomNode* TDomNode::RemoveChild(TDomNode* child)
{
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    if (!child || !m_ChildNodes || child->m_ParentNode != this)
        Raise(kNotFoundErr);
    auto& items = Children();
    const auto it = std::find(items.begin(), items.end(), child);
    if (it == items.end())
        Raise(kNotFoundErr);
    items.erase(it);
    child->m_ParentNode = nullptr;
    return child;
}

TDomNode* TDomNode::CloneTo(bool deep, TDomDocument& document) const
{
    if (this == &document)
        throw std::invalid_argument("CloneTo: a document cannot be cloned into itself");
    TDomNode* root = CloneSelf(document);
    // An attribute's children are rebuilt from its value by CloneSelf.
    if (!deep || GetNodeType() == ATTRIBUTE_NODE || !HasChildNodes())
        return root;
    struct Frame {
        const TDomNode* source;
        TDomNode* copy;
        size_t next;
    };
    std::vector<Frame> stack{{this, root, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const auto& kids = top.source->Children();
        if (top.next == kids.size()) {
            stack.pop_back();
            continue;
        }
        const TDomNode* child = kids[top.next++];
        TDomNode* copy = child->CloneSelf(document);
        top.copy->AppendChild(copy);
        if (child->HasChildNodes())
            stack.push_back({child, copy, 0});
    }
    return root;
}

TDomNode* TDomNode::CloneNode(bool deep) const
{
    if (!m_OwnerDocument)
        throw std::logic_error("CloneNode: a document is cloned by TDomDocument::CloneNode");
    return CloneTo(deep, *m_OwnerDocument);
}

void TDomNode::GetElementsByTagName(std::u16string_view name, TDomNodeList& list)
{
    const bool any = name == u"*";
    std::vector<TDomNode*> stack{this};
    while (!stack.empty()) {
        TDomNode* node = stack.back();
        stack.pop_back();
        if (node->GetNodeType() == ELEMENT_NODE && (any || node->NodeName() == name))
            list.Add(node);
        if (node->m_ChildNodes) {
            const auto& kids = node->Children();
            stack.insert(stack.end(), kids.rbegin(), kids.rend());
        }
    }
}

bool TDomNode::HasAttributes() const
{
    const TDomNamedNodeMap* map = GetAttributes();
    return map && map->GetLength() > 0;
}

void TDomNode::Detach()
{
    TDomNode* parent = m_ParentNode;
    if (!parent)
        return;
    if (GetNodeType() == ATTRIBUTE_NODE) {
        static_cast<TDomElement*>(parent)->m_Attributes.Remove(static_cast<TDomAttr*>(this));
    } else if (parent->m_ChildNodes) {
        auto& items = parent->Children();
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    }
    m_ParentNode = nullptr;
}

void TDomNode::CollectDescendants(std::vector<TDomNode*>& out) const
{
    const size_t first = out.size();
    auto addBelow = [&out](const TDomNode* node) {
        if (node->GetNodeType() == ELEMENT_NODE) {
            const auto& attrs = static_cast<const TDomElement*>(node)->m_Attributes.m_Items;
            out.insert(out.end(), attrs.begin(), attrs.end());
        }
        if (node->m_ChildNodes)
            out.insert(out.end(), node->Children().begin(), node->Children().end());
    };
    addBelow(this);
    for (size_t i = first; i < out.size(); ++i)
        addBelow(out[i]);
}

void TDomNode::FreeChildren()
{
    if (!HasChildNodes())
        return;
    std::vector<TDomNode*> doomed;
    doomed.swap(Children());
    const size_t direct = doomed.size();
    for (size_t i = 0; i < direct; ++i)
        doomed[i]->CollectDescendants(doomed);
    // Children before their parents, as each node frees its own children first.
    TDomDocument& pool = m_OwnerDocument ? *m_OwnerDocument : static_cast<TDomDocument&>(*this);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        pool.Destroy(*it);
}

void TDomNode::Free()
{
    if (!m_OwnerDocument)
        throw std::logic_error("Free: a document is freed by its owner");
    Detach();
    std::vector<TDomNode*> doomed;
    CollectDescendants(doomed);
    TDomDocument* document = m_OwnerDocument;
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        document->Destroy(*it);
    document->Destroy(this);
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

    void Open(const TDomNode& node, int indent, int step)
    {
        switch (node.GetNodeType()) {
        case DOCUMENT_NODE: {
            const auto& document = static_cast<const TDomDocument&>(node);
            AppendAscii(m_Out, "<?xml version=\"");
            m_Out += document.Version;
            AppendAscii(m_Out, "\" encoding=\"");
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
            m_Out += static_cast<const TDomCharacterData&>(node).Data();
            break;
        case CDATA_SECTION_NODE:
            AppendAscii(m_Out, "<![CDATA[");
            m_Out += static_cast<const TDomCharacterData&>(node).Data();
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
            m_Out += static_cast<const TDomCharacterData&>(node).Data();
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
        bool allElements = true;
        for (int i = 0; i < kids->GetLength() && allElements; ++i)
            allElements = kids->Item(i)->GetNodeType() == ELEMENT_NODE;
        Frame frame{&node, 0, allElements && step != 0, 0, 0, {}};
        if (frame.linePerChild) {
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

class TDomDocument::NodeArena {
public:
    static constexpr size_t kAlign = 16;
    static constexpr size_t kLargest = 512;

    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    void* Allocate(size_t size)
    {
        size = Round(size);
        void*& free = m_Free[size / kAlign];
        if (free) {
            void* memory = free;
            ASAN_UNPOISON_MEMORY_REGION(memory, size);
            free = *static_cast<void**>(memory);
            return memory;
        }
        if (m_Blocks.empty() || m_Used + size > kBlockSize) {
            m_Blocks.emplace_back(new std::byte[kBlockSize]);
            m_Used = 0;
        }
        void* memory = m_Blocks.back().get() + m_Used;
        m_Used += size;
        return memory;
    }

    void Release(void* memory, size_t size) noexcept
    {
        size = Round(size);
        void*& free = m_Free[size / kAlign];
        *static_cast<void**>(memory) = free;
        free = memory;
        ASAN_POISON_MEMORY_REGION(memory, size);
    }

private:
    static constexpr size_t kBlockSize = 64 * 1024;
    static constexpr size_t Round(size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }

    std::vector<std::unique_ptr<std::byte[]>> m_Blocks;
    size_t m_Used = 0;
    void* m_Free[kLargest / kAlign + 1] = {};
};

TDomDocument::TDomDocument() : TDomNode(nullptr, &m_Children), m_Arena(std::make_unique<NodeArena>()) {}

const DOMString& TDomDocument::NodeName() const noexcept
{
    static const DOMString name = u"#document";
    return name;
}

TDomDocument::~TDomDocument()
{
    // Every node is in the pool, so no tree walk (and no recursion) is needed.
    for (auto it = m_AllNodes.rbegin(); it != m_AllNodes.rend(); ++it)
        if (*it)
            (*it)->~TDomNode();
}

template <typename T, typename... Args>
T* TDomDocument::Construct(Args&&... args)
{
    static_assert(sizeof(T) <= NodeArena::kLargest && alignof(T) <= NodeArena::kAlign);
    void* memory = m_Arena->Allocate(sizeof(T));
    T* node;
    try {
        node = new (memory) T(Key{}, *this, std::forward<Args>(args)...);
    } catch (...) {
        m_Arena->Release(memory, sizeof(T));
        throw;
    }
    node->m_ArenaSize = sizeof(T);
    return node;
}

template <typename T, typename... Args>
T* TDomDocument::Make(Args&&... args)
{
    T* node = Construct<T>(std::forward<Args>(args)...);
    Register(node);
    return node;
}

void TDomDocument::Discard(TDomNode* node) noexcept
{
    const size_t size = node->m_ArenaSize;
    node->~TDomNode();
    m_Arena->Release(node, size);
}

void TDomDocument::Register(TDomNode* node)
{
    try {
        if (m_AllNodes.size() >= UINT32_MAX)
            throw std::length_error("TDomDocument: too many nodes");
        node->m_PoolIndex = static_cast<uint32_t>(m_AllNodes.size());
        m_AllNodes.push_back(node);
    } catch (...) {
        Discard(node);
        throw;
    }
}

void TDomDocument::Destroy(TDomNode* node) noexcept
{
    m_AllNodes[node->m_PoolIndex] = nullptr;
    Discard(node);
    ++m_Holes;
    if (m_Holes > 64 && m_Holes * 2 > m_AllNodes.size())
        Compact();
}

void TDomDocument::Compact() noexcept
{
    m_AllNodes.erase(std::remove(m_AllNodes.begin(), m_AllNodes.end(), nullptr), m_AllNodes.end());
    for (size_t i = 0; i < m_AllNodes.size(); ++i)
        m_AllNodes[i]->m_PoolIndex = static_cast<uint32_t>(i);
    m_Holes = 0;
}

void TDomDocument::ReserveNodes(size_t count) { m_AllNodes.reserve(m_AllNodes.size() + count); }

std::vector<TDomNode*> TDomDocument::AllNodes() const
{
    std::vector<TDomNode*> nodes;
    nodes.reserve(AllNodesCount());
    for (TDomNode* node : m_AllNodes)
        if (node)
            nodes.push_back(node);
    return nodes;
}

TDomElement* TDomDocument::CreateElement(const DOMString& tagName)
{
    if (CheckName(tagName) != 0)
        Raise(kInvalidCharacterErr);
    return Make<TDomElement>(tagName);
}

TDomAttr* TDomDocument::CreateAttribute(const DOMString& name)
{
    if (CheckName(name) != 0)
        Raise(kInvalidCharacterErr);
    return Make<TDomAttr>(name);
}

TDomEntityReference* TDomDocument::CreateEntityReference(const DOMString& name)
{
    if (CheckReference(name) != 0)
        Raise(kInvalidCharacterErr);
    return Make<TDomEntityReference>(name);
}

// Character data is checked before the node joins the pool, so a refused one leaves no trace.
template <typename T>
T* TDomDocument::MakeData(DOMString data)
{
    T* node = Construct<T>();
    try {
        node->Assign(std::move(data));
    } catch (...) {
        Discard(node);
        throw;
    }
    Register(node);
    return node;
}

TDomText* TDomDocument::CreateTextNode(DOMString data) { return MakeData<TDomText>(std::move(data)); }
TDomComment* TDomDocument::CreateComment(DOMString data) { return MakeData<TDomComment>(std::move(data)); }
TDomCDATASection* TDomDocument::CreateCDATASection(DOMString data)
{
    return MakeData<TDomCDATASection>(std::move(data));
}

TDomElement* TDomDocument::GetDocumentElement() const
{
    for (TDomNode* child : Children())
        if (child->GetNodeType() == ELEMENT_NODE)
            return static_cast<TDomElement*>(child);
    return nullptr;
}

std::unique_ptr<TDomDocument> TDomDocument::CloneNode(bool deep) const
{
    auto copy = std::make_unique<TDomDocument>();
    CloneTo(deep, *copy);
    return copy;
}

void TDomDocument::SetNodeValue(const DOMString&) { Raise(kNoModificationAllowedErr); }

TDomNode* TDomDocument::CloneSelf(TDomDocument& document) const { return &document; }

void TDomDocument::CheckNewChild(const TDomNode& newChild) const
{
    switch (newChild.GetNodeType()) {
    case ELEMENT_NODE:
        if (GetDocumentElement())
            Raise(kHierarchyRequestErr);
        return;
    case PROCESSING_INSTRUCTION_NODE:
    case COMMENT_NODE:
    case DOCUMENT_TYPE_NODE:
        return;
    default:
        Raise(kHierarchyRequestErr);
    }
}

TDomElement::TDomElement(Key, TDomDocument& document, DOMString tagName)
    : TDomNode(&document, &m_Children), m_Name(std::move(tagName)), m_Attributes(&document, this)
{
}

void TDomElement::SetNodeValue(const DOMString&) { Raise(kNoModificationAllowedErr); }

void TDomElement::CheckNewChild(const TDomNode& newChild) const
{
    switch (newChild.GetNodeType()) {
    case ELEMENT_NODE:
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case ENTITY_REFERENCE_NODE:
    case PROCESSING_INSTRUCTION_NODE:
    case COMMENT_NODE:
        return;
    default:
        Raise(kHierarchyRequestErr);
    }
}

void TDomElement::SetAttribute(const DOMString& name, const DOMString& value)
{
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    if (TDomAttr* existing = m_Attributes.Find(name)) {
        existing->SetNodeValue(value);
        return;
    }
    TDomAttr* attr = OwnerDocument()->CreateAttribute(name);
    try {
        attr->SetNodeValue(value);
    } catch (...) {
        attr->Free();
        throw;
    }
    SetAttributeNode(attr);
}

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
    if (TDomAttr* old = m_Attributes.Find(attr->NodeName())) {
        m_Attributes.Replace(m_Attributes.IndexOf(old), attr);
        old->m_ParentNode = nullptr;
        old->Free();
    } else {
        m_Attributes.Append(attr);
    }
    attr->m_ParentNode = this;
}

TDomAttr* TDomElement::RemoveAttributeNode(TDomAttr* attr)
{
    if (!attr)
        throw std::invalid_argument("RemoveAttributeNode: no attribute");
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    TDomAttr* found = m_Attributes.Find(attr->NodeName());
    if (!found)
        Raise(kNotFoundErr);
    m_Attributes.Remove(found);
    found->m_ParentNode = nullptr;
    return found;
}

TDomNode* TDomElement::CloneSelf(TDomDocument& document) const
{
    TDomElement* copy = document.CreateElement(NodeName());
    for (TDomAttr* attr : m_Attributes.m_Items)
        copy->SetAttributeNode(static_cast<TDomAttr*>(attr->CloneTo(false, document)));
    return copy;
}

TDomAttr::TDomAttr(Key, TDomDocument& document, DOMString name)
    : TDomNode(&document, &m_Children), m_Name(std::move(name))
{
}

DOMString TDomAttr::GetNodeValue() const
{
    DOMString value;
    for (const TDomNode* child : Children()) {
        if (child->GetNodeType() == ENTITY_REFERENCE_NODE) {
            value += u'&';
            value += child->NodeName();
            value += u';';
        } else {
            value += static_cast<const TDomCharacterData*>(child)->Data();
        }
    }
    return value;
}

namespace {

// Calls `onPiece(isReference, text)` for each piece of an attribute value: text runs and the
// names of "&name;" references. False when the value cannot be held: empty, "<" or a nested "&",
// both kinds of quotation mark, an unterminated reference or a reference name that is neither a
// name nor a character reference. The first character of each piece is not examined (a text
// run's own check catches a leading "<").
template <typename OnPiece>
bool SplitAttValue(std::u16string_view value, OnPiece&& onPiece)
{
    if (value.empty())
        return false;
    char16_t quote = 0;
    auto examine = [&quote](char16_t c, bool inReference) {
        if (c == u'<' || (inReference && c == u'&'))
            return false;
        if (c == u'"' || c == u'\'') {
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
        if (value[i] == u'&') {
            while (k < value.size() && value[k] != u';') {
                if (!examine(value[k], true))
                    return false;
                ++k;
            }
            if (k == value.size())
                return false;
            const std::u16string_view name = value.substr(i + 1, k - i - 1);
            if (CheckReference(name) != 0)
                return false;
            onPiece(true, name);
            i = k + 1;
        } else {
            while (k < value.size() && value[k] != u'&') {
                if (!examine(value[k], false))
                    return false;
                ++k;
            }
            onPiece(false, value.substr(i, k - i));
            i = k;
        }
    }
    return true;
}

} // namespace

void TDomAttr::SetNodeValue(const DOMString& value)
{
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    if (HasChildNodes() ? value == GetNodeValue() : value.empty())
        return;
    // Checked whole before anything changes; built in a second pass.
    size_t count = 0;
    if (!SplitAttValue(value, [&count](bool, std::u16string_view) { ++count; }))
        Raise(kInvalidCharacterErr);
    FreeChildren();
    Children().reserve(count);
    TDomDocument& document = *OwnerDocument();
    SplitAttValue(value, [&](bool reference, std::u16string_view text) {
        if (reference)
            AppendChild(document.CreateEntityReference(DOMString(text)));
        else
            AppendChild(document.CreateTextNode(DOMString(text)));
    });
    Specified = true;
}

void TDomAttr::CheckNewChild(const TDomNode& newChild) const
{
    const int type = newChild.GetNodeType();
    if (type != TEXT_NODE && type != ENTITY_REFERENCE_NODE)
        Raise(kHierarchyRequestErr);
}

TDomNode* TDomAttr::CloneSelf(TDomDocument& document) const
{
    TDomAttr* copy = document.CreateAttribute(NodeName());
    copy->SetNodeValue(GetNodeValue());
    return copy;
}

TDomEntityReference::TDomEntityReference(Key, TDomDocument& document, DOMString name)
    : TDomNode(&document, nullptr), m_Name(std::move(name))
{
}

void TDomEntityReference::SetNodeValue(const DOMString&) { Raise(kNoModificationAllowedErr); }
TDomNode* TDomEntityReference::InsertBefore(TDomNode*, TDomNode*) { Raise(kHierarchyRequestErr); }
TDomNode* TDomEntityReference::RemoveChild(TDomNode*) { Raise(kHierarchyRequestErr); }

TDomNode* TDomEntityReference::CloneSelf(TDomDocument& document) const
{
    return document.CreateEntityReference(NodeName());
}

void TDomCharacterData::SetNodeValue(const DOMString& value)
{
    if (CheckData(value) != 0)
        Raise(kInvalidCharacterErr);
    if (ReadOnly)
        Raise(kNoModificationAllowedErr);
    m_Data = value;
}

void TDomCharacterData::Assign(DOMString data)
{
    if (CheckData(data) != 0)
        Raise(kInvalidCharacterErr);
    m_Data = std::move(data);
}

TDomNode* TDomCharacterData::InsertBefore(TDomNode*, TDomNode*) { Raise(kHierarchyRequestErr); }

int TDomText::CheckData(std::u16string_view data) const
{
    const size_t markup = data.find_first_of(u"<&");
    const size_t cdataEnd = data.find(u"]]>");
    const size_t first = std::min(markup, cdataEnd);
    return first == std::u16string_view::npos ? 0 : Position(first);
}

const DOMString& TDomText::NodeName() const noexcept
{
    static const DOMString name = u"#text";
    return name;
}

TDomNode* TDomText::CloneSelf(TDomDocument& document) const { return document.CreateTextNode(Data()); }

int TDomCDATASection::CheckData(std::u16string_view data) const
{
    const size_t end = data.find(u"]]>");
    return end == std::u16string_view::npos ? 0 : Position(end);
}

TDomNode* TDomCDATASection::CloneSelf(TDomDocument& document) const
{
    return document.CreateCDATASection(Data());
}

const DOMString& TDomCDATASection::NodeName() const noexcept
{
    static const DOMString name = u"#cdata-section";
    return name;
}

int TDomComment::CheckData(std::u16string_view data) const
{
    const size_t dashes = data.find(u"--");
    return dashes == std::u16string_view::npos ? 0 : Position(dashes);
}

const DOMString& TDomComment::NodeName() const noexcept
{
    static const DOMString name = u"#comment";
    return name;
}

TDomNode* TDomComment::CloneSelf(TDomDocument& document) const { return document.CreateComment(Data()); }

} // namespace orrelin
