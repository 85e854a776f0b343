// The pieces of the resource table, defined across res/.
#pragma once
#include "pmres.h"

extern const STRINGRESOURCE appStrings[];
extern const ULONG appStringCount;
extern const MENUTEMPLATE *const appMenus[];
extern const ULONG appMenuCount;
extern const DLGTEMPLATE *const appDialogs[];
extern const ULONG appDialogCount;
extern const POINTERRESOURCE appPointers[];
extern const ULONG appPointerCount;
// The string ids that are not for translation (see strings.cpp).
extern const ULONG *const appFixedStrings;
extern const ULONG appFixedStringCount;
