// The event log: time-stamped lines in a growable pointer array, for the run only.
#include "core/eventlog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "os2.h"

// Keeps time-stamped text lines in memory and hands them to callers one at a time. CreateEventLog
// must succeed first: until eventLog is set, logging and walking quietly do nothing. LogEvent
// stamps the current time and passes to LogEventAt, which builds a heap entry and appends it
// through the PtrArray functions; both walks read the entries back under the same mutex.
PtrArray *eventLog;

// Appends and readers are kept apart: a growth replaces the slot block a reader may walk.
static HMTX logLock;

// On a failed allocation or a capacity of 0 or less, only items is set, to null, so the caller
// must test items before using any other field.
PtrArray *PtrArrayInit(PtrArray *array, int32_t capacity) {
  array->items = capacity > 0 ? (void **)malloc((size_t)capacity * sizeof(void *)) : nullptr;
  if (array->items) {
    array->elemSize = 4;
    array->count = 0;
    array->capacity = capacity;
    array->growBy = capacity;
  }
  return array;
}

// Growth is linear, by growBy slots: a log begun with 10 goes to 20, then 30. The sum is taken in
// 64 bits so it cannot wrap before the limit test.
int32_t PtrArrayGrow(PtrArray *array) {
  int64_t wanted = (int64_t)array->capacity + array->growBy;
  if (wanted < 0 || wanted >= PTRARRAY_FAIL) return PTRARRAY_FAIL;
  void **block = (void **)malloc((size_t)wanted * sizeof(void *));
  if (!block) return PTRARRAY_FAIL;
  if (array->capacity > 0) memcpy(block, array->items, (size_t)array->capacity * sizeof(void *));
  // The old block goes only after the copy, so a failed allocation leaves the array intact.
  free(array->items);
  array->items = block;
  array->capacity += array->growBy;
  return array->capacity;
}

int32_t PtrArrayAdd(PtrArray *array, void *element) {
  if (array->count == PTRARRAY_FAIL) return PTRARRAY_FAIL;
  if (array->count == array->capacity && PtrArrayGrow(array) == PTRARRAY_FAIL)
    return PTRARRAY_FAIL;
  array->items[array->count] = element;
  // Returns the new element's index, which is the count before the increment.
  return array->count++;
}

void *PtrArrayGet(PtrArray *array, int32_t index) {
  if (index < 0 || index >= array->count) return nullptr;
  return array->items[index];
}

int32_t PtrArrayCount(PtrArray *array) { return array->count; }

char *DupString(const char *text) {
  if (!text) return nullptr;
  size_t n = strlen(text) + 1;
  char *copy = (char *)malloc(n);
  if (!copy) return nullptr;
  memcpy(copy, text, n);
  return copy;
}

void CreateEventLog(void) {
  if (eventLog) return;
  if (!logLock && DosCreateMutexSem(nullptr, &logLock, 0, FALSE) != NO_ERROR) {
    logLock = NULLHANDLE;
    return; // without its lock the log could not be read safely: run without one
  }
  PtrArray *array = (PtrArray *)malloc(sizeof(PtrArray));
  if (!array) return;
  PtrArrayInit(array, 10);
  // An array whose first block could not be had is no log at all.
  if (!array->items) {
    free(array);
    return;
  }
  // Published last, once lock and array are both ready, since the other functions test only this
  // pointer.
  eventLog = array;
}

// The line in a 256-byte buffer; a text too long for it is cut so the line keeps its LF.
static void FormatLine(char *line, const DATETIME *dt, const char *text) {
  enum { LINE_BUFFER = 256 };
  int stamp = snprintf(line, LINE_BUFFER, "%02d/%02d/%d %02d:%02d:%02d: ", dt->day, dt->month,
                       dt->year, dt->hours, dt->minutes, dt->seconds);
  size_t used = stamp > 0 ? (size_t)stamp : 0;
  // snprintf reports the length it wanted, which may exceed the buffer. A 21-character stamp
  // leaves 233 for text, with LF at 254 and the terminator at 255.
  if (used > LINE_BUFFER - 2) used = LINE_BUFFER - 2;
  size_t room = LINE_BUFFER - 2 - used;
  size_t n = strlen(text);
  if (n > room) n = room;
  memcpy(line + used, text, n);
  line[used + n] = '\n';
  line[used + n + 1] = '\0';
}

void LogEvent(const char *text) {
  DATETIME dt;
  memset(&dt, 0, sizeof dt);
  DosGetDateTime(&dt);
  LogEventAt(&dt, text);
}

void LogEventAt(const DATETIME *when, const char *text) {
  if (!eventLog) return;
  if (!text) text = "";
  char line[256];
  FormatLine(line, when, text);

  LogEntry *entry = (LogEntry *)malloc(sizeof(LogEntry));
  if (!entry) return;
  entry->text = DupString(line);
  if (!entry->text) {
    free(entry);
    return;
  }
  DosRequestMutexSem(logLock, SEM_INDEFINITE_WAIT);
  int32_t index = PtrArrayAdd(eventLog, entry);
  DosReleaseMutexSem(logLock);
  // The array did not take the entry, so it is still ours to free.
  if (index == PTRARRAY_FAIL) {
    free(entry->text);
    free(entry);
  }
}

// The visitor runs with the lock held, so a slow one holds up threads that log.
void WalkEventLog(void (*visit)(const char *line, void *context), void *context) {
  if (!eventLog || !visit) return;
  DosRequestMutexSem(logLock, SEM_INDEFINITE_WAIT);
  int32_t count = PtrArrayCount(eventLog);
  for (int32_t i = 0; i < count; ++i) {
    LogEntry *entry = (LogEntry *)PtrArrayGet(eventLog, i);
    if (entry) visit(entry->text, context);
  }
  DosReleaseMutexSem(logLock);
}

void WalkEventLogBackwards(void (*visit)(const char *line, void *context), void *context) {
  if (!eventLog || !visit) return;
  DosRequestMutexSem(logLock, SEM_INDEFINITE_WAIT);
  for (int32_t i = PtrArrayCount(eventLog) - 1; i >= 0; --i) {
    LogEntry *entry = (LogEntry *)PtrArrayGet(eventLog, i);
    if (entry) visit(entry->text, context);
  }
  DosReleaseMutexSem(logLock);
}
