// Test seams of the program itself, as platform/testseam.h holds the platform's: the tests,
// and the black-box tests of the real binary through the environment, make the minutes of the
// refresh interval short, so that a refresh by itself can be watched without waiting for real
// minutes. Nothing else uses them.
#pragma once
#include "os2.h"

#define REFRESH_MINUTE_MS 60000UL

// The length of one minute of the refresh interval, in milliseconds: REFRESH_MINUTE_MS unless
// a test shortened it.
extern ULONG refreshMinuteMs;
// Takes TARSEL_TEST_MINUTE_MS from the environment, when it holds a number from 1 to
// REFRESH_MINUTE_MS, as the length of a minute; anything else leaves a real minute.
void ReadTestSeams(void);
