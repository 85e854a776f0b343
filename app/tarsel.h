// The main window, which only the program's top layer knows.
#pragma once
#include "core/texts.h"

extern HWND hwndMain;
