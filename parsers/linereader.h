// Reading a saved page the way the original system's C library reads a text file: pieces of
// at most 1023 bytes that end after their line feed, carriage returns dropped, input ended by
// a byte 0x1A. All storage is fixed and lives with the caller; nothing comes from the heap.
#pragma once
#include <stdio.h>
#include "core/forecast.h" // FahrenheitToCelsius, the rule every page in Fahrenheit is read by
#include "core/search.h"

#define LINE_SIZE 1024

struct LineReader {
  FILE *file;
  size_t pos;     // next unread byte of buf
  size_t len;     // bytes in buf
  // Where the next CR, 0x1A and NUL byte stand in buf (len when there is none), each valid
  // while at or after pos: they are rare, so each is looked for once per stretch it spans.
  size_t nextCr, nextSub, nextNul;
  size_t nextLoneCr; // the next CR that is not the first half of a CR LF, while loneCrValid
  bool loneCrValid;
  bool specialValid;
  bool ended;     // end of file, read error or 0x1A: every read fails until a rewind
  char buf[16384];
};

// A page marker: the program's search pattern, built once per marker.
typedef SearchPattern Marker;

void LineReaderInit(LineReader *reader, FILE *file);
// Reads the next piece into line (LINE_SIZE bytes). Returns the length of the piece as a C
// string (up to its first NUL byte), or -1 at the end of the input, leaving line untouched.
int ReadLine(LineReader *reader, char *line);
// Reads pieces until one holds the marker and returns it as ReadLine does; -1 at the end of
// the input. The same as calling ReadLine and FindMarker in a loop, but stretches of the page
// without the marker are passed over without being cut into lines. After -1 the line buffer's
// content is unspecified.
int SkipToMarker(LineReader *reader, char *line, const Marker *marker);
// Starts the input afresh from the first byte of the file.
void RewindPage(LineReader *reader);
// Gives back to the stream what was read ahead but not used, so the stream stands where the
// last piece ended.
void LineReaderFinish(LineReader *reader);

// `text` must stay valid and unchanged while the marker is used. Markers hold no CR, LF, NUL
// or 0x1A.
inline void MarkerInit(Marker *marker, const char *text) { SearchPatternInit(marker, text); }
// First occurrence of the marker in the `length` bytes at `text`, or null.
inline const char *FindMarker(const Marker *marker, const char *text, int length) {
  return SearchFind(marker, text, length);
}

// The parsing rules every parser shares.
void CopyDayLabel(char *dayName, const char *field); // a day's label field, cut at '<'
void CopyCondition(char *condition, const char *field, char stop); // its condition field
double ReadNumber(const char *field);
