// Temporary files: a fresh name, exclusive creation and owner-only access in one step, so no
// other user can slip a file or a link in under the name between choosing and opening it.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "os2.h"
#include "testseam.h"

namespace {
std::string TempDir() {
  const char *dir = getenv("TMPDIR");
  struct stat st;
  if (dir && dir[0] == '/' && stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  return "/tmp";
}
} // namespace

extern "C" APIRET APIENTRY DosCreateTempFile(PSZ pszName, ULONG cbName, FILE **ppFile) {
  if (ppFile) *ppFile = nullptr;
  if (!pszName || cbName == 0 || !ppFile) {
    errno = EINVAL;
    return ERROR_INVALID_PARAMETER;
  }
  pszName[0] = '\0';
  ULONG code = ERROR_ACCESS_DENIED;
  if (pm::InjectedFailure("DosCreateTempFile", &code)) {
    errno = EACCES;
    return code;
  }
  std::string tmpl = TempDir();
  if (tmpl.back() != '/') tmpl += '/';
  tmpl += "tarsel-XXXXXX";
  if (tmpl.size() >= cbName) {
    errno = ENAMETOOLONG;
    return ERROR_BUFFER_OVERFLOW;
  }
  memcpy(pszName, tmpl.c_str(), tmpl.size() + 1);
  int fd = mkostemp(pszName, O_CLOEXEC);   // O_EXCL, mode 0600
  if (fd < 0) {
    int e = errno;
    pszName[0] = '\0';
    errno = e;
    return e == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
  }
  // The stream goes on the descriptor itself: opening the name again could meet another
  // file, and truncating what was just created costs the host more at deletion.
  FILE *f = fdopen(fd, "wb");
  if (!f) {
    int e = errno;
    close(fd);
    unlink(pszName);
    pszName[0] = '\0';
    errno = e;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *ppFile = f;
  return NO_ERROR;
}
