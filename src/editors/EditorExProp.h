#pragma once
// The property set of one plain-text editor (T_EditorExProp): everything the editor component's
// property set holds plus the system's extras (automatic wrap width, row-mark colours, blank and
// tab marks, save options, how a row is brought into view, wheel rows). An editor definition owns
// one; it is copied into an editor when the definition is applied and written to the ".edt" file
// as two sibling elements, EditorProp and EditorExProp.

#include "platform/teditor/Editor.h"
#include "platform/teditor/EditorProp.h"
#include "platform/vcl/Sets.h"

#include <cstdint>
#include <string>

namespace orrelin {

class TDomNode;

enum class T_eSaveOption : uint8_t { eSO_TRIMRIGHT, eSO_BACKUP };
using T_eSaveOptions = vcl::Set<T_eSaveOption, 8>;

enum class T_eVisibleMode : uint8_t { eVM_NORMAL = 0, eVM_CENTER = 1, eVM_FORCE = 2 };

// The marks of blanks, tabs and the wrap column; index 0 DBSpaceMark, 1 SpaceMark, 2 TabMark,
// 3 WrapLine.
using T_EditorExMarks = ted::TEditorExtraMarks;
ted::TEditorMark& ExMarkAt(T_EditorExMarks& marks, int index);

struct T_EditorExColors {
    ted::TEditorColor RowMark{vcl::clGreen, vcl::clWindow, {}};  // numbers of marked lines
    friend bool operator==(const T_EditorExColors&, const T_EditorExColors&) = default;
};

// The six values the system's editor adds to the component's properties.
struct T_EditorExSettings {
    bool AutoWrap = false;
    T_EditorExColors ExColors;
    T_EditorExMarks ExMarks;
    T_eSaveOptions SaveOptions;
    T_eVisibleMode VisibleMode = T_eVisibleMode::eVM_NORMAL;
    int32_t WheelCount = 1;
    friend bool operator==(const T_EditorExSettings&, const T_EditorExSettings&) = default;
};

class T_EditorExProp : public ted::TEditorProp, public T_EditorExSettings {
public:
    T_EditorExProp();

    // The component's part copied from an editor; the extras from `ex` when given.
    void Assign(const ted::TEditor& editor, const T_EditorExSettings* ex = nullptr);
    // Into an editor: the component's part, the marks and the row-mark colour it draws, and the
    // six values into `ex` when given. With AutoWrap the wrap width follows the window at once.
    void AssignTo(ted::TEditor& editor, T_EditorExSettings* ex = nullptr) const;

    // The XML text of the properties: CR LF ended lines, EditorProp then EditorExProp.
    std::string GetXML() const;
    std::string XML() const { return GetXML(); }
    // Reads the EditorProp and EditorExProp children of `element`. A colour that cannot be read
    // raises vcl::EConvertError; values read before it stay.
    void LoadFromXML(const TDomNode& element);

    friend bool operator==(const T_EditorExProp&, const T_EditorExProp&) = default;
};

// The wrap width that fills the editor's window: (client width - text left) / character width
// - 1, at least 16.
int AutoWrapByte(const ted::TEditor& editor);

} // namespace orrelin
