/*
 * Builds, searches, copies and stores a tree of favourites. Loading walks the elements below the
 * "Favo" root and adds folders and documents; saving walks the items and writes XML, and the same
 * tree can be poured into a tree view's nodes and read back from them. A folder owns its items
 * through unique pointers, so an item's address stays valid while the list around it grows, and
 * the walks rely on that. They keep explicit stacks; searching and writing also keep a position
 * per folder, to visit items in reading order.
 */
#include "myVCL/Favo.h"

#include "myVCL/XMLTools.h"
#include "myVCL/skParser.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StrUtils.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

bool SameNameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

// The attribute `name` of `element` as the file holds it, unescaped the favourites' way. The
// attributes are read as name=value lines, so a name matches ignoring ASCII case and the first
// one of a name wins.
std::string AttributeValue(const TDomNode& element, std::u16string_view name)
{
    // A node without attributes gives an empty string, as does a missing or empty attribute, so
    // LoadFolder treats the three alike.
    const TDomNamedNodeMap* attributes = element.GetAttributes();
    if (!attributes)
        return {};
    for (int i = 0; i < attributes->GetLength(); ++i) {
        const TDomAttr* attr = attributes->Item(i);
        if (SameNameIgnoringAsciiCase(attr->NodeName(), name))
            return FavoUnescape(win::WideToSjis(attr->GetNodeValue()));
    }
    return {};
}

// Fills `folder` from the "node" and "doc" children of `element`, and each folder made from its
// own element the same way. A child without a title is skipped with everything inside it. The
// folders still to fill wait on a stack of our own: a file may nest folders without limit.
void LoadFolder(T_FavoNode& folder, const TDomNode& element)
{
    std::vector<std::pair<T_FavoNode*, const TDomNode*>> pending{{&folder, &element}};
    while (!pending.empty()) {
        const auto [target, source] = pending.back();
        pending.pop_back();
        const TDomNodeList* children = source->GetChildNodes();
        if (!children)
            continue;
        for (int i = 0; i < children->GetLength(); ++i) {
            const TDomNode& child = *children->Item(i);
            const std::string title = AttributeValue(child, u"title");
            if (title.empty())
                continue;
            if (IsElementNamed(child, u"node")) {
                const int index = target->AddFolder(title);
                // The new folder is filled later, after its siblings are added. AddFolder has
                // already fixed its place among them, so the order in which the stack is emptied
                // doesn't affect the result.
                pending.emplace_back(static_cast<T_FavoNode*>(target->GetItem(index)), &child);
            } else if (IsElementNamed(child, u"doc")) {
                target->AddDoc(title, AttributeValue(child, u"file"));
            }
        }
    }
}

std::string FolderStartXml(const std::string& title)
{
    return vcl::Format("<node title=\"%s\">\r\n", {XmlEscape(title)});
}

constexpr std::string_view kFolderEndXml = "</node>\r\n\r\n";

} // namespace

std::string FavoUnescape(std::string_view text)
{
    // "&amp;" goes last so that text is unescaped only once. "&amp;lt;" is touched by none of the
    // first three steps and ends as "&lt;"; with "&amp;" first it would go on to become "<".
    std::string out = vcl::StringReplace(text, "&quot;", "\"");
    out = vcl::StringReplace(out, "&lt;", "<");
    out = vcl::StringReplace(out, "&gt;", ">");
    return vcl::StringReplace(out, "&amp;", "&");
}

std::string T_FavoDoc::GetXml() const
{
    return vcl::Format("<doc title=\"%s\" file=\"%s\" />\r\n", {XmlEscape(Title), XmlEscape(FileName)});
}

void T_FavoDoc::Assign(const T_FavoItem& source)
{
    T_FavoItem::Assign(source);
    if (const auto* doc = dynamic_cast<const T_FavoDoc*>(&source))
        FileName = doc->FileName;
}

std::unique_ptr<T_FavoItem> T_FavoDoc::Clone() const
{
    auto copy = std::make_unique<T_FavoDoc>();
    copy->Assign(*this);
    return copy;
}

int T_FavoNode::AddDoc(const std::string& title, const std::string& fileName)
{
    auto doc = std::make_unique<T_FavoDoc>();
    doc->Title = title;
    doc->FileName = fileName;
    items_.push_back(std::move(doc));
    return GetCount() - 1;
}

int T_FavoNode::AddFolder(const std::string& title)
{
    auto folder = std::make_unique<T_FavoNode>();
    folder->Title = title;
    items_.push_back(std::move(folder));
    return GetCount() - 1;
}

// newIndex is the position the item has afterwards, counted with the item already taken out. With
// A, B, C, D, Move(0, 2) leaves B, C, D and then inserts A at 2, giving B, C, A, D. It must lie
// between 0 and the count less one.
void T_FavoNode::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    auto item = std::move(items_.at(static_cast<size_t>(curIndex)));
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
}

// The index must name an existing item. The item is freed with everything inside it, so folder
// pointers that FillTreeNode stored in tree nodes must not be used for it afterwards.
void T_FavoNode::Delete(int index) { items_.erase(items_.begin() + index); }

T_FavoNode::T_FavoNode(T_FavoNode&&) noexcept = default;

T_FavoNode& T_FavoNode::operator=(T_FavoNode&& other) noexcept
{
    if (&other != this) {
        // `other` must not be a folder inside this one, because Clear frees it before its title
        // and items are read. Self-assignment is skipped since Clear would empty the source.
        Clear();
        T_FavoItem::operator=(std::move(other));
        items_ = std::move(other.items_);
    }
    return *this;
}

T_FavoNode::~T_FavoNode() { Clear(); }

void T_FavoNode::Clear()
{
    // Each folder hands its items to the list before it goes, so that no destructor reaches
    // further down: a chain of nested folders is freed without recursion.
    std::vector<std::unique_ptr<T_FavoItem>> doomed = std::move(items_);
    items_.clear();
    while (!doomed.empty()) {
        std::unique_ptr<T_FavoItem> item = std::move(doomed.back());
        doomed.pop_back();
        if (auto* folder = dynamic_cast<T_FavoNode*>(item.get())) {
            for (auto& inner : folder->items_)
                doomed.push_back(std::move(inner));
            folder->items_.clear();
        }
    }
}

T_FavoItem* T_FavoNode::Find(std::string_view title, int kinds, bool recursive) const
{
    // (folder, next index): a folder's items are searched before the items after it.
    std::vector<std::pair<const T_FavoNode*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        const T_FavoNode* folder = stack.back().first;
        // Advanced before anything is pushed, so that the walk resumes after this item once a
        // subfolder is finished. Pushing may move the entries, so no reference to them is kept.
        const size_t index = stack.back().second++;
        if (index == folder->items_.size()) {
            stack.pop_back();
            continue;
        }
        T_FavoItem* item = folder->items_[index].get();
        if (const auto* sub = dynamic_cast<const T_FavoNode*>(item)) {
            // When only documents are sought, folders are neither compared nor entered, even with
            // `recursive` set.
            if (!(kinds & kFolders))
                continue;
            if (vcl::AnsiCompareText(sub->Title, title) == 0)
                return item;
            if (recursive)
                stack.emplace_back(sub, 0);
        } else if ((kinds & kDocuments) && vcl::AnsiCompareText(item->Title, title) == 0) {
            return item;
        }
    }
    return nullptr;
}

std::string T_FavoNode::ItemsXml() const
{
    std::string xml;
    std::vector<std::pair<const T_FavoNode*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        const T_FavoNode* folder = stack.back().first;
        const size_t index = stack.back().second++;
        if (index == folder->items_.size()) {
            stack.pop_back();
            // Each entry above the bottom one was pushed with a start tag and closes here. The
            // bottom entry is this folder, which gets no tags: folder A holding document d,
            // followed by document e, gives A's start tag, d, A's end tag, e.
            if (!stack.empty())
                xml += kFolderEndXml;
            continue;
        }
        const T_FavoItem* item = folder->items_[index].get();
        if (const auto* sub = dynamic_cast<const T_FavoNode*>(item)) {
            xml += FolderStartXml(sub->Title);
            stack.emplace_back(sub, 0);
        } else {
            xml += item->GetXml();
        }
    }
    return xml;
}

std::string T_FavoNode::GetXml() const
{
    return FolderStartXml(Title) + ItemsXml() + std::string(kFolderEndXml);
}

void T_FavoNode::Assign(const T_FavoItem& source)
{
    if (&source == this)
        return;
    // Copied in full before anything here changes, so that a folder may take the items of one
    // of its own folders.
    std::vector<std::unique_ptr<T_FavoItem>> copied;
    if (const auto* folder = dynamic_cast<const T_FavoNode*>(&source)) {
        std::vector<std::pair<const T_FavoNode*, T_FavoNode*>> pending;
        const auto copyItems = [&pending](const T_FavoNode& from, std::vector<std::unique_ptr<T_FavoItem>>& to) {
            for (const auto& item : from.items_) {
                if (const auto* sub = dynamic_cast<const T_FavoNode*>(item.get())) {
                    auto copy = std::make_unique<T_FavoNode>();
                    // The qualified call copies the title only. The virtual Assign would copy the
                    // contents as well and recurse once per level.
                    copy->T_FavoItem::Assign(*sub);
                    pending.emplace_back(sub, copy.get());
                    to.push_back(std::move(copy));
                } else {
                    to.push_back(item->Clone());
                }
            }
        };
        copyItems(*folder, copied);
        while (!pending.empty()) {
            const auto [from, to] = pending.back();
            pending.pop_back();
            copyItems(*from, to->items_);
        }
    }
    // The title is read before Clear, since `source` may be among the items Clear frees. A
    // document as the source leaves this folder with the document's title and no items.
    T_FavoItem::Assign(source);
    Clear();
    items_ = std::move(copied);
}

std::unique_ptr<T_FavoItem> T_FavoNode::Clone() const
{
    auto copy = std::make_unique<T_FavoNode>();
    copy->Assign(*this);
    return copy;
}

T_FavoTree::T_FavoTree(T_FavoTree&&) noexcept = default;
T_FavoTree& T_FavoTree::operator=(T_FavoTree&&) noexcept = default;
T_FavoTree::~T_FavoTree() = default;

void T_FavoTree::Assign(const T_FavoItem& source)
{
    // Asked first: a source that is one of this tree's own folders is gone after the copy.
    const auto* tree = dynamic_cast<const T_FavoTree*>(&source);
    T_FavoNode::Assign(source);
    // Both trees then point to the same image list, which neither owns. FileName, Modified and the
    // actions stay as they were.
    if (tree) {
        images_ = tree->images_;
        imageIndexes_ = tree->imageIndexes_;
    }
}

void T_FavoTree::LoadFromFile(const std::string& fileName)
{
    Clear();
    Modified = false;
    // Kept even when the file doesn't exist yet, so that a later Save writes to this name.
    FileName = fileName;
    if (!win::FileExists(fileName))
        return;
    TXMLParser parser;
    parser.LoadFromFile(fileName);
    const auto document = parser.CreateDocument();
    const TDomElement* root = document->GetDocumentElement();
    if (!root || root->NodeName() != u"Favo")
        throw vcl::Exception("ファイル内容が異常です。"_sj);
    try {
        LoadFolder(*this, *root);
    } catch (...) {
        // LoadFolder may have added some items by now; they are dropped so that the caller finds
        // an empty tree, not part of one.
        Clear();
        throw;
    }
}

void T_FavoTree::SaveToFile(const std::string& fileName)
{
    FileName = fileName;
    win::WriteFileAtomic(fileName, WithXmlHeader("<Favo>\r\n" + ItemsXml() + "</Favo>\r\n"));
}

void T_FavoTree::FillTreeNode(vcl::TTreeNode* node, bool foldersOnly)
{
    // (folder, tree node) pairs still to fill; a loop rather than recursion keeps deep trees off the stack.
    std::vector<std::pair<const T_FavoNode*, vcl::TTreeNode*>> pending{{this, node}};
    // The cast fixes the type stored in Data. Without it the value would be a T_FavoTree*, which
    // std::any_cast to T_FavoNode* doesn't match.
    if (foldersOnly)
        node->Data = static_cast<T_FavoNode*>(this);
    while (!pending.empty()) {
        const auto [folder, parent] = pending.back();
        pending.pop_back();
        for (int i = 0; i < folder->GetCount(); ++i) {
            T_FavoItem* item = folder->GetItem(i);
            if (auto* sub = dynamic_cast<T_FavoNode*>(item)) {
                vcl::TTreeNode* child = parent->Owner()->AddChild(parent, sub->Title);
                child->SetImageIndex(GetImageIndex(ikFolder));
                child->SetSelectedIndex(GetImageIndex(ikOpenFolder));
                if (foldersOnly)
                    child->Data = sub;
                pending.emplace_back(sub, child);
            } else if (!foldersOnly) {
                vcl::TTreeNode* child = parent->Owner()->AddChild(parent, item->Title);
                child->SetImageIndex(GetImageIndex(ikDocument));
                child->SetSelectedIndex(GetImageIndex(ikDocument));
                // The node gets its own copy of the file name. The string list is also what marks
                // the node as a document for LoadFromTreeNode.
                auto file = std::make_shared<vcl::TStringList>();
                file->Add(static_cast<T_FavoDoc*>(item)->FileName);
                child->Data = std::move(file);
            }
        }
    }
}

void T_FavoTree::LoadFromTreeNode(const vcl::TTreeNode* node)
{
    // After this, folder pointers that FillTreeNode stored in Data may point to freed folders; the
    // loop only tests Data for a string list and doesn't follow them.
    Clear();
    std::vector<std::pair<T_FavoNode*, const vcl::TTreeNode*>> pending{{this, node}};
    while (!pending.empty()) {
        const auto [folder, parent] = pending.back();
        pending.pop_back();
        for (int i = 0; i < parent->Count(); ++i) {
            const vcl::TTreeNode* child = parent->Item(i);
            // A node without a string list becomes a folder, even if it has no children. Trim
            // takes off the line break that Text puts after the file name.
            if (const auto* file = std::any_cast<std::shared_ptr<vcl::TStringList>>(&child->Data)) {
                folder->AddDoc(child->Text(), vcl::Trim((*file)->Text()));
            } else {
                const int index = folder->AddFolder(child->Text());
                pending.emplace_back(static_cast<T_FavoNode*>(folder->GetItem(index)), child);
            }
        }
    }
}

T_FavoNode* T_FavoTreeEx::GetTemplateFolder() const
{
    for (int i = 0; i < GetCount(); ++i) {
        // Unlike Find, this compares the title exactly, and the cast passes over a document of the
        // same title.
        auto* folder = dynamic_cast<T_FavoNode*>(GetItem(i));
        if (folder && folder->Title == "テンプレート"_sj)
            return folder;
    }
    return nullptr;
}

T_FavoNode* T_FavoTreeEx::GetInputSupportFolder() const
{
    // If several top-level folders carry the template title, only the first is searched.
    const T_FavoNode* templates = GetTemplateFolder();
    if (!templates)
        return nullptr;
    for (int i = 0; i < templates->GetCount(); ++i) {
        auto* folder = dynamic_cast<T_FavoNode*>(templates->GetItem(i));
        if (folder && folder->Title == "入力支援"_sj)
            return folder;
    }
    return nullptr;
}

} // namespace orrelin
