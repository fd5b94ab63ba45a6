#pragma once
// Live colouring schemes made from the editor definitions' fountain settings: the scheme of a
// kind with the definition's colours (by name), bracket pairs, reserved words, file masks and the
// plain-text settings, and colourers that own their scheme.

#include "editors/EditorExData.h"
#include "editors/heFountain.h"
#include "platform/teditor/EditorProp.h"

#include <functional>
#include <memory>

namespace orrelin {

class TEditorFountain;

// The scheme of `data.Kind` with the settings of `data`; none for a kind that has no scheme here.
// Bracket pairs without an opening string and blank reserved words are left out (they could
// never match), and pairs past the collection's limit too.
std::unique_ptr<TFountain> CreateFountain(const T_FountainData& data);

// Copies the settings of `data` into a scheme of its kind: every colour whose name the scheme
// has (letter case ignored), Reserve, the bracket pairs, the reserved words with their case
// flag, the file masks and, for the plain-text scheme, its colour set and settings.
void AssignFountainData(TFountain& fountain, const T_FountainData& data);

// A colourer that owns the scheme of `data`; none when CreateFountain gives none.
std::unique_ptr<ted::TColorizer> MakeFountainColorizer(const T_FountainData& data);

// A plain-text colourer that follows the view `view` answers (its colours and settings), with
// the bracket pairs, reserved words and Reserve colour of `data` when given.
std::unique_ptr<ted::TColorizer> MakeViewColorizer(std::function<const ted::TEditorViewInfo&()> view,
                                                   const T_FountainData* data = nullptr);

} // namespace orrelin
