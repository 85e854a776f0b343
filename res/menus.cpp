// Placeholder until menu 500 is written.
#include "resources.h"
const MENUTEMPLATE *const appMenus[] = {nullptr};
const ULONG appMenuCount = 0;
