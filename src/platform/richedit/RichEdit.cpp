#include "platform/richedit/RichEdit.h"
