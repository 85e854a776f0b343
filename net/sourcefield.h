// What a source field holds: a URL, a position or a place. The text decides; the field, the
// dialog and the settings file stay as they are.
#pragma once
#include <stddef.h>

#define FIELD_EMPTY 0    // nothing but blanks: there is nothing to fetch
#define FIELD_URL 1      // a scheme, a '/', or one word that looks like a host name (wttr.in)
#define FIELD_POSITION 2 // two decimal numbers with a comma between them: latitude, longitude
#define FIELD_PLACE 3    // anything else: "Berlin", "Springfield, Illinois", "75001"

#define FIELD_TEXT_SIZE 256

struct SourceField {
  int kind;
  // A position as written; inRange tells whether it names a point on the earth.
  double latitude, longitude;
  int inRange;
  // A place: the name before the first comma and the qualifier after it (a country code,
  // a country or a region), each without the blanks around it; "" when there is none.
  char name[FIELD_TEXT_SIZE];
  char qualifier[FIELD_TEXT_SIZE];
};

// Reads the field's text (blanks around it do not count) into `field`; returns its kind.
int ReadSourceField(const char *text, SourceField *field);
