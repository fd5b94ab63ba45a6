#include "myVCL/Favo.h"

#include "myVCL/XMLTools.h"
#include "myVCL/skParser.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

namespace orrelin {

using namespace win::literals;

namespace {

bool IsElementNamed(const TDomNode& node, std::u16string_view name)
{
    return node.GetNodeType() == ELEMENT_NODE && node.NodeName() == name;
}

// The attribute `name` of `element` as the file holds it, unescaped the favourites' way.
std::string AttributeValue(const TDomNode& element, std::u16string_view name)
{
    const TDomNamedNodeMap* attributes = element.GetAttributes();
    if (!attributes)
        return {};
    for (int i = 0; i < attributes->GetLength(); ++i) {
        const TDomAttr* attr = attributes->Item(i);
        if (attr->NodeName() == name)
            return FavoUnescape(win::WideToSjis(attr->GetNodeValue()));
    }
    return {};
}

// Fills `folder` from the "node" and "doc" children of `element`. A child without a title is
// skipped with everything inside it.
void LoadFolder(T_FavoNode& folder, const TDomNode& element)
{
    const TDomNodeList* children = element.GetChildNodes();
    if (!children)
        return;
    for (int i = 0; i < children->GetLength(); ++i) {
        const TDomNode& child = *children->Item(i);
        const std::string title = AttributeValue(child, u"title");
        if (title.empty())
            continue;
        if (IsElementNamed(child, u"node")) {
            const int index = folder.AddFolder(title);
            LoadFolder(static_cast<T_FavoNode&>(*folder.GetItem(index)), child);
        } else if (IsElementNamed(child, u"doc")) {
            folder.AddDoc(title, AttributeValue(child, u"file"));
        }
    }
}

// Every `from` in `text` replaced by the single character `to`, stepping over double-byte
// characters so that a trail byte never starts a match.
std::string ReplaceAll(std::string_view text, std::string_view from, char to)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i).starts_with(from)) {
            out += to;
            i += from.size();
            continue;
        }
        const size_t length = win::CharLengthAt(text, i);
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

} // namespace

std::string FavoUnescape(std::string_view text)
{
    std::string out = ReplaceAll(text, "&quot;", '"');
    out = ReplaceAll(out, "&lt;", '<');
    out = ReplaceAll(out, "&gt;", '>');
    return ReplaceAll(out, "&amp;", '&');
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

void T_FavoNode::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    auto item = std::move(items_.at(static_cast<size_t>(curIndex)));
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
}

void T_FavoNode::Delete(int index) { items_.erase(items_.begin() + index); }

T_FavoItem* T_FavoNode::Find(std::string_view title, int kinds, bool recursive) const
{
    for (const auto& item : items_) {
        if (const auto* folder = dynamic_cast<const T_FavoNode*>(item.get())) {
            if (!(kinds & kFolders))
                continue;
            if (vcl::AnsiCompareText(folder->Title, title) == 0)
                return item.get();
            if (recursive) {
                if (T_FavoItem* found = folder->Find(title, kinds, recursive))
                    return found;
            }
        } else if ((kinds & kDocuments) && vcl::AnsiCompareText(item->Title, title) == 0) {
            return item.get();
        }
    }
    return nullptr;
}

std::string T_FavoNode::ItemsXml() const
{
    std::string xml;
    for (const auto& item : items_)
        xml += item->GetXml();
    return xml;
}

std::string T_FavoNode::GetXml() const
{
    return vcl::Format("<node title=\"%s\">\r\n", {XmlEscape(Title)}) + ItemsXml() + "</node>\r\n\r\n";
}

void T_FavoNode::Assign(const T_FavoItem& source)
{
    if (&source == this)
        return;
    T_FavoItem::Assign(source);
    Clear();
    if (const auto* folder = dynamic_cast<const T_FavoNode*>(&source)) {
        for (const auto& item : folder->items_)
            items_.push_back(item->Clone());
    }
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
    T_FavoNode::Assign(source);
    if (const auto* tree = dynamic_cast<const T_FavoTree*>(&source)) {
        images_ = tree->images_;
        imageIndexes_ = tree->imageIndexes_;
    }
}

void T_FavoTree::LoadFromFile(const std::string& fileName)
{
    Clear();
    Modified = false;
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
                auto file = std::make_shared<vcl::TStringList>();
                file->Add(static_cast<T_FavoDoc*>(item)->FileName);
                child->Data = std::move(file);
            }
        }
    }
}

void T_FavoTree::LoadFromTreeNode(const vcl::TTreeNode* node)
{
    Clear();
    std::vector<std::pair<T_FavoNode*, const vcl::TTreeNode*>> pending{{this, node}};
    while (!pending.empty()) {
        const auto [folder, parent] = pending.back();
        pending.pop_back();
        for (int i = 0; i < parent->Count(); ++i) {
            const vcl::TTreeNode* child = parent->Item(i);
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
        auto* folder = dynamic_cast<T_FavoNode*>(GetItem(i));
        if (folder && folder->Title == "テンプレート"_sj)
            return folder;
    }
    return nullptr;
}

T_FavoNode* T_FavoTreeEx::GetInputSupportFolder() const
{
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
