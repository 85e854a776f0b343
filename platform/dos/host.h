// What the control-program calls share on the host: the one reading of errno as a return
// code, the one monotonic clock (clock.h), and the one rule for where a save of a name goes.
#pragma once
#include <sys/stat.h>

#include <string>

#include "clock.h"
#include "os2def.h"

namespace dos {

// The return code for a failed host call's errno. A name that is not there is a file that is
// not there, except where the call was to create the name (`creating`): then what is missing
// can only be the folder it goes in.
APIRET FromErrno(int e, bool creating = false);

// Where a save that replaces `path` (a host path) puts its new file. A plain file, or a name
// that is not there, is replaced itself. A symbolic link is followed, so that the file it leads
// to is replaced beside itself and the link stays as it was, but only when every link on the
// way and the file at its end belong to this process's user: a link someone else made would
// otherwise choose what gets written over. Fills *target and, when it exists, *st (of the file
// at the end) and sets *exists. A folder gives ERROR_ACCESS_DENIED, anything else that is not
// a regular file ERROR_NOT_REGULAR_FILE, a link of another user or to another user's file
// ERROR_NOT_FILE_OWNER, a link that leads nowhere ERROR_FILE_NOT_FOUND and one that leads
// round in circles ERROR_IS_LINK; the link is then left alone.
APIRET SaveTarget(const std::string &path, std::string *target, struct stat *st, bool *exists);

} // namespace dos
