// The forecast view: container 251 of the main window.
#pragma once
#include "os2.h"

struct DayTexts {
  char highText[16];
  char lowText[16];
  char label[128];
  char dayName[16];    // copies of the day's texts, so the view never reads the record
  char condition[21];
};

struct ForecastRecord {
  RECORDCORE core;
  PSZ pszDate;
  PSZ pszHigh;
  PSZ pszLow;
  PSZ pszCondition;
};

extern HPOINTER conditionIcons[7];
extern DayTexts dayTexts[10];

void LoadConditionIcons(void);
int SetupForecastView(HWND hwnd);
void FillForecastView(void);
