// The units the user reads wind and rain in, and the short texts of a day's or an hour's wind
// and rain. The forecast keeps wind in km/h, its direction in degrees, and rain in
// millimetres; these turn them into what the options page asks for.
#pragma once
#include <stddef.h>

#include "os2.h"

enum WindUnit : uint32_t {
  WIND_KMH,       // kilometres an hour, the forecast's own
  WIND_MS,        // metres a second
  WIND_MPH,       // miles an hour
  WIND_KNOTS,     // nautical miles an hour
  WIND_BEAUFORT,  // the force on the Beaufort scale, 0 to 12
  WIND_UNIT_COUNT
};

enum RainUnit : uint32_t {
  RAIN_MM,        // millimetres, the forecast's own
  RAIN_INCH,
  RAIN_UNIT_COUNT
};

// The Beaufort force of a wind of `kmh`, by the WMO's limits in metres a second.
int BeaufortForce(float kmh);
// A speed in km/h in `unit` (the force for WIND_BEAUFORT); a unit out of range is km/h.
float WindInUnit(float kmh, uint32_t unit);
// A rain amount in millimetres in `unit`; a unit out of range is millimetres.
float RainInUnit(float mm, uint32_t unit);
// The eight-point compass point the wind comes from, 0 (north) to 7 (north-west), for a
// direction in degrees; -1 for a direction that is not finite.
int CompassPoint(float degrees);

// The texts below are written into `text` of `size` bytes, cut to fit, in the program's code
// page, with the unit's and the compass point's short names from the string table. Each part
// that is not known (NAN) is left out; with nothing known, the text is empty and 0 is
// returned, else the length.
//
// Wind: the compass point and the speed, "NW 25 km/h", "NW 4 Bft".
int WindText(char *text, size_t size, float kmh, float degrees, uint32_t unit);
// Rain: the chance and the amount, "80% 4.2 mm", "80% 0.17 in".
int RainText(char *text, size_t size, float chance, float mm, uint32_t unit);
// The rain amount alone, "4.2 mm".
int RainAmountText(char *text, size_t size, float mm, uint32_t unit);
