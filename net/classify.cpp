// Placeholder: classification is being written.
#include "net/classify.h"
ULONG TranslateDays(SettingsRecord *) { return 0; }
void ClassifyDays(SettingsRecord *) {}
