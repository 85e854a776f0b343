// The command line. Its answers go to a terminal, not to a window, so they come in the
// terminal's character set (the locale's) rather than the program's code page, in the user's
// language, from the string table; they need no display: --help and --version answer on a
// machine without one.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/cmdline.h"
#include "core/texts.h"
#include "res/resids.h"

#ifndef TARSEL_VERSION
#error "the build names the version (TARSEL_VERSION)"
#endif

namespace {

const char versionText[] = "tarsel " TARSEL_VERSION "\n";

// Room for the longest text of the table as a terminal shows it (UTF-8 takes up to three
// bytes for one letter of a code page).
const size_t kTermTextSize = 3 * 1024;

CommandLineAction OptionAction(const char *arg) {
  if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) return CMDLINE_HELP;
  if (strcmp(arg, "-V") == 0 || strcmp(arg, "--version") == 0) return CMDLINE_VERSION;
  return CMDLINE_REFUSED;
}

// The usage text: its paragraphs and the options' descriptions from the table, the options
// themselves as they are typed.
bool WriteUsage(FILE *out) {
  static const ULONG paragraphs[] = {IDS_USAGE_WHAT, IDS_USAGE_PICK, IDS_USAGE_FILES};
  char text[kTermTextSize];
  fprintf(out, "%s\n", LoadTermStr(IDS_USAGE, text, sizeof text));
  for (ULONG id : paragraphs) fprintf(out, "%s\n\n", LoadTermStr(id, text, sizeof text));
  fprintf(out, "%s\n", LoadTermStr(IDS_USAGE_OPTIONS, text, sizeof text));
  fprintf(out, "  -h, --help     %s\n", LoadTermStr(IDS_USAGE_HELP, text, sizeof text));
  fprintf(out, "  -V, --version  %s\n", LoadTermStr(IDS_USAGE_VERSION, text, sizeof text));
  fprintf(out, "\n%s\n", LoadTermStr(IDS_USAGE_MANUAL, text, sizeof text));
  return !ferror(out) && fflush(out) == 0;
}

// The refused argument as the one line it is named in: its bytes as they came (in the
// terminal's own character set), control bytes, a line break among them, as \xHH. The caller
// frees it.
char *ShownArgument(const char *arg) {
  char *shown = (char *)malloc(4 * strlen(arg) + 1);
  if (!shown) return nullptr;
  char *p = shown;
  for (const unsigned char *a = (const unsigned char *)arg; *a; a++) {
    if (*a < 0x20 || *a == 0x7F)
      p += sprintf(p, "\\x%02x", *a);
    else
      *p++ = (char)*a;
  }
  *p = '\0';
  return shown;
}

// One line on the standard error, "tarsel: " and then string `id`, with `arg` in its place.
void Refuse(FILE *err, ULONG id, const char *arg) {
  char format[kTermTextSize];
  LoadTermStr(id, format, sizeof format);
  fputs("tarsel: ", err);
  fprintf(err, format, arg);
  fputc('\n', err);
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

int WriteCommandLineAnswer(const CommandLine *cmd, FILE *out, FILE *err) {
  switch (cmd->action) {
  case CMDLINE_HELP:
  case CMDLINE_VERSION: {
    // The output may be a closed pipe or a full disk.
    bool written = cmd->action == CMDLINE_HELP
                       ? WriteUsage(out)
                       : fputs(versionText, out) >= 0 && fflush(out) == 0;
    if (written) return 0;
    Refuse(err, IDS_CANNOT_WRITE_OUT, "");
    return 1;
  }
  case CMDLINE_REFUSED: {
    char *shown = ShownArgument(cmd->refused);
    Refuse(err, cmd->refused[0] == '-' ? IDS_UNKNOWN_OPTION : IDS_NOT_AN_OPTION,
           shown ? shown : "");
    free(shown);
    return 2;
  }
  case CMDLINE_RUN: break;
  }
  return 0;
}

int AnswerCommandLine(const CommandLine *cmd) {
  return WriteCommandLineAnswer(cmd, stdout, stderr);
}
