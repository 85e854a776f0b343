// A source field that holds a place or a position: the forecast comes from Open-Meteo, for a
// place after a look-up through its geocoding API.
#pragma once
#include <stddef.h>

struct GeoPlace;

// The URLs of the two services; tests and pagesrv know them by these hosts.
#define GEOCODING_URL "https://geocoding-api.open-meteo.com/v1/search"
#define FORECAST_URL "https://api.open-meteo.com/v1/forecast"
// What the forecast URL asks for, after the position: every value the Open-Meteo reader reads,
// for ten days in the place's own time.
#define FORECAST_QUERY                                                                         \
  "&daily=weather_code,temperature_2m_max,temperature_2m_min,precipitation_sum,"             \
  "precipitation_probability_max,wind_speed_10m_max,wind_direction_10m_dominant,sunrise,"    \
  "sunset"                                                                                   \
  "&hourly=temperature_2m,precipitation_probability,precipitation,weather_code,"             \
  "wind_speed_10m,wind_direction_10m"                                                        \
  "&current=temperature_2m,apparent_temperature,weather_code,wind_speed_10m,"                \
  "wind_direction_10m,relative_humidity_2m,is_day"                                           \
  "&timezone=auto&forecast_days=10"

// The forecast URL for a position, its coordinates with 4 decimals whatever the locale's
// decimal sign. 0 when it does not fit.
int FormatForecastUrl(double latitude, double longitude, char *out, size_t size);

// The place search's URL for `name` (UTF-8), percent-encoded. 0 when it does not fit.
int FormatGeocodingUrl(const char *name, char *out, size_t size);

// Places found earlier, keyed by the field's text as typed, for the whole run of the
// program; nothing of it is written to the settings file.
int RecallPlace(const char *fieldText, GeoPlace *place);
void RememberPlace(const char *fieldText, const GeoPlace *place);
