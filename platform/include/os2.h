// The desktop system's API as the program is written against it.
#pragma once
#include "os2def.h"
#include "bsedos.h"
#include "pmwin.h"
