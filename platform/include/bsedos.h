// Control-program services: files, threads, modules, resources, date and time, NLS.
#pragma once
#include <stdio.h>

#include "os2def.h"

#ifdef __cplusplus
extern "C" {
#endif

// DosOpen attributes, actions and modes.
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020

#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000

typedef struct _EAOP2 EAOP2, *PEAOP2;

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET APIENTRY DosWrite(HFILE hFile, const void *pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosClose(HFILE hFile);

// The full file name of a module; module 0 is the running executable. Names are given in the
// system's own form, with backslashes between directories.
APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);

// The folder where the program whose executable is pszExeName (its full name, in the
// system's form) keeps its settings, in the system's form and ending in a backslash, when it
// has one of its own: that of an installed program, in the user's settings folder. A program
// in a portable folder has none and keeps them beside its executable: ERROR_PATH_NOT_FOUND,
// as when there is no home folder to put it in.
APIRET APIENTRY DosQuerySettingsDir(PCSZ pszExeName, ULONG cbName, PCHAR pch);
// The language of the messages the program shows, as ISO 639 names it ("de", "uk"): that of the
// catalog found for the user's environment, "en" where none is (an addition of this platform,
// for services that answer in the user's language). ERROR_BUFFER_OVERFLOW when it does not fit.
APIRET APIENTRY DosQueryMessageLanguage(ULONG cbName, PCHAR pch);
// A text of the process code page as a terminal shows it, for the standard output and error:
// in the character set of the user's locale (UTF-8 as a rule), where the original system's
// console shared the process code page (an addition of this platform). A character that set
// lacks becomes '?'. ERROR_BUFFER_OVERFLOW when the text does not fit in cbDest bytes with
// its NUL.
APIRET APIENTRY DosTranslateForTerminal(PCSZ pszText, ULONG cbDest, PCHAR pchDest);

// Creates one folder, for its owner only. ERROR_PATH_NOT_FOUND when the folder it is to go in
// does not exist, ERROR_ALREADY_EXISTS when the name is taken.
APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);

// Creates a new, empty file under a fresh unique name in the host's folder for temporary
// files, readable and writable by its owner only, and opens a stream on it for writing
// bytes (as fopen "wb" would, on the very file just created); pszName gets its name. The
// file cannot have existed before. On failure errno is left as the host set it.
APIRET APIENTRY DosCreateTempFile(PSZ pszName, ULONG cbName, FILE **ppFile);

// One running process per file. A program that keeps its state in one file and writes it
// back when it ends claims that file, so that two copies never overwrite each other's work.
// The claim is an advisory lock on a lock file beside the file (its name with ".lock"
// added, made when it is not there, readable and writable by its owner alone); the process
// holds it until it ends, and the system drops it then however the process ended, so a copy
// that crashed leaves nothing that blocks the next start. The lock file itself stays; while
// the claim is held it names the holder's socket for DosAskClaimHolder. Only a lock file that
// is the user's own is used: a regular file, not a link, owned by the user (one of the user's
// that others may read is made owner-only, since whoever can open it can hold it).
#define ERROR_SHARING_VIOLATION 32
#define ERROR_BROKEN_PIPE 109
// NO_ERROR: this process holds the claim (claiming a file it holds again is NO_ERROR too).
// ERROR_SHARING_VIOLATION: another running process holds it. ERROR_PATH_NOT_FOUND: the folder
// the file goes in is not there. ERROR_WRITE_PROTECT: there is no lock file and none can be
// made there (a read-only folder or medium), so no copy can claim the file. A lock file that
// cannot be trusted: ERROR_IS_LINK (a symbolic link, which is not followed, or a file with a
// second name), ERROR_NOT_REGULAR_FILE (a folder, a pipe, a device), ERROR_NOT_FILE_OWNER
// (another user's), ERROR_ACCESS_DENIED (the user's own, but it cannot be opened). Anything
// else: no lock could be made. Nothing is claimed on any failure. A process claims one file
// at most.
APIRET APIENTRY DosClaimFile(PCSZ pszFile);
// Asks the process that holds the claim on pszFile to come forward, and waits up to msTimeout
// for its answer. NO_ERROR: it answered and was told. ERROR_FILE_NOT_FOUND: no process
// listens for that file's requests (none holds it, it has ended, or it has not yet named its
// socket in the lock file). ERROR_ACCESS_DENIED: the one that listens runs as another user.
// ERROR_TIMEOUT: no answer in time; ERROR_BROKEN_PIPE: it hung up without one.
APIRET APIENTRY DosAskClaimHolder(PCSZ pszFile, ULONG msTimeout);
// The holder of a claim answers those requests from now on by posting msg (both parameters
// 0) to hwnd, from a thread of the platform's own; requests made before this call wait for
// it. Only requests from the same user are answered. ERROR_INVALID_FUNCTION without a claim.
APIRET APIENTRY DosServeClaimRequests(HWND hwnd, ULONG msg);

// Threads.
typedef void(APIENTRY *PFNTHREAD)(ULONG);
#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag,
                                ULONG cbStack);
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option);
#define DCWW_WAIT 0
#define DCWW_NOWAIT 1
#define ERROR_THREAD_NOT_TERMINATED 294
#define ERROR_INVALID_THREADID 309

// Asks thread `tid` to stop. Nothing is killed: every blocking socket call the thread is in,
// or enters later, returns at once with an error, and the thread itself checks
// DosThreadStopRequested at its own points and winds down.
APIRET APIENTRY DosRequestThreadStop(TID tid);
BOOL APIENTRY DosThreadStopRequested(void);
// Bounds the waits of the calling thread's blocking socket and resolver calls: each wait
// ends after msEach milliseconds without progress, and every wait ends by msTotal from now.
// A call whose wait runs out fails as a time-out: the socket calls with the host's ETIMEDOUT,
// a name look-up with TRY_AGAIN. SEM_INDEFINITE_WAIT for either means no such bound; both
// bounds last until the next call or the end of the thread.
APIRET APIENTRY DosSetThreadWaitLimits(ULONG msEach, ULONG msTotal);
APIRET APIENTRY DosSleep(ULONG msec);

// Routines that run as the process ends through the C library's exit: main's return, or a
// library that ends the process by itself, as the X platform does when its connection to
// the display breaks. They are called with TC_EXIT, the highest order byte first and in the
// order they were added within one order; each ends with DosExitList(EXLST_EXIT, 0). A
// process killed by a signal runs none of them.
typedef void(APIENTRY *PFNEXITLIST)(ULONG);
#define EXLST_ADD 1
#define EXLST_REMOVE 2
#define EXLST_EXIT 3
#define TC_EXIT 0
#define TC_HARDERROR 1
#define TC_TRAP 2
#define TC_KILLPROCESS 3
APIRET APIENTRY DosExitList(ULONG ordercode, PFNEXITLIST pfn);

// Mutex semaphores.
typedef LHANDLE HMTX;
typedef HMTX *PHMTX;
#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0UL
#define ERROR_TIMEOUT 640
#define ERROR_SEM_TIMEOUT 121
#define ERROR_NOT_OWNER 288
#define ERROR_SEM_BUSY 301
APIRET APIENTRY DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL fState);
APIRET APIENTRY DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
APIRET APIENTRY DosReleaseMutexSem(HMTX hmtx);
APIRET APIENTRY DosCloseMutexSem(HMTX hmtx);

// Modules.
typedef int(APIENTRY *PFN)(void);
APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod);
APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn);
APIRET APIENTRY DosFreeModule(HMODULE hmod);
#define ERROR_INVALID_ORDINAL 182
#define ERROR_BAD_EXE_FORMAT 193

// Resources.
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
APIRET APIENTRY DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
APIRET APIENTRY DosFreeResource(PVOID pb);

// Date and time.
typedef struct _DATETIME {
  UCHAR hours;
  UCHAR minutes;
  UCHAR seconds;
  UCHAR hundredths;
  UCHAR day;
  UCHAR month;
  USHORT year;
  SHORT timezone;
  UCHAR weekday;
} DATETIME, *PDATETIME;
APIRET APIENTRY DosGetDateTime(PDATETIME pdt);

// System values. Only the millisecond count is kept: QSV_MS_COUNT, a ULONG of milliseconds
// from a fixed point, never set back with the clock, that wraps after about 49 days (so
// times are compared by their unsigned difference).
#define QSV_MS_COUNT 14
APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

// National language support.
typedef struct _COUNTRYCODE {
  ULONG country;
  ULONG codepage;
} COUNTRYCODE, *PCOUNTRYCODE;

typedef struct _COUNTRYINFO {
  ULONG country;
  ULONG codepage;
  ULONG fsDateFmt;
  CHAR szCurrency[5];
  CHAR szThousandsSeparator[2];
  CHAR szDecimal[2];
  CHAR szDateSeparator[2];
  CHAR szTimeSeparator[2];
  UCHAR fsCurrencyFmt;
  UCHAR cDecimalPlace;
  UCHAR fsTimeFmt;
  USHORT abReserved1[2];
  CHAR szDataSeparator[2];
  USHORT abReserved2[5];
} COUNTRYINFO, *PCOUNTRYINFO;

APIRET APIENTRY DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci,
                                 PULONG pcbActual);
APIRET APIENTRY DosMapCase(ULONG cb, PCOUNTRYCODE pcc, PCHAR pch);

#ifdef __cplusplus
}
#endif
