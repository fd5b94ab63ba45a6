#include "pages/NodeListColumn.h"

#include "platform/vcl/Menus.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

namespace orrelin {

using namespace win::literals;

namespace {

const std::array<R_ListColumn, kNodeListColumnCount>& Columns()
{
    static const std::array<R_ListColumn, kNodeListColumnCount> columns{{
        {0, "ノード名"_sj, true, 160},
        {1, "進捗率"_sj, true, 46},
        {0, "作成日"_sj, false, 76},
        {0, "更新日"_sj, false, 76},
        {0, "期日"_sj, true, 76},
        {0, "完了日"_sj, true, 76},
        {1, "残り日数"_sj, true, 46},
        {0, "進捗グラフ"_sj, true, 46},
        {0, "アイコン名"_sj, false, 86},
        {0, "親ノード名"_sj, false, 86},
        {1, "添付ファイル数"_sj, false, 46},
    }};
    return columns;
}

// The id of a built-in column by caption (hot keys and letter case ignored, as the layout
// matches captions), or -1.
int IdOfCaption(const std::string& caption)
{
    for (int id = 0; id < kNodeListColumnCount; ++id) {
        if (vcl::AnsiSameCaption(Columns()[static_cast<size_t>(id)].Caption, caption))
            return id;
    }
    return -1;
}

} // namespace

const R_ListColumn& NodeListColumn(uint8_t id)
{
    return Columns().at(id);
}

const std::array<uint8_t, kNodeListColumnCount>& NodeListDefaultOrder()
{
    static const std::array<uint8_t, kNodeListColumnCount> order{0, 1, 6, 2, 3, 5, 4, 8, 7, 9, 10};
    return order;
}

std::string DefaultNodeListLayout()
{
    T_NodeListColumn list;
    list.SetText("");
    return list.GetText();
}

void T_NodeListColumn::SetText(const std::string& text)
{
    // A stored layout may name a column this list does not have (written by another version,
    // or edited by hand): that column alone is left out, the others keep their order and values.
    T_ColumnItemList stored;
    stored.SetText(text);
    Clear();
    for (int i = 0; i < stored.Count(); ++i) {
        const T_ColumnItem* item = stored.Items(i);
        if (IdOfCaption(item->Caption) >= 0)
            AddColumn(item->Caption, item->Width, true, item->Visible(), item->Alignment);
    }
    // The first column always shows, also when a left-out one stood before it.
    if (Count() > 0 && !Items(0)->Visible())
        Items(0)->SetVisible(true);
    for (uint8_t id : NodeListDefaultOrder()) {
        const R_ListColumn& column = Columns()[id];
        if (IndexOfCaption(column.Caption) < 0)
            AddColumn(column.Caption, column.Width, false, column.Visible, column.Alignment);
    }
    RebuildVisibleIds();
}

void T_NodeListColumn::Changed(T_ColumnItem* item)
{
    RebuildVisibleIds();
    T_ColumnItemList::Changed(item);
}

void T_NodeListColumn::RebuildVisibleIds()
{
    visibleIds_.clear();
    for (int i = 0; i < Count(); ++i) {
        const T_ColumnItem* item = Items(i);
        const int id = IdOfCaption(item->Caption);
        if (id < 0)
            throw vcl::Exception("内部エラー"_sj);
        if (item->Visible())
            visibleIds_.push_back(static_cast<uint8_t>(id));
    }
}

} // namespace orrelin
