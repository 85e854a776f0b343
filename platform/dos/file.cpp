// Files: the system's open/read/write/close on POSIX descriptors.
//
// An open that replaces or creates a file for writing goes to a fresh sibling file, which
// the close renames over the name only when every write went through. A save that fails
// half-way therefore leaves the previous file exactly as it was. Where the name is a link the
// user keeps (a dotfile manager's), the sibling goes beside the file the link leads to, and
// the link stays a link.
//
// Only a regular file is opened. A pipe or a device under the name is refused before it is
// opened, and an open never waits (O_NONBLOCK) in case one took the file's place meanwhile:
// an open that blocked for a writer would hang the program's start.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <map>
#include <mutex>
#include <string>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <ctype.h>

#include "dos/host.h"
#include "dos/paths.h"
#include "os2.h"
#include "testseam.h"

namespace dos {

APIRET FromErrno(int e, bool creating) {
  switch (e) {
  case ENOENT: return creating ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
  case ENOTDIR: return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR: return ERROR_ACCESS_DENIED;
  case ELOOP: return ERROR_IS_LINK;
  case ENXIO:
  case ENODEV: return ERROR_NOT_REGULAR_FILE;
  case EMFILE:
  case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
  case ENOSPC:
  case EDQUOT: return ERROR_DISK_FULL;
  case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
  case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
  default: return ERROR_GEN_FAILURE;
  }
}

namespace {

// As many links in a row as the host itself follows.
const int kMaxLinks = 40;

std::string FolderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

APIRET SaveTarget(const std::string &path, std::string *target, struct stat *st, bool *exists) {
  uid_t me = geteuid();
  std::string name = path;
  *exists = false;
  for (int links = 0;; ++links) {
    if (lstat(name.c_str(), st) != 0) {
      if (errno != ENOENT) return FromErrno(errno);
      if (links > 0) return ERROR_FILE_NOT_FOUND;
      *target = name;
      return NO_ERROR;
    }
    if (!S_ISLNK(st->st_mode)) {
      if (S_ISDIR(st->st_mode)) return ERROR_ACCESS_DENIED;
      if (!S_ISREG(st->st_mode)) return ERROR_NOT_REGULAR_FILE;
      if (links > 0 && st->st_uid != me) return ERROR_NOT_FILE_OWNER;
      *exists = true;
      *target = name;
      return NO_ERROR;
    }
    if (st->st_uid != me) return ERROR_NOT_FILE_OWNER;
    if (links == kMaxLinks) return ERROR_IS_LINK;
    char buffer[PATH_MAX];
    ssize_t n = readlink(name.c_str(), buffer, sizeof(buffer));
    if (n < 0) return FromErrno(errno);
    if ((size_t)n >= sizeof(buffer)) return ERROR_FILENAME_EXCED_RANGE;
    std::string to(buffer, (size_t)n);
    name = to[0] == '/' ? to : FolderOf(name) + "/" + to;
    if (name.size() >= PATH_MAX) return ERROR_FILENAME_EXCED_RANGE;
  }
}

} // namespace dos

using dos::FromErrno;

namespace {

// Maps each handle to a POSIX descriptor and the state of its save. DosOpen fills an entry,
// DosRead and DosWrite find it by handle, and DosClose takes it out and settles what becomes of
// the file. An entry with a target is a pending save, whose outcome is known only from the result
// of DosClose; one without works on the file in place. The map and the handle counter share one
// mutex.
struct OpenFile {
  int fd = -1;
  bool writable = false;
  std::string target;   // set when writes go to a sibling that replaces it at close
  std::string temp;
  // Stays set once a write has failed, so a later write that succeeds cannot let an incomplete
  // file through.
  bool failed = false;
  // Permission bits the sibling gets at close, since mkostemp makes it accessible to its owner
  // alone.
  mode_t mode = 0644;
};

std::mutex filesMutex;
std::map<HFILE, OpenFile> files;
HFILE nextHandle = 0x100;

// Opens a file that is there, in place, without waiting: anything that turns out not to be a
// regular file is closed again at once.
APIRET OpenInPlace(const std::string &path, int flags, int *fd) {
  *fd = open(path.c_str(), flags | O_NONBLOCK);
  if (*fd < 0) return FromErrno(errno);
  struct stat st;
  if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(*fd);
    *fd = -1;
    return ERROR_NOT_REGULAR_FILE;
  }
  fcntl(*fd, F_SETFL, fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
  return NO_ERROR;
}

HFILE AddFile(OpenFile f) {
  std::lock_guard<std::mutex> lock(filesMutex);
  HFILE h = nextHandle++;
  files[h] = std::move(f);
  return h;
}

} // namespace

extern "C" APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG,
                                   ULONG, ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2) {
  if (!pszFileName || !pHf) return ERROR_INVALID_PARAMETER;
  *pHf = NULLHANDLE;
  ULONG code = ERROR_ACCESS_DENIED;
  if (pm::InjectedFailure("DosOpen", &code)) return code;
  std::string path = dos::HostPath(pszFileName);
  if (path.empty()) return ERROR_FILE_NOT_FOUND;
  if (path.size() >= PATH_MAX) return ERROR_FILENAME_EXCED_RANGE;

  ULONG access = fsOpenMode & 0x7;
  bool write = access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE;
  ULONG ifExists = fsOpenFlags & 0x0F;
  bool createIfNew = (fsOpenFlags & OPEN_ACTION_CREATE_IF_NEW) != 0;

  struct stat st;
  bool exists;
  // A write that may make a new file finds the file it is to replace first, through a link.
  std::string target = path;
  if (write && (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS || createIfNew)) {
    APIRET rc = dos::SaveTarget(path, &target, &st, &exists);
    if (rc != NO_ERROR) return rc;
  } else {
    exists = stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return FromErrno(errno);
  }
  OpenFile f;
  f.writable = write;
  ULONG action = 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (!S_ISREG(st.st_mode)) return ERROR_NOT_REGULAR_FILE;
    if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    // A file without its owner's write bit is read-only, for every user, as the system's
    // read-only attribute is.
    if (write && !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    f.mode = st.st_mode & 07777;
    if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS && write) {
      f.target = target;
      action = FILE_TRUNCATED;
    } else {
      int flags = O_CLOEXEC | (access == OPEN_ACCESS_READONLY ? O_RDONLY
                               : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY : O_RDWR);
      if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) flags |= O_TRUNC;
      APIRET rc = OpenInPlace(path, flags, &f.fd);
      if (rc != NO_ERROR) return rc;
      action = FILE_EXISTED;
    }
  } else {
    if (!createIfNew) return ERROR_OPEN_FAILED;
    if (!write) return ERROR_ACCESS_DENIED;
    mode_t mask = umask(0);
    umask(mask);
    f.mode = 0666 & ~mask;
    f.target = target;
    action = FILE_CREATED;
  }
  if (!f.target.empty()) {
    std::string tmpl = f.target + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    f.fd = mkostemp(name.data(), O_CLOEXEC);
    // The file itself may be missing; what is missing here is its folder.
    if (f.fd < 0) return FromErrno(errno, true);
    f.temp = name.data();
  }
  *pHf = AddFile(std::move(f));
  if (pulAction) *pulAction = action;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  if (pcbActual) *pcbActual = 0;
  int fd;
  {
    std::lock_guard<std::mutex> lock(filesMutex);
    auto it = files.find(hFile);
    if (it == files.end()) return ERROR_INVALID_HANDLE;
    fd = it->second.fd;
  }
  ULONG code = ERROR_READ_FAULT;
  if (pm::InjectedFailure("DosRead", &code)) return code;
  ULONG done = 0;
  // read may give fewer bytes than asked for, so it is repeated until the count is met or the end
  // is reached. The end is no error: asking for 100 bytes with 30 left returns NO_ERROR and 30.
  while (done < cbRead) {
    ssize_t n = read(fd, (char *)pBuffer + done, cbRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (pcbActual) *pcbActual = done;
      return ERROR_READ_FAULT;
    }
    if (n == 0) break;
    done += (ULONG)n;
  }
  if (pcbActual) *pcbActual = done;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosWrite(HFILE hFile, const void *pBuffer, ULONG cbWrite,
                                    PULONG pcbActual) {
  if (pcbActual) *pcbActual = 0;
  // Held through the whole write, as f refers into the map and DosClose could otherwise take the
  // entry away.
  std::lock_guard<std::mutex> lock(filesMutex);
  auto it = files.find(hFile);
  if (it == files.end()) return ERROR_INVALID_HANDLE;
  OpenFile &f = it->second;
  if (!f.writable) return ERROR_ACCESS_DENIED;
  ULONG code = ERROR_DISK_FULL;
  if (pm::InjectedFailure("DosWrite", &code)) {
    f.failed = true;
    return code;
  }
  ULONG done = 0;
  while (done < cbWrite) {
    ssize_t n = write(f.fd, (const char *)pBuffer + done, cbWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      f.failed = true;
      if (pcbActual) *pcbActual = done;
      return n < 0 ? FromErrno(errno) : ERROR_WRITE_FAULT;
    }
    done += (ULONG)n;
  }
  if (pcbActual) *pcbActual = done;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosClose(HFILE hFile) {
  // The entry leaves the map before any slow work, so a second close of the handle gets
  // ERROR_INVALID_HANDLE and the fsync holds up no other file.
  OpenFile f;
  {
    std::lock_guard<std::mutex> lock(filesMutex);
    auto it = files.find(hFile);
    if (it == files.end()) return ERROR_INVALID_HANDLE;
    f = std::move(it->second);
    files.erase(it);
  }
  if (f.temp.empty()) return close(f.fd) == 0 ? NO_ERROR : ERROR_WRITE_FAULT;
  bool ok = !f.failed;
  ULONG code = ERROR_WRITE_FAULT;
  if (pm::InjectedFailure("DosClose", &code)) ok = false;
  // Mode and contents are settled on the sibling before rename puts it under the name, so no
  // reader meets a half-made file. A failure skips the steps after it, except the close, which
  // runs regardless to release the descriptor.
  if (ok && fchmod(f.fd, f.mode) != 0) ok = false;
  if (ok && fsync(f.fd) != 0) ok = false;
  if (close(f.fd) != 0) ok = false;
  if (ok && rename(f.temp.c_str(), f.target.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(f.temp.c_str());
    return code;
  }
  return NO_ERROR;
}

// The folders a program makes for itself are its own: owner only.
extern "C" APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2) {
  if (!pszDirName) return ERROR_INVALID_PARAMETER;
  ULONG code = ERROR_ACCESS_DENIED;
  if (pm::InjectedFailure("DosCreateDir", &code)) return code;
  std::string path = dos::HostPath(pszDirName);
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (path.size() >= PATH_MAX) return ERROR_FILENAME_EXCED_RANGE;
  if (mkdir(path.c_str(), 0700) == 0) return NO_ERROR;
  return errno == EEXIST ? ERROR_ALREADY_EXISTS : FromErrno(errno, true);
}
