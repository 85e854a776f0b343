// Placeholder until the dialog templates are written.
#include "resources.h"
const DLGTEMPLATE *const appDialogs[] = {nullptr};
const ULONG appDialogCount = 0;
