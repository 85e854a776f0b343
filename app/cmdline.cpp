// The command line. Its texts go to a terminal, not to a window, so they are plain ASCII
// rather than the program's code page, and they need neither the display nor the string
// table: --help and --version answer on a machine without either.
#include <stdio.h>
#include <string.h>

#include "app/cmdline.h"

#ifndef TARSEL_VERSION
#error "the build names the version (TARSEL_VERSION)"
#endif

namespace {

const char usageText[] =
    "Usage: tarsel [OPTION]\n"
    "Show a weather forecast of up to ten days in a small desktop window.\n"
    "\n"
    "Pick a source from the window's popup menu (right mouse button) to fetch its\n"
    "forecast; Settings there sets the three sources, the proxy and the units.\n"
    "\n"
    "The settings and the last forecast are kept in tarsel.ini: beside the program\n"
    "when its modules lie beside it (a portable folder), otherwise in\n"
    "$XDG_CONFIG_HOME/tarsel/, which is ~/.config/tarsel/ by default.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "The manual page tarsel(1) tells more.\n";

const char versionText[] = "tarsel " TARSEL_VERSION "\n";

CommandLineAction OptionAction(const char *arg) {
  if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) return CMDLINE_HELP;
  if (strcmp(arg, "-V") == 0 || strcmp(arg, "--version") == 0) return CMDLINE_VERSION;
  return CMDLINE_REFUSED;
}

// A text on standard output, which may be a closed pipe or a full disk.
bool WriteOut(const char *text) {
  return fputs(text, stdout) >= 0 && fflush(stdout) == 0;
}

// The refused argument as the one line it is named in: control bytes, a line break among
// them, are shown as \xHH.
void PrintArgument(FILE *out, const char *arg) {
  for (const unsigned char *p = (const unsigned char *)arg; *p; p++) {
    if (*p < 0x20 || *p == 0x7F)
      fprintf(out, "\\x%02x", *p);
    else
      fputc(*p, out);
  }
}

} // namespace

CommandLine ReadCommandLine(int argc, char *argv[]) {
  CommandLine cmd = {CMDLINE_RUN, nullptr};
  for (int i = 1; i < argc; i++) {
    CommandLineAction action = argv[i] ? OptionAction(argv[i]) : CMDLINE_REFUSED;
    if (action == CMDLINE_REFUSED) return {CMDLINE_REFUSED, argv[i] ? argv[i] : ""};
    if (cmd.action == CMDLINE_RUN) cmd.action = action;
  }
  return cmd;
}

int AnswerCommandLine(const CommandLine *cmd) {
  switch (cmd->action) {
  case CMDLINE_HELP:
  case CMDLINE_VERSION:
    if (WriteOut(cmd->action == CMDLINE_HELP ? usageText : versionText)) return 0;
    fprintf(stderr, "tarsel: cannot write to standard output\n");
    return 1;
  case CMDLINE_REFUSED:
    fputs(cmd->refused[0] == '-' ? "tarsel: unknown option '"
                                 : "tarsel: takes no file or other argument, not '",
          stderr);
    PrintArgument(stderr, cmd->refused);
    fputs("' (try tarsel --help)\n", stderr);
    return 2;
  case CMDLINE_RUN: break;
  }
  return 0;
}
