// Marker loading and the missing-string report, shared by the three parsers.
#pragma once
#include "os2.h"
#include "parsers/linereader.h"

// Loads strings firstId .. firstId+count-1 in ascending order into 256-byte buffers; false at
// the first one that cannot be loaded.
bool LoadMarkers(ULONG firstId, int count, char (*buffers)[256]);
// String 33 into statusText and the failure flag set.
void ReportMissingString(void);
