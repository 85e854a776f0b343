// Modules: "<the program's module folder>/<NAME>.so" loaded with dlopen, under checked
// handles. The folder is the executable's own in a portable folder and the installed module
// folder (PREFIX/lib/<triplet>/tarsel) for an installed program (dos/paths.cpp), always
// named with its folder: the loader is never asked to search its library path, so no other
// library of the same name can be loaded instead.
//
// Only bare module names are accepted (letters, digits and '_'), upper-cased as the system's
// module names are case-blind; a name can never point the loader at another folder.
#include <ctype.h>
#include <dlfcn.h>
#include <link.h>
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

#include "dos/modinit.h"
#include "dos/paths.h"
#include "os2.h"
#include "testseam.h"

namespace {

struct Module {
  void *dl = nullptr;
  std::string path;
};

std::mutex &Mutex() {
  static auto *m = new std::mutex;
  return *m;
}
std::map<HMODULE, Module> &Table() {
  static auto *t = new std::map<HMODULE, Module>;
  return *t;
}
HMODULE nextHandle = 0x6D000001;

const PlatformModuleHooks hooks = {PLATFORM_MODULE_HOOKS_VERSION,
                                   dos::CurrentThreadStopRequested,
                                   dos::CurrentThreadWakeFd,
                                   dos::CurrentThreadWaitLimitMs};

void CopyName(PSZ out, ULONG cb, const char *name) {
  if (!out || cb == 0) return;
  size_t n = strlen(name);
  if (n >= cb) n = cb - 1;
  memcpy(out, name, n);
  out[n] = '\0';
}

} // namespace

namespace dos {
int OpenModuleCount() {
  std::lock_guard<std::mutex> lock(Mutex());
  return (int)Table().size();
}
} // namespace dos

extern "C" APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname,
                                         PHMODULE phmod) {
  if (pszName && cbName) pszName[0] = '\0';
  if (!pszModname || !phmod) return ERROR_INVALID_PARAMETER;
  *phmod = NULLHANDLE;
  std::string name;
  for (const char *p = pszModname; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (!isalnum(c) && c != '_') {
      CopyName(pszName, cbName, pszModname);
      return ERROR_INVALID_NAME;
    }
    name += (char)toupper(c);
  }
  if (name.empty() || name.size() > 64) {
    CopyName(pszName, cbName, pszModname);
    return ERROR_INVALID_NAME;
  }
  ULONG code = ERROR_FILE_NOT_FOUND;
  std::string injectKey = "DosLoadModule:" + name;
  if (pm::InjectedFailure(injectKey.c_str(), &code)) {
    CopyName(pszName, cbName, name.c_str());
    return code;
  }

  std::string dir;
  if (!dos::ModuleDirectoryOverride(&dir)) dir = dos::ProgramLayout(dos::ExecutablePath()).moduleDir;
  std::string path = dir + "/" + name + ".so";

  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    CopyName(pszName, cbName, name.c_str());
    return ERROR_FILE_NOT_FOUND;
  }
  // The refresh loads and frees both modules every time. Mapping and unmapping them anew
  // each time cost more than the rest of a refresh of a small page, so a freed module keeps
  // its code mapped and the next load of the same file is only a count; a handle, once
  // freed, is gone all the same.
  void *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!dl) {
    CopyName(pszName, cbName, name.c_str());
    return ERROR_BAD_EXE_FORMAT;
  }
  // The module's own export only, not one it could reach through its dependencies.
  if (auto init = (PlatformModuleInitFn)dlsym(dl, "PlatformModuleInit")) init(&hooks);

  std::lock_guard<std::mutex> lock(Mutex());
  HMODULE h = nextHandle++;
  Table()[h] = Module{dl, path};
  *phmod = h;
  return NO_ERROR;
}

// Only look-up by name is offered; the program never asks for an ordinal.
extern "C" APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName,
                                            PFN *ppfn) {
  if (ppfn) *ppfn = nullptr;
  if (!ppfn) return ERROR_INVALID_PARAMETER;
  void *dl;
  {
    std::lock_guard<std::mutex> lock(Mutex());
    auto it = Table().find(hmod);
    if (it == Table().end()) return ERROR_INVALID_HANDLE;
    dl = it->second.dl;
  }
  if (ordinal != 0) return ERROR_INVALID_ORDINAL;
  if (!pszName || !*pszName) return ERROR_INVALID_PARAMETER;
  void *sym = dlsym(dl, pszName);
  if (!sym) return ERROR_PROC_NOT_FOUND;
  // dlsym also searches the libraries a module depends on; a name the module itself does
  // not export is missing, whatever else in the process carries it.
  Dl_info info;
  struct link_map *owner = nullptr, *self = nullptr;
  if (!dladdr1(sym, &info, (void **)&owner, RTLD_DL_LINKMAP) ||
      dlinfo(dl, RTLD_DI_LINKMAP, &self) != 0 || owner != self)
    return ERROR_PROC_NOT_FOUND;
  *ppfn = (PFN)sym;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosFreeModule(HMODULE hmod) {
  void *dl;
  {
    std::lock_guard<std::mutex> lock(Mutex());
    auto it = Table().find(hmod);
    if (it == Table().end()) return ERROR_INVALID_HANDLE;
    dl = it->second.dl;
    Table().erase(it);
  }
  dlclose(dl);
  return NO_ERROR;
}
