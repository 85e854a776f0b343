#include "core/units.h"

#include <math.h>
#include <stdio.h>

#include "core/texts.h"
#include "res/resids.h"

int BeaufortForce(float kmh) {
  // The least speed of forces 1 to 12, in metres a second.
  static const float kLeast[] = {0.3f, 1.6f, 3.4f, 5.5f, 8.0f, 10.8f,
                                 13.9f, 17.2f, 20.8f, 24.5f, 28.5f, 32.7f};
  float ms = kmh / 3.6f;
  int force = 0;
  while (force < (int)(sizeof(kLeast) / sizeof(kLeast[0])) && ms >= kLeast[force]) ++force;
  return force;
}

float WindInUnit(float kmh, uint32_t unit) {
  switch (unit) {
    case WIND_MS: return kmh / 3.6f;
    case WIND_MPH: return (float)(kmh / 1.609344);
    case WIND_KNOTS: return (float)(kmh / 1.852);
    case WIND_BEAUFORT: return (float)BeaufortForce(kmh);
    default: return kmh;
  }
}

float RainInUnit(float mm, uint32_t unit) {
  return unit == RAIN_INCH ? (float)(mm / 25.4) : mm;
}

int CompassPoint(float degrees) {
  if (!isfinite(degrees)) return -1;
  double d = fmod((double)degrees, 360.0);
  if (d < 0) d += 360.0;
  return (int)floor((d + 22.5) / 45.0) % 8;
}

// The short name in the string table, or "" when it cannot be loaded.
static const char *Name(ULONG id, char *buffer) {
  if (!LoadStr(id, buffer)) buffer[0] = '\0';
  return buffer;
}

// snprintf's length, held to what the buffer took.
static int Written(int n, size_t size) {
  if (n < 0) return 0;
  return (size_t)n < size ? n : (int)(size - 1);
}

int WindText(char *text, size_t size, float kmh, float degrees, uint32_t unit) {
  if (size == 0) return 0;
  text[0] = '\0';
  char point[STRING_SIZE], name[STRING_SIZE];
  int compass = CompassPoint(degrees);
  if (compass >= 0) Name(IDS_COMPASS_N + compass, point);
  if (!isfinite(kmh)) return compass >= 0 ? Written(snprintf(text, size, "%s", point), size) : 0;
  if (unit >= WIND_UNIT_COUNT) unit = WIND_KMH;
  Name(IDS_UNIT_KMH + unit, name);
  float value = WindInUnit(kmh, unit);
  // Whole numbers in every unit: a tenth of a km/h or a knot is no help to anyone.
  int n = compass >= 0 ? snprintf(text, size, "%s %.0f %s", point, (double)value, name)
                       : snprintf(text, size, "%.0f %s", (double)value, name);
  return Written(n, size);
}

int RainAmountText(char *text, size_t size, float mm, uint32_t unit) {
  if (size == 0) return 0;
  text[0] = '\0';
  if (!isfinite(mm)) return 0;
  if (unit >= RAIN_UNIT_COUNT) unit = RAIN_MM;
  char name[STRING_SIZE];
  Name(IDS_UNIT_MM + unit, name);
  // A tenth of a millimetre, or a hundredth of an inch: about the same amount.
  return Written(snprintf(text, size, unit == RAIN_INCH ? "%.2f %s" : "%.1f %s",
                          (double)RainInUnit(mm, unit), name),
                 size);
}

int RainText(char *text, size_t size, float chance, float mm, uint32_t unit) {
  if (size == 0) return 0;
  char amount[64];
  int known = RainAmountText(amount, sizeof(amount), mm, unit);
  int n;
  if (isfinite(chance))
    n = known ? snprintf(text, size, "%.0f%% %s", (double)chance, amount)
              : snprintf(text, size, "%.0f%%", (double)chance);
  else if (known)
    n = snprintf(text, size, "%s", amount);
  else {
    text[0] = '\0';
    return 0;
  }
  return Written(n, size);
}
