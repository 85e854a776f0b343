// Placeholder: the event log is being written.
#include "app/eventlog.h"
PtrArray *eventLog;
void CreateEventLog(void) {}
void LogEvent(const char *) {}
void WalkEventLog(void (*)(const char *, void *), void *) {}
void WalkEventLogBackwards(void (*)(const char *, void *), void *) {}
