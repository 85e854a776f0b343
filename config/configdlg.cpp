// Placeholder: the configuration dialog is being written.
#include "config/config.h"
HWND hwndHostsPage, hwndOptionsPage, hwndLogPage, hwndAboutPage;
void OpenConfigDialog(HWND) {}
