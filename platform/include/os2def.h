// Basic types, handles and message-parameter helpers of the desktop API.
#pragma once
#include <stddef.h>
#include <stdint.h>

#define EXPENTRY
#define APIENTRY

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef char CHAR;
typedef int32_t BOOL;
typedef ULONG APIRET;
typedef void VOID;
typedef void *PVOID;
typedef PVOID *PPVOID;
typedef char *PSZ;
typedef const char *PCSZ;
typedef char *PCH;
typedef char *PCHAR;
typedef ULONG *PULONG;
typedef LONG *PLONG;
typedef USHORT *PUSHORT;
typedef BOOL *PBOOL;
typedef UCHAR *PUCHAR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Every handle is a 32-bit value that the platform checks on each call.
typedef ULONG LHANDLE;
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HPOINTER;
typedef LHANDLE HMODULE;
typedef LHANDLE HPS;
typedef LHANDLE HFILE;
typedef LHANDLE HBITMAP;
typedef ULONG TID;
typedef HWND *PHWND;
typedef HMODULE *PHMODULE;
typedef HFILE *PHFILE;
typedef TID *PTID;
#define NULLHANDLE ((LHANDLE)0)

// Message parameters carry pointers, so they are pointer-sized here.
typedef void *MPARAM;
typedef void *MRESULT;
typedef MRESULT(EXPENTRY *PFNWP)(HWND, ULONG, MPARAM, MPARAM);

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s2) << 16) | (ULONG)(USHORT)(s1)))
#define MPFROMSH2CH(s, c1, c2) MPFROM2SHORT(s, ((USHORT)(UCHAR)(c2) << 8) | (UCHAR)(c1))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(ULONG)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((ULONG)(uintptr_t)(mp) >> 16))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) MPFROM2SHORT(s1, s2)
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(ULONG)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((ULONG)(uintptr_t)(mr) >> 16))
#define PVOIDFROMMR(mr) ((PVOID)(mr))

#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)(USHORT)(h)) << 16))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

// Return codes shared by the control-program and window calls.
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_WRITE_PROTECT 19
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
#define ERROR_OPEN_FAILED 110
#define ERROR_DISK_FULL 112
#define ERROR_INVALID_PARAMETER 87
#define ERROR_MAX_THRD_REACHED 164
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_ALREADY_EXISTS 183
#define ERROR_RESOURCE_NOT_FOUND 1814
#define ERROR_NLS_NO_COUNTRY_FILE 396
#define ERROR_NLS_TABLE_TRUNCATED 402
#define ERROR_NLS_INVALID_CODEPAGE 472
// This platform's own, for what the host's files can be and the system's could not: a name
// that is a pipe, a device or a socket rather than a file; a link that is not followed; a
// file or link that belongs to another user.
#define ERROR_NOT_REGULAR_FILE 1901
#define ERROR_IS_LINK 1902
#define ERROR_NOT_FILE_OWNER 1903
