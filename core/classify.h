// Code page translation of the day texts and their classification by keyword.
#pragma once
#include "core/settings.h"

ULONG TranslateDays(SettingsRecord *rec);
void ClassifyDays(SettingsRecord *rec);
char *FindText(char *text, const char *pattern, int ignoreCase);
void UpperCase(char *text);
