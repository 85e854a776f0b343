// Reading Open-Meteo's answer to a place search, and choosing among the places it found.
#include "parsers/geocoding.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/texts.h"
#include "parsers/jsonreply.h"
#include "res/resids.h"

namespace {

// A UTF-8 text from the reply into a field of `size` bytes: control characters (a line end
// would break the log line) become spaces, and a text too long is cut where a character
// begins, so no half letter is left at its end.
void CopyUtf8(char *out, size_t size, json_object *value) {
  out[0] = '\0';
  if (!json_object_is_type(value, json_type_string)) return;
  const unsigned char *text = (const unsigned char *)json_object_get_string(value);
  size_t length = (size_t)json_object_get_string_len(value);
  size_t n = 0;
  for (; n < length && n + 1 < size && text[n]; ++n)
    out[n] = text[n] < 0x20 || text[n] == 0x7F ? ' ' : (char)text[n];
  if (n < length && text[n] && n + 1 >= size)
    while (n > 0 && ((unsigned char)out[n] & 0xC0) == 0x80) --n;
  out[n] = '\0';
}

bool Number(json_object *value, double low, double high, double *out) {
  if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int))
    return false;
  double v = json_object_get_double(value);
  if (!isfinite(v) || v < low || v > high) return false;
  *out = v;
  return true;
}

// One result; false when it has no position on the earth, and the search skips it.
bool ReadPlace(json_object *result, GeoPlace *place) {
  memset(place, 0, sizeof(*place));
  if (!Number(JsonMember(result, "latitude"), -90, 90, &place->latitude) ||
      !Number(JsonMember(result, "longitude"), -180, 180, &place->longitude))
    return false;
  CopyUtf8(place->name, sizeof(place->name), JsonMember(result, "name"));
  CopyUtf8(place->admin1, sizeof(place->admin1), JsonMember(result, "admin1"));
  CopyUtf8(place->country, sizeof(place->country), JsonMember(result, "country"));
  CopyUtf8(place->countryCode, sizeof(place->countryCode), JsonMember(result, "country_code"));
  return true;
}

void Fail(GeoReply *reply, const char *text) {
  reply->outcome = GEO_FAILED;
  reply->count = 0;
  snprintf(reply->failure, sizeof(reply->failure), "%s", text);
}

// The failure whose text is string `id`.
void FailId(GeoReply *reply, ULONG id) {
  char text[STRING_SIZE];
  Fail(reply, LoadStr(id, text) ? text : "");
}

// The service's error object: its reason after the status line, as the log shows it.
bool FailWithReason(GeoReply *reply, json_object *root, const char *statusLine) {
  json_object *reason = JsonMember(root, "reason");
  if (!json_object_get_boolean(JsonMember(root, "error")) ||
      !json_object_is_type(reason, json_type_string))
    return false;
  char text[200], line[sizeof(reply->failure)];
  CopyUtf8(text, sizeof(text), reason);
  snprintf(line, sizeof(line), "%s%s\"%s\"", statusLine, statusLine[0] ? ": " : "", text);
  Fail(reply, line);
  return true;
}

void ReadResults(GeoReply *reply, json_object *root, int status, const char *statusLine) {
  if (FailWithReason(reply, root, statusLine)) return;
  if (status != 0 && (status < 200 || status > 299)) {
    Fail(reply, statusLine);
    return;
  }
  if (!json_object_is_type(root, json_type_object)) {
    FailId(reply, IDS_GEONOTOBJECT);
    return;
  }
  json_object *results = JsonMember(root, "results");
  if (!results) return; // nothing found: the service leaves the list out
  if (!json_object_is_type(results, json_type_array)) {
    FailId(reply, IDS_GEONOTLIST);
    return;
  }
  size_t available = json_object_array_length(results);
  for (size_t i = 0; i < available && reply->count < GEO_PLACE_LIMIT; ++i)
    if (ReadPlace(json_object_array_get_idx(results, i), &reply->places[reply->count]))
      ++reply->count;
  if (reply->count > 0)
    reply->outcome = GEO_FOUND;
  else if (available > 0)
    FailId(reply, IDS_GEONOPOSITION);
}

bool Blanks(const char *text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
  return true;
}

} // namespace

void ReadGeocodingReply(const char *body, size_t length, int status, const char *statusLine,
                        GeoReply *reply) {
  memset(reply, 0, sizeof(*reply));
  reply->outcome = GEO_NONE;
  json_tokener *tokener = json_tokener_new();
  if (!tokener) {
    FailId(reply, IDS_GEONOMEMORY);
    return;
  }
  json_tokener_set_flags(tokener, JSON_TOKENER_STRICT);
  // json-c takes an int length; a body past that is no reply to a search of ten places.
  json_object *root = length < 0x7FFFFFFF ? json_tokener_parse_ex(tokener, body, (int)length)
                                          : nullptr;
  json_tokener_error error = json_tokener_get_error(tokener);
  if (root && error == json_tokener_success) {
    size_t end = json_tokener_get_parse_end(tokener);
    if (!Blanks(body + end, length - end)) error = json_tokener_error_parse_unexpected;
  } else if (error == json_tokener_success) {
    error = json_tokener_continue;
  }

  if (error == json_tokener_success) {
    ReadResults(reply, root, status, statusLine);
  } else if (status != 0 && (status < 200 || status > 299)) {
    Fail(reply, statusLine);
  } else {
    char line[sizeof(reply->failure)];
    char format[STRING_SIZE], cutShort[STRING_SIZE];
    if (!LoadStr(IDS_GEOUNREADABLE, format)) format[0] = '\0';
    if (!LoadStr(IDS_CUTSHORT, cutShort)) cutShort[0] = '\0';
    snprintf(line, sizeof(line), format,
             error == json_tokener_continue ? cutShort : json_tokener_error_desc(error));
    Fail(reply, line);
  }
  json_object_put(root);
  json_tokener_free(tokener);
}

namespace {

// Latin letters with accents, from U+00C0 on, as the letter without them; '*' keeps the
// character (Æ, ß, Œ and the like), which then only loses its capital.
const char kLatinBase[] =
    "aaaaaa*ceeeeiiiidnooooo*ouuuuy**"  // U+00C0
    "aaaaaa*ceeeeiiiidnooooo*ouuuuy*y"  // U+00E0
    "aaaaaaccccccccddddeeeeeeeeeegggg"  // U+0100
    "gggghhhhiiiiiiiiii**jjkkklllllll"  // U+0120
    "lllnnnnnnn**oooooo**rrrrrrssssss"  // U+0140
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs"; // U+0160
static_assert(sizeof(kLatinBase) - 1 == 0x180 - 0xC0, "one entry per character");

// A character as the comparison sees it: small, without its accent. Combining accents give 0,
// which the comparison skips; a hyphen counts as a space ("Baden-Württemberg").
char32_t Fold(char32_t u) {
  if (u >= 'A' && u <= 'Z') return u + 0x20;
  if (u == '-') return ' ';
  if (u >= 0x300 && u <= 0x36F) return 0;
  if (u >= 0xC0 && u < 0x180) {
    char base = kLatinBase[u - 0xC0];
    if (base != '*') return (char32_t)base;
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return u + 0x20;
    if (u >= 0x100 && u % 2 == 0) return u + 1; // Ĳ Ŋ Œ: the small letter follows
    return u;
  }
  if (u >= 0x218 && u <= 0x21B) return u < 0x21A ? 's' : 't'; // Ș ș Ț ț
  // Cyrillic: capitals to small letters, and ё, which is often written е.
  if (u >= 0x410 && u <= 0x42F) return u + 0x20;
  if (u >= 0x400 && u <= 0x40F) u += 0x50;
  if (u == 0x451) return 0x435;
  // Greek: capitals to small letters, the tonos dropped, the final sigma as any sigma.
  switch (u) {
  case 0x386: case 0x3AC: return 0x3B1;
  case 0x388: case 0x3AD: return 0x3B5;
  case 0x389: case 0x3AE: return 0x3B7;
  case 0x38A: case 0x3AF: return 0x3B9;
  case 0x38C: case 0x3CC: return 0x3BF;
  case 0x38E: case 0x3CD: return 0x3C5;
  case 0x38F: case 0x3CE: return 0x3C9;
  case 0x3C2: return 0x3C3;
  default: break;
  }
  if (u >= 0x391 && u <= 0x3A9) return u + 0x20;
  return u;
}

// The next character of a UTF-8 text and its length; a malformed byte is itself, alone.
char32_t NextCharacter(const unsigned char *s, size_t *length) {
  unsigned char b = s[0];
  size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                                                   : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  char32_t u = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
  for (size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) n = 0;
    if (n == 0) break;
    u = u << 6 | (s[i] & 0x3F);
  }
  if (n == 0) {
    *length = 1;
    return 0xDC00 | b; // a lone byte, kept apart from every character
  }
  *length = n;
  return u;
}

// The folded characters of a UTF-8 text, without the blanks around it and with runs of
// blanks as one; sets *count.
void FoldText(const char *text, char32_t *out, size_t size, size_t *count) {
  size_t n = 0;
  bool blank = false;
  for (const unsigned char *s = (const unsigned char *)text; *s && n < size;) {
    size_t length;
    char32_t u = Fold(NextCharacter(s, &length));
    s += length;
    if (u == 0) continue;
    if (u == ' ' || u == '\t') {
      blank = n > 0;
      continue;
    }
    if (blank && n < size) out[n++] = ' ';
    blank = false;
    if (n < size) out[n++] = u;
  }
  *count = n;
}

bool SameWords(const char32_t *a, size_t aCount, const char *text) {
  char32_t b[GEO_TEXT_SIZE];
  size_t bCount;
  FoldText(text, b, GEO_TEXT_SIZE, &bCount);
  return aCount > 0 && aCount == bCount && memcmp(a, b, aCount * sizeof(char32_t)) == 0;
}

} // namespace

int ChooseGeoPlace(const GeoReply *reply, const char *qualifier) {
  if (reply->outcome != GEO_FOUND || reply->count <= 0) return -1;
  char32_t wanted[GEO_TEXT_SIZE * 2];
  size_t count;
  FoldText(qualifier, wanted, sizeof(wanted) / sizeof(wanted[0]), &count);
  if (count == 0) return 0;
  for (int i = 0; i < reply->count && i < GEO_PLACE_LIMIT; ++i) {
    const GeoPlace &p = reply->places[i];
    if (SameWords(wanted, count, p.countryCode) || SameWords(wanted, count, p.country) ||
        SameWords(wanted, count, p.admin1))
      return i;
  }
  return -1;
}
