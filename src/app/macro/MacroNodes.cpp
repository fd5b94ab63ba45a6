// The macro host's routines and objects on the nodes of the active notebook.
#include "app/macro/Macro.h"

namespace orrelin {

void RegisterMacroNodeFamily(T_MacroVocabulary& vocabulary) { (void)vocabulary; }

} // namespace orrelin
