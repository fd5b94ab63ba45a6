// The macro host's routines and objects on the active node tab's editor, the open notebook
// files and the program.
#include "app/macro/Macro.h"

namespace orrelin {

void RegisterMacroEditorFamily(T_MacroVocabulary& vocabulary) { (void)vocabulary; }

void RegisterMacroFileTabFamily(T_MacroVocabulary& vocabulary) { (void)vocabulary; }

void RegisterMacroApplicationFamily(T_MacroVocabulary& vocabulary) { (void)vocabulary; }

} // namespace orrelin
