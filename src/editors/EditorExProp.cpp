/*
 * Moves the properties of a plain-text editor between three places: a T_EditorExProp object, a
 * live editor and XML text. Assign and AssignTo copy from and to the editor, and with AutoWrap on
 * the wrap width is then measured from the editor's window. GetXML writes two sibling elements
 * line by line, and LoadFromXML walks such a tree back into the fields, reading attributes through
 * a small lookup class that supplies fallbacks. Element and attribute names are spelled out
 * separately in the writer and the reader, so a rename has to be made in both. Enum values travel
 * as ordinals, which ties stored text to the order of the enumerators.
 */
#include "editors/EditorExProp.h"

#include "myVCL/XMLTools.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/OptionNames.h"

#include <algorithm>
#include <array>

namespace orrelin {

namespace {

using vcl::TFontStyle;
using vcl::TFontStyles;

std::string I(int value) { return vcl::IntToStr(value); }
std::string C(vcl::TColor color) { return vcl::ColorToString(color); }

// Attribute lookup of one element: names ignore case, values come unescaped once.
class Attributes {
public:
    explicit Attributes(const TDomNode& element) { lines_.SetText(GetAttributeLines(element)); }
    std::string Text(std::string_view name) const { return lines_.Values(name); }
    // On unless the value is "0" (a missing attribute too).
    bool Flag(std::string_view name) const { return Text(name) != "0"; }
    // The fallback stands in for a missing or non-numeric value only. No range is checked here, so
    // enum values also go through EnumOrDefault.
    int32_t Int(std::string_view name, int32_t fallback) const { return vcl::StrToIntDef(Text(name), fallback); }
    // Has no fallback, unlike Int: text that is no colour raises out of the whole load.
    vcl::TColor Color(std::string_view name) const { return vcl::StringToColor(Text(name)); }

private:
    vcl::TStringList lines_;
};

// The first match wins, and nullptr means there is none. The result points into the tree of
// `node`, so it is good only as long as that tree lives.
const TDomNode* FirstChildNamed(const TDomNode& node, std::string_view name)
{
    const TDomNode* found = nullptr;
    ForEachChild(node, [&](const TDomNode& child) {
        // ForEachChild is not stopped at a match, so the test of `found` keeps a later child of
        // the same name from replacing the first.
        if (!found && IsElementNamed(child, name))
            found = &child;
    });
    return found;
}

// `count` is one more than the highest valid ordinal and the enumerators must run from 0 without
// gaps. With count 4, a stored 3 is accepted while 4 and -1 give the fallback.
template <typename Enum>
Enum EnumOrDefault(int32_t value, int32_t count, Enum fallback)
{
    return value >= 0 && value < count ? static_cast<Enum>(value) : fallback;
}

// The colour is read before anything is stored, so an unreadable one raises with both fields of
// the mark still unchanged.
void ReadMark(const TDomNode& element, ted::TEditorMark& mark)
{
    const Attributes a(element);
    mark.Color = a.Color("color");
    mark.Visible = a.Flag("visible");
}

// `name` goes into the tag unescaped and must therefore be a valid element name; ReadMark reads
// the two attributes back.
std::string MarkLine(std::string_view name, const ted::TEditorMark& mark)
{
    return vcl::Format("<%s color=\"%s\" visible=\"%s\" />", {std::string(name), C(mark.Color), XmlFlag(mark.Visible)});
}

} // namespace

// Returns a reference into `marks`, so writing through it changes the caller's set. Any index
// other than 0, 1 or 2, negative ones included, selects WrapLine.
ted::TEditorMark& ExMarkAt(T_EditorExMarks& marks, int index)
{
    switch (index) {
    case 0:
        return marks.DBSpaceMark;
    case 1:
        return marks.SpaceMark;
    case 2:
        return marks.TabMark;
    default:
        return marks.WrapLine;
    }
}

T_EditorExProp::T_EditorExProp() = default;

void T_EditorExProp::Assign(const ted::TEditor& editor, const T_EditorExSettings* ex)
{
    // The cast limits the assignment to the component's base part. Without it there would be no
    // way to leave the extras alone, and they do keep their values when `ex` is null.
    static_cast<ted::TEditorProp&>(*this) = editor.Prop();
    if (ex)
        static_cast<T_EditorExSettings&>(*this) = *ex;
}

void T_EditorExProp::AssignTo(ted::TEditor& editor, T_EditorExSettings* ex) const
{
    // Slices off the extras, because SetProp takes the component's part only; marks and row-mark
    // colour are handed over separately below.
    ted::TEditorProp prop = *this;
    editor.SetProp(prop);
    editor.SetExtraMarks(ExMarks);
    editor.SetRowMarkColor(ExColors.RowMark);
    if (ex)
        *ex = *this;
    // Comes after SetProp because AutoWrapByte measures the editor's current character width and
    // left margin. Only the editor gets the measured width: WrapOption.WrapByte in this object
    // keeps its stored value.
    if (AutoWrap)
        editor.SetWrapByte(AutoWrapByte(editor));
}

int AutoWrapByte(const ted::TEditor& editor)
{
    // At least 1, so that the division below cannot be by zero.
    const int width = std::max(editor.CharWidth(), 1);
    // Whole characters only, as the division truncates. A client width of 800 with text left at 40
    // and 8 pixel characters gives 760 / 8 - 1 = 94; a client width of 100 gives 7 - 1 = 6, which
    // is raised to 16.
    return std::max((editor.ClientWidth() - editor.LeftMargin()) / width - 1, 16);
}

// The result has two top-level elements, so it needs an enclosing element before it can be parsed
// as one XML document. Free text passes through XmlEscape once here, matching the single
// unescaping when attributes are read.
std::string T_EditorExProp::GetXML() const
{
    vcl::TStringList lines;
    auto add = [&](const std::string& line) { lines.Add(line); };
    using vcl::Format;

    add(Format("<EditorProp ver=\"1.0\" AutoWrap=\"%s\" color=\"%s\" scrollbars=\"%s\" wordwrap=\"%s\">",
               {XmlFlag(AutoWrap), C(Color), I(static_cast<int>(ScrollBars)), XmlFlag(WordWrap)}));
    add(Format("<Caret autoindent=\"%s\" backspaceunindent=\"%s\" freecaret=\"%s\" nextline=\"%s\" "
               "prevspaceindent=\"%s\" rowselect=\"%s\" selmove=\"%s\" softtab=\"%s\" style=\"%s\" "
               "tabindent=\"%s\" tabspacecount=\"%s\" />",
               {XmlFlag(Caret.AutoIndent), XmlFlag(Caret.BackSpaceUnIndent), XmlFlag(Caret.FreeCaret), XmlFlag(Caret.NextLine),
                XmlFlag(Caret.PrevSpaceIndent), XmlFlag(Caret.RowSelect), XmlFlag(Caret.SelMove), XmlFlag(Caret.SoftTab),
                I(static_cast<int>(Caret.Style)), XmlFlag(Caret.TabIndent), I(Caret.TabSpaceCount)}));
    add(Format("<Font name=\"%s\" size=\"%s\" color=\"%s\" style=\"%s\" />",
               {XmlEscape(Font.Name), I(Font.Size), C(Font.Color), SetToNames(Font.Style)}));
    add(Format("<Leftbar bkcolor=\"%s\" color=\"%s\" shownumber=\"%s\" shownumbermode=\"%s\" visible=\"%s\" />",
               {C(Leftbar.BkColor), C(Leftbar.Color), XmlFlag(Leftbar.ShowNumber),
                I(static_cast<int>(Leftbar.ShowNumberMode)), XmlFlag(Leftbar.Visible)}));
    add(Format("<Margin character=\"%s\" left=\"%s\" line=\"%s\" top=\"%s\" />",
               {I(Margin.Character), I(Margin.Left), I(Margin.Line), I(Margin.Top)}));
    add("<Marks>");
    add(MarkLine("Eof", Marks.EofMark));
    add(MarkLine("Ret", Marks.RetMark));
    add(MarkLine("Wrap", Marks.WrapMark));
    add(MarkLine("Underline", Marks.Underline));
    add("</Marks>");
    add(Format("<Ruler bkcolor=\"%s\" color=\"%s\" gaugerange=\"%s\" markcolor=\"%s\" visible=\"%s\" />",
               {C(Ruler.BkColor), C(Ruler.Color), I(Ruler.GaugeRange), C(Ruler.MarkColor), XmlFlag(Ruler.Visible)}));
    add("<View>");
    add("<Colors>");
    const ted::TEditorColor& select = View.Colors.Select;
    add(Format("<Select %s />", {Format("bkcolor=\"%s\" color=\"%s\" style=\"%s\"",
                                        {C(select.BkColor), C(select.Color), SetToNames(select.Style)})}));
    add("</Colors>");
    add("</View>");
    add(Format("<WrapOption followretmark=\"%s\" followpunctuation=\"%s\" followstr=\"%s\" leading=\"%s\" "
               "leadstr=\"%s\" punctuationstr=\"%s\" wordbreak=\"%s\" wrapbyte=\"%s\" />",
               {XmlFlag(WrapOption.FollowRetMark), XmlFlag(WrapOption.FollowPunctuation), XmlEscape(WrapOption.FollowStr),
                XmlFlag(WrapOption.Leading), XmlEscape(WrapOption.LeadStr), XmlEscape(WrapOption.PunctuationStr),
                XmlFlag(WrapOption.WordBreak), I(WrapOption.WrapByte)}));
    add("</EditorProp>");
    // Opened after EditorProp is closed, since LoadFromXML looks for both elements directly under
    // the same parent.
    add(Format("<EditorExProp visiblemode=\"%s\" wheelcount=\"%s\">",
               {I(static_cast<int>(VisibleMode)), I(WheelCount)}));
    add("<ExColors>");
    add(Format("<RowMark bkcolor=\"%s\" color=\"%s\" />", {C(ExColors.RowMark.BkColor), C(ExColors.RowMark.Color)}));
    add("</ExColors>");
    add("<ExMarks >");
    add(MarkLine("DBSpaceMark", ExMarks.DBSpaceMark));
    add(MarkLine("SpaceMark", ExMarks.SpaceMark));
    add(MarkLine("TabMark", ExMarks.TabMark));
    add(MarkLine("WrapLine", ExMarks.WrapLine));
    add("</ExMarks>");
    // The set is written as one flag per option, so a new T_eSaveOption needs its own attribute
    // here and its own test in LoadFromXML.
    add(Format("<SaveOptions trimright=\"%s\" backup=\"%s\" />",
               {XmlFlag(SaveOptions.Contains(T_eSaveOption::eSO_TRIMRIGHT)), XmlFlag(SaveOptions.Contains(T_eSaveOption::eSO_BACKUP))}));
    add("</EditorExProp>");
    return lines.Text();
}

// Without an EditorProp child nothing changes at all, even if EditorExProp is there. Otherwise an
// absent child element leaves its fields as they were, while a present one with missing attributes
// takes the fallbacks: an empty Caret element turns its flags on and sets TabSpaceCount to 8.
void T_EditorExProp::LoadFromXML(const TDomNode& element)
{
    const TDomNode* prop = FirstChildNamed(element, "EditorProp");
    if (!prop)
        return;
    {
        const Attributes a(*prop);
        // Compared with "1" rather than read through Flag, so a missing attribute leaves automatic
        // wrapping off; Flag would turn it on.
        AutoWrap = a.Text("AutoWrap") == "1";
        Color = a.Color("color");
        ScrollBars = EnumOrDefault(a.Int("scrollbars", 0), 4, ted::TScrollStyle::ssNone);
        WordWrap = a.Flag("wordwrap");
    }
    ForEachChild(*prop, [&](const TDomNode& child) {
        // The attribute lookup below is built before any name is tested, so text and other
        // non-element nodes have to be dropped first.
        if (child.GetNodeType() != ELEMENT_NODE)
            return;
        const Attributes a(child);
        if (IsElementNamed(child, "Caret")) {
            Caret.AutoIndent = a.Flag("autoindent");
            Caret.BackSpaceUnIndent = a.Flag("backspaceunindent");
            Caret.FreeCaret = a.Flag("freecaret");
            Caret.NextLine = a.Flag("nextline");
            Caret.PrevSpaceIndent = a.Flag("prevspaceindent");
            Caret.RowSelect = a.Flag("rowselect");
            Caret.SelMove = a.Flag("selmove");
            Caret.SoftTab = a.Flag("softtab");
            Caret.TabIndent = a.Flag("tabindent");
            Caret.Style = EnumOrDefault(a.Int("style", 0), 2, ted::TCaretStyle::csDefault);
            Caret.TabSpaceCount = a.Int("tabspacecount", 8);
        } else if (IsElementNamed(child, "Font")) {
            Font.Name = a.Text("name");
            Font.Size = a.Int("size", 9);
            Font.Color = a.Color("color");
            Font.Style = NamesToSet<TFontStyles>(a.Text("style"));
        } else if (IsElementNamed(child, "Leftbar")) {
            Leftbar.BkColor = a.Color("bkcolor");
            Leftbar.Color = a.Color("color");
            Leftbar.ShowNumberMode = EnumOrDefault(a.Int("shownumbermode", 0), 2, ted::TNumberMode::nmRow);
            Leftbar.Visible = a.Flag("visible");
        } else if (IsElementNamed(child, "Margin")) {
            Margin.Character = a.Int("character", 0);
            Margin.Left = a.Int("left", 0);
            Margin.Line = a.Int("line", 0);
            Margin.Top = a.Int("top", 0);
        } else if (IsElementNamed(child, "Marks")) {
            // Marks are matched by name, so their order is free; if one appears twice, the later
            // one wins.
            ForEachChild(child, [&](const TDomNode& mark) {
                if (IsElementNamed(mark, "Eof"))
                    ReadMark(mark, Marks.EofMark);
                else if (IsElementNamed(mark, "Ret"))
                    ReadMark(mark, Marks.RetMark);
                else if (IsElementNamed(mark, "Wrap"))
                    ReadMark(mark, Marks.WrapMark);
                else if (IsElementNamed(mark, "Underline"))
                    ReadMark(mark, Marks.Underline);
            });
        } else if (IsElementNamed(child, "Ruler")) {
            Ruler.BkColor = a.Color("bkcolor");
            Ruler.Color = a.Color("color");
            Ruler.GaugeRange = a.Int("gaugerange", 0);
            Ruler.MarkColor = a.Color("markcolor");
            Ruler.Visible = a.Flag("visible");
        } else if (IsElementNamed(child, "View")) {
            ForEachChild(child, [&](const TDomNode& colors) {
                if (!IsElementNamed(colors, "Colors"))
                    return;
                ForEachChild(colors, [&](const TDomNode& select) {
                    if (!IsElementNamed(select, "Select"))
                        return;
                    const Attributes s(select);
                    View.Colors.Select.BkColor = s.Color("bkcolor");
                    View.Colors.Select.Color = s.Color("color");
                });
            });
        } else if (IsElementNamed(child, "WrapOption")) {
            WrapOption.FollowRetMark = a.Flag("followretmark");
            WrapOption.FollowPunctuation = a.Flag("followpunctuation");
            WrapOption.Leading = a.Flag("leading");
            WrapOption.WordBreak = a.Flag("wordbreak");
            WrapOption.FollowStr = a.Text("followstr");
            WrapOption.LeadStr = a.Text("leadstr");
            WrapOption.PunctuationStr = a.Text("punctuationstr");
            WrapOption.WrapByte = a.Int("wrapbyte", 80);
        }
    });

    const TDomNode* ex = FirstChildNamed(element, "EditorExProp");
    // Reset before the test for the element, so properties stored without EditorExProp get normal
    // mode and one wheel row instead of leftovers. The other extras are not reset and keep their
    // values in that case.
    VisibleMode = T_eVisibleMode::eVM_NORMAL;
    WheelCount = 1;
    if (!ex)
        return;
    {
        const Attributes a(*ex);
        // Stored 2 gives eVM_FORCE; 3 or more falls back to eVM_NORMAL. The count 3 has to grow
        // with the enum.
        VisibleMode = EnumOrDefault(a.Int("visiblemode", 0), 3, T_eVisibleMode::eVM_NORMAL);
        WheelCount = a.Int("wheelcount", 1);
    }
    ForEachChild(*ex, [&](const TDomNode& child) {
        if (IsElementNamed(child, "ExColors")) {
            ForEachChild(child, [&](const TDomNode& rowMark) {
                if (!IsElementNamed(rowMark, "RowMark"))
                    return;
                const Attributes a(rowMark);
                ExColors.RowMark.BkColor = a.Color("bkcolor");
                ExColors.RowMark.Color = a.Color("color");
                ExColors.RowMark.Style = NamesToSet<TFontStyles>(a.Text("style"));
            });
        } else if (IsElementNamed(child, "ExMarks")) {
            ForEachChild(child, [&](const TDomNode& mark) {
                if (IsElementNamed(mark, "DBSpaceMark"))
                    ReadMark(mark, ExMarks.DBSpaceMark);
                else if (IsElementNamed(mark, "SpaceMark"))
                    ReadMark(mark, ExMarks.SpaceMark);
                else if (IsElementNamed(mark, "TabMark"))
                    ReadMark(mark, ExMarks.TabMark);
                else if (IsElementNamed(mark, "WrapLine"))
                    ReadMark(mark, ExMarks.WrapLine);
            });
        } else if (IsElementNamed(child, "SaveOptions")) {
            const Attributes a(child);
            // Emptied first because the tests below only add options; otherwise a stored "0" could
            // not switch one off. A missing attribute counts as on, so an element with just
            // trimright="0" yields backup alone.
            SaveOptions = {};
            if (a.Text("trimright") != "0")
                SaveOptions.Include(T_eSaveOption::eSO_TRIMRIGHT);
            if (a.Text("backup") != "0")
                SaveOptions.Include(T_eSaveOption::eSO_BACKUP);
        }
    });
}

} // namespace orrelin
