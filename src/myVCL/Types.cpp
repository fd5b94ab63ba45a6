/*
 * Copies view settings through a reference to the base class: the font part goes over first, then
 * a derived part when `dest` turns out to be of the same class, so records of different views
 * exchange just their font.
 */
#include "myVCL/Types.h"

#include "platform/win/Codepage932.h"

namespace orrelin {

using namespace win::literals;

const std::string& MsGothicFontName()
{
    // Built on the first call, so a record constructed during static initialisation of another
    // source file still finds it ready.
    static const std::string name = "ＭＳ ゴシック"_sj;
    return name;
}

void T_FontData::AssignTo(T_FontData& dest) const
{
    dest.FontCharset = FontCharset;
    dest.FontName = FontName;
    dest.FontSize = FontSize;
}

void T_ListInit::AssignTo(T_FontData& dest) const
{
    T_FontData::AssignTo(dest);
    if (auto* list = dynamic_cast<T_ListInit*>(&dest)) {
        list->ColumnText = ColumnText;
        list->Height = Height;
    }
}

T_RichInit::T_RichInit()
{
    FontName = MsGothicFontName();
}

void T_RichInit::AssignTo(T_FontData& dest) const
{
    T_FontData::AssignTo(dest);
    if (auto* rich = dynamic_cast<T_RichInit*>(&dest)) {
        rich->ActiveEditColor = ActiveEditColor;
        rich->ActiveFontColor = ActiveFontColor;
        rich->ImeColors = ImeColors;
        rich->LeftIndent = LeftIndent;
        rich->NewTabSize = NewTabSize;
        rich->EditMarks = EditMarks;
        rich->RightIndent = RightIndent;
        rich->TabSize = TabSize;
    }
}

void T_TreeInit::AssignTo(T_FontData& dest) const
{
    T_FontData::AssignTo(dest);
    // Assigning the whole record takes in fields added later; the lists in the other two overrides
    // have to be extended by hand.
    if (auto* tree = dynamic_cast<T_TreeInit*>(&dest))
        *tree = *this;
}

} // namespace orrelin
