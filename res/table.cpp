#include "resources.h"

const RESOURCETABLE appResources = {
    appStrings, appStringCount, appMenus, appMenuCount,
    appDialogs, appDialogCount, appPointers, appPointerCount,
};
