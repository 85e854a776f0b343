// The tests' build of the program: the program's own start-up with its test seams (a minute
// of the refresh interval that the environment may shorten), for the black-box tests that
// need them. The shipped program is build/bin/tarsel, which has none.
#include "app/testseam.h"

int main(int argc, char *argv[]) { return TarselMain(argc, argv); }
