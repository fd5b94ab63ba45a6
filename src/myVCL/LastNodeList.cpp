/*
 * Keeps file and node index pairs, oldest first, and turns them into one comma text and back.
 * GetText nests two levels of quoting and SetText undoes them from the outside in, adding to what
 * the list already holds. Update keeps the order and the size limit, finding an entry through
 * IndexOfFile.
 */
#include "myVCL/LastNodeList.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"

namespace orrelin {

namespace {

std::string Quoted(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

} // namespace

std::string T_LastNodeList::GetText() const
{
    vcl::TStringList list;
    for (const auto& item : items_)
        list.Add(vcl::Format("%d,%s", {item->NodeIndex, Quoted(item->FileName)}));
    return list.CommaText();
}

void T_LastNodeList::SetText(std::string_view text)
{
    vcl::TStringList list;
    list.SetCommaText(text);
    vcl::TStringList parts;
    for (int i = 0; i < list.Count(); ++i) {
        // The added commas make parts[0] and parts[1] exist even for an empty item.
        parts.SetCommaText(list[i] + ",,");
        auto item = std::make_unique<T_LastNodeItem>();
        item->NodeIndex = vcl::StrToIntDef(parts[0], 0);
        item->FileName = parts[1];
        items_.push_back(std::move(item));
    }
}

int T_LastNodeList::IndexOfFile(std::string_view fileName) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (vcl::SameFileName(items_[i]->FileName, fileName))
            return static_cast<int>(i);
    }
    return -1;
}

void T_LastNodeList::Update(int nodeIndex, std::string_view fileName)
{
    const int index = IndexOfFile(fileName);
    if (index >= 0) {
        // Moved out first, so that erase removes an empty slot and the same object goes to the
        // end.
        auto item = std::move(items_[static_cast<size_t>(index)]);
        items_.erase(items_.begin() + index);
        item->NodeIndex = nodeIndex;
        items_.push_back(std::move(item));
        return;
    }
    auto item = std::make_unique<T_LastNodeItem>();
    item->NodeIndex = nodeIndex;
    item->FileName = std::string(fileName);
    items_.push_back(std::move(item));
    // SetText applies no limit, so more than one entry may have to go.
    while (Count() > kMaxCount)
        items_.erase(items_.begin());
}

} // namespace orrelin
