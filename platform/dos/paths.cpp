// Names of files, the running executable, and the two layouts a program can come in: a
// portable folder (the modules beside the executable: the build tree, the demo, a copied
// folder) or an installed program (bin/ and the module folder under lib/ of one prefix).
#include <ctype.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/paths.h"
#include "os2.h"
#include "testseam.h"

// The build sets TARSEL_MODULES_FROM_BIN, the installed module folder relative to the
// executable's ("../lib/tarsel" or the multiarch "../lib/<triplet>/tarsel"), and
// TARSEL_PROGRAM, the name of the program's folder under the user's settings folder.

namespace dos {
namespace {

// The modules this platform builds (platform/tcpip); either one beside the executable makes
// the folder a portable one.
const char *const kModules[] = {"SO32DLL", "TCP32DLL"};

bool IsFile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The user's settings home after the XDG base directory rules: $XDG_CONFIG_HOME when it is
// an absolute path, otherwise ~/.config; "" when there is no home folder to put it in.
std::string ConfigHome() {
  const char *xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  std::string home;
  const char *env = getenv("HOME");
  if (env && env[0] == '/') {
    home = env;
  } else {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? (size_t)size : 16384);
    struct passwd pw, *found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  if (home.empty()) return "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return (home == "/" ? "" : home) + "/.config";
}

} // namespace

std::string HostPath(const char *name) {
  std::string s(name);
  if (s.size() >= 2 && s[1] == ':' && isalpha((unsigned char)s[0])) s.erase(0, 2);
  for (char &c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string SystemName(const std::string &path) {
  std::string s(path);
  for (char &c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string ExecutablePath() {
  std::string stand_in;
  if (ExecutableOverride(&stand_in)) return stand_in;
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return "";
  return std::string(path, (size_t)n);
}

Layout ProgramLayout(const std::string &exe) {
  std::string dir = FolderOf(exe);
  for (const char *m : kModules)
    if (IsFile(dir + "/" + m + ".so")) return {false, dir};
  std::string installed = dir + "/" TARSEL_MODULES_FROM_BIN;
  if (IsFolder(installed)) return {true, installed};
  return {false, dir};
}

} // namespace dos

extern "C" APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
  if (!pch || cbName == 0) return ERROR_INVALID_PARAMETER;
  if (hmod != NULLHANDLE) return ERROR_INVALID_HANDLE;
  std::string name = dos::ExecutablePath();
  if (name.empty()) return ERROR_FILE_NOT_FOUND;
  if (name.size() + 1 > cbName) return ERROR_BUFFER_OVERFLOW;
  memcpy(pch, dos::SystemName(name).c_str(), name.size() + 1);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosQuerySettingsDir(PCSZ pszExeName, ULONG cbName, PCHAR pch) {
  if (!pszExeName || !pch || cbName == 0) return ERROR_INVALID_PARAMETER;
  pch[0] = '\0';
  if (!dos::ProgramLayout(dos::HostPath(pszExeName)).installed) return ERROR_PATH_NOT_FOUND;
  std::string home = dos::ConfigHome();
  if (home.empty()) return ERROR_PATH_NOT_FOUND;
  std::string name = dos::SystemName(home + "/" TARSEL_PROGRAM "/");
  if (name.size() + 1 > cbName) return ERROR_BUFFER_OVERFLOW;
  memcpy(pch, name.c_str(), name.size() + 1);
  return NO_ERROR;
}
