// The macro host's routines on strings and the text list, files and settings files, dialogs and
// dates.
#include "app/macro/Macro.h"

namespace orrelin {

void RegisterMacroStringFamily(T_MacroVocabulary& vocabulary) { (void)vocabulary; }

void RegisterMacroFileFamily(T_MacroVocabulary& vocabulary) { (void)vocabulary; }

void RegisterMacroDialogFamily(T_MacroVocabulary& vocabulary) { (void)vocabulary; }

void RegisterMacroDateFamily(T_MacroVocabulary& vocabulary) { (void)vocabulary; }

} // namespace orrelin
