/*
 * Keeps tab groups and their items in memory and turns them into XML text and back. The list owns
 * its groups and each group its items through unique_ptr, so a pointer from Add or GetItem stays
 * valid while other entries are added, moved or deleted. Writing runs down the tree, each level
 * appending the text of its children; reading clears the list and rebuilds it from the parsed
 * document. The file name remembered by a load serves a later save that names none.
 */
#include "myVCL/TabGroup.h"

#include "myVCL/XMLTools.h"
#include "myVCL/skParser.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <stdexcept>

namespace orrelin {

using namespace win::literals;

namespace {

// LoadFromText takes exactly "1" as true, so flags have to be written as digits.
int Bool01(bool b) { return b ? 1 : 0; }

// The attributes of an element as name=value lines, unescaped once.
} // namespace

std::string T_TabItem::GetXml() const
{
    return vcl::Format("<TabItem  FileName=\"%s\" ReadOnly=\"%d\" ReadFile=\"%d\" SelectedIndex=\"%d\" TreeVisible=\"%d\" />\r\n",
                       {XmlEscape(FileName), Bool01(ReadOnly), Bool01(ReadFile), SelectedIndex, Bool01(TreeVisible)});
}

T_TabItem* T_TabGroup::Add()
{
    items_.push_back(std::make_unique<T_TabItem>());
    return items_.back().get();
}

// The index must lie in 0..Count()-1; unlike GetItem, nothing here checks it.
void T_TabGroup::Delete(int index) { items_.erase(items_.begin() + index); }

void T_TabGroup::Assign(const T_TabGroup& source)
{
    // Without this test, Clear would empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    ActivePage = source.ActivePage;
    Title = source.Title;
    // Each item is copied into a new object, so the two groups share nothing afterwards.
    for (const auto& item : source.items_)
        Add()->Assign(*item);
}

std::string T_TabGroup::GetXml() const
{
    std::string xml = vcl::Format("<TabGroup ActivePage=\"%d\" Title=\"%s\" >\r\n", {ActivePage, XmlEscape(Title)});
    for (const auto& item : items_)
        xml += item->GetXml();
    return xml + "</TabGroup>\r\n\r\n";
}

T_TabGroup* T_TabGroupList::Add()
{
    groups_.push_back(std::make_unique<T_TabGroup>());
    return groups_.back().get();
}

void T_TabGroupList::Delete(int index) { groups_.erase(groups_.begin() + index); }

void T_TabGroupList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // `newIndex` is the position after the removal: moving 0 to 2 in A, B, C, D leaves B, C, D and
    // then gives B, C, A, D. Only the owning pointer travels, so pointers to the group stay valid.
    auto group = std::move(groups_.at(static_cast<size_t>(curIndex)));
    groups_.erase(groups_.begin() + curIndex);
    groups_.insert(groups_.begin() + newIndex, std::move(group));
}

void T_TabGroupList::Assign(const T_TabGroupList& source)
{
    if (&source == this)
        return;
    Clear();
    // The file name is copied too, so a save without a name writes to the source's file.
    FileName = source.FileName;
    for (const auto& group : source.groups_)
        Add()->Assign(*group);
}

std::string T_TabGroupList::GetXml() const
{
    std::string xml = "<TabGroupList>\r\n";
    for (const auto& group : groups_)
        xml += group->GetXml();
    return xml + "</TabGroupList>\r\n\r\n";
}

void T_TabGroupList::LoadFromFile(const std::string& fileName)
{
    Clear();
    // Set before the file is looked for, so a list whose file does not exist yet can still be
    // saved there.
    FileName = fileName;
    if (!win::FileExists(fileName))
        return;
    vcl::TStringList lines;
    lines.SetText(win::ReadFileBytes(fileName));
    if (lines.Count() > 0 && lines[0].starts_with("<?xml"))
        LoadFromText(lines.Text());
}

void T_TabGroupList::LoadFromText(std::string_view text)
{
    // The old groups go before parsing starts: a text that fails leaves the list without them.
    Clear();
    TXMLParser parser;
    parser.LoadFromString(std::string(text));
    const auto document = parser.CreateDocument();
    const TDomElement* root = document->GetDocumentElement();
    if (!root || root->NodeName() != u"TabGroupList")
        throw vcl::Exception("ファイル内容が異常です。"_sj);

    ForEachChild(*root, [&](const TDomNode& groupNode) {
        // A group element with no child nodes is dropped along with its title.
        if (!IsElementNamed(groupNode, u"TabGroup") || !groupNode.HasChildNodes())
            return;
        const vcl::TStringList groupAttributes = GetAttributes(groupNode);
        T_TabGroup* group = Add();
        // A missing or unreadable number becomes 0.
        group->ActivePage = vcl::StrToIntDef(groupAttributes.Values("ActivePage"), 0);
        group->Title = groupAttributes.Values("Title");
        ForEachChild(groupNode, [&](const TDomNode& itemNode) {
            if (!IsElementNamed(itemNode, u"TabItem"))
                return;
            const vcl::TStringList a = GetAttributes(itemNode);
            T_TabItem* item = group->Add();
            item->FileName = a.Values("FileName");
            item->ReadOnly = a.Values("ReadOnly") == "1";
            item->ReadFile = a.Values("ReadFile") == "1";
            item->SelectedIndex = vcl::StrToIntDef(a.Values("SelectedIndex"), 0);
            item->TreeVisible = a.Values("TreeVisible") == "1";
        });
    });
}

void T_TabGroupList::SaveToFile(const std::string& fileName)
{
    // The new name is kept even if the write then fails, and later saves use it.
    if (!fileName.empty())
        FileName = fileName;
    if (FileName.empty())
        throw std::logic_error("T_TabGroupList::SaveToFile without a file name");
    // GetXml gives no XML header; it is added here, and LoadFromFile reads nothing from a file
    // without one.
    win::WriteFileAtomic(FileName, WithXmlHeader(GetXml()));
}

} // namespace orrelin
