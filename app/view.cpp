// Placeholder: the forecast view is being written.
#include "app/view.h"
HPOINTER conditionIcons[7];
DayTexts dayTexts[10];
void LoadConditionIcons(void) {}
int SetupForecastView(HWND) { return 1; }
void FillForecastView(void) {}
