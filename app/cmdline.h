// The command line: two options that answer and exit, and nothing else.
#pragma once
#include <stdio.h>

enum CommandLineAction {
  CMDLINE_RUN,     // no arguments: open the window
  CMDLINE_HELP,    // -h, --help
  CMDLINE_VERSION, // -V, --version
  CMDLINE_REFUSED  // anything else
};

struct CommandLine {
  CommandLineAction action;
  const char *refused; // the first argument refused, for CMDLINE_REFUSED
};

// Reads the arguments after argv[0]. One unknown argument refuses the whole line, whatever
// else it holds; otherwise the first option given decides.
CommandLine ReadCommandLine(int argc, char *argv[]);

// Answers a command line that does not open the window: the usage text or the version on
// `out`, or a refused argument named on `err`, in the user's language and the terminal's
// character set. Returns the exit code: 0, or 2 for a refused argument, or 1 when the answer
// could not be written.
int WriteCommandLineAnswer(const CommandLine *cmd, FILE *out, FILE *err);
// The same on the standard output and error.
int AnswerCommandLine(const CommandLine *cmd);
