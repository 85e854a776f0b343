// Placeholder: the parsers are being written.
#include "parsers/parsers.h"
int16_t ParseSource0Page(FILE *, ForecastDay *) { return 0; }
int16_t ParseSource1Page(FILE *, ForecastDay *) { return 0; }
int16_t ParseSource2Page(FILE *, ForecastDay *) { return 0; }
