// Names of files: the system's form and the host's, the running executable, and where the
// program's parts are laid out.
#pragma once
#include <string>

namespace dos {

// The system's names use backslashes and may start with a drive; host paths use slashes.
std::string HostPath(const char *name);
// A host path in the system's form: backslashes between folders.
std::string SystemName(const std::string &path);

// The host path of the running executable ("" when the host does not say).
std::string ExecutablePath();
// Tests may stand in another, through dos::SetExecutableName in testseam.h.

// How the program around executable `exe` (a host path) is laid out.
struct Layout {
  // Installed: the executable in PREFIX/bin and its modules in PREFIX/lib/tarsel (or
  // PREFIX/lib/<triplet>/tarsel, as the build installs them), with no module beside the
  // executable. Otherwise the program is a portable folder: its modules, if any, beside the
  // executable.
  bool installed;
  std::string moduleDir; // where its modules are loaded from
};
Layout ProgramLayout(const std::string &exe);

} // namespace dos
