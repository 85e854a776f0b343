// Reading a saved page the way the original system's C library reads a text file: pieces of
// at most 1023 bytes that end after their line feed, carriage returns dropped, input ended by
// a byte 0x1A. All storage is fixed and lives with the caller; nothing comes from the heap.
#pragma once
#include <stdio.h>

#define LINE_SIZE 1024

struct LineReader {
  FILE *file;
  size_t pos;     // next unread byte of buf
  size_t len;     // bytes in buf
  size_t special; // index of the next CR, 0x1A or NUL at or after pos, while specialValid
  bool specialValid;
  bool ended;     // end of file, read error or 0x1A: every read fails until a rewind
  char buf[8192 + 1]; // one more for the NUL that stops the scan for special bytes
};

// A search pattern with its skip table, built once per marker.
struct Marker {
  const char *text;
  int length;
  unsigned char skip[256];
};

void LineReaderInit(LineReader *reader, FILE *file);
// Reads the next piece into line (LINE_SIZE bytes). Returns the length of the piece as a C
// string (up to its first NUL byte), or -1 at the end of the input, leaving line untouched.
int ReadLine(LineReader *reader, char *line);
// Starts the input afresh from the first byte of the file.
void RewindPage(LineReader *reader);
// Gives back to the stream what was read ahead but not used, so the stream stands where the
// last piece ended.
void LineReaderFinish(LineReader *reader);

// `text` must stay valid and unchanged while the marker is used.
void MarkerInit(Marker *marker, const char *text);
// First occurrence of the marker in the `length` bytes at `text`, or null.
const char *FindMarker(const Marker *marker, const char *text, int length);

// The parsing rules every parser shares.
void CopyDayLabel(char *dayName, const char *field);            // 16-byte field, cut at '<'
void CopyCondition(char *condition, const char *field, char stop); // 21-byte field
double ReadNumber(const char *field);
float FahrenheitToCelsius(double f);
