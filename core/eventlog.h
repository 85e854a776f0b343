// The in-memory event log and the growable pointer array behind it.
#pragma once
#include <stdint.h>

#include "os2.h"

#define PTRARRAY_FAIL 2147483647

struct PtrArray {
  void **items;
  int32_t elemSize;
  int32_t count;
  int32_t growBy;
  int32_t capacity;
};

struct LogEntry {
  char *text;
};

PtrArray *PtrArrayInit(PtrArray *array, int32_t capacity);
int32_t PtrArrayGrow(PtrArray *array);
int32_t PtrArrayAdd(PtrArray *array, void *element);
void *PtrArrayGet(PtrArray *array, int32_t index);
int32_t PtrArrayCount(PtrArray *array);

char *DupString(const char *text);

extern PtrArray *eventLog;

// Creates eventLog with capacity 10 (null when the object cannot be allocated).
void CreateEventLog(void);
void LogEvent(const char *text);
// The same, for an event that happened at `when` (the program's local time).
void LogEventAt(const DATETIME *when, const char *text);

// Walks the log's lines oldest first while holding the log's lock, so a growth on another
// thread never replaces the block being read.
void WalkEventLog(void (*visit)(const char *line, void *context), void *context);
// The same, newest first.
void WalkEventLogBackwards(void (*visit)(const char *line, void *context), void *context);
