// Test seams of the program itself, as platform/testseam.h holds the platform's, and like
// those only in test builds (TARSEL_TEST_SEAMS; see the top CMakeLists.txt): the tests, and
// the black-box tests of the tests' build of the program through the environment, make the
// minutes of the refresh interval short, so that a refresh by itself can be watched without
// waiting for real minutes; and in-process tests call the program's start-up as TarselMain.
// The shipped program has a real minute, reads nothing for it, and its entry point is main.
#pragma once
#ifdef TARSEL_SEAM_FREE_FILE
#error "This file asks a test seam, so it is built twice: run cmake again, which finds it."
#endif
#include "os2.h"

#define REFRESH_MINUTE_MS 60000UL

#ifdef TARSEL_TEST_SEAMS

// The length of one minute of the refresh interval, in milliseconds: REFRESH_MINUTE_MS unless
// a test shortened it.
extern ULONG refreshMinuteMs;
// Takes TARSEL_TEST_MINUTE_MS from the environment, when it holds a number from 1 to
// REFRESH_MINUTE_MS, as the length of a minute; anything else leaves a real minute.
void ReadTestSeams(void);
// The program's start-up and shutdown (app/main.cpp) under the name the tests call.
#define TARSEL_MAIN TarselMain
int TarselMain(int argc, char *argv[]);

#else

inline constexpr ULONG refreshMinuteMs = REFRESH_MINUTE_MS;
inline void ReadTestSeams(void) {}
#define TARSEL_MAIN main

#endif
