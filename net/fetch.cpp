// The refresh: StartRefresh on the main thread, FetchThread on the retrieval worker.
//
// The worker shares the settings record with the main thread and the configuration dialog.
// It copies what it reads (source, the URL, the proxy, the charset code page) under the
// record's lock when it starts, so a change confirmed during a run applies to the next one;
// it works on its own record and publishes statusText, the forecast and lastRefreshFailed
// under the lock, just before each message that makes the main window read them.
//
// The main window never kills the worker. When it closes during a run it asks the worker to
// stop (StopRefresh): every blocking socket call then fails at once, and the worker cleans
// up what it holds, releases the modules and posts nothing more.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/eventlog.h"
#include "app/settings.h"
#include "app/tarsel.h"
#include "net/classify.h"
#include "net/fetch.h"
#include "net/tcpip.h"
#include "parsers/parsers.h"
#include "res/resids.h"

#define TRANSFER_SIZE 2048
#define TEXT_SIZE 256

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

static int32_t RefreshRunning(void) { return __atomic_load_n(&refreshRunning, __ATOMIC_ACQUIRE); }
static void SetRefreshRunning(int32_t value) {
  __atomic_store_n(&refreshRunning, value, __ATOMIC_RELEASE);
}

void StartRefresh(HWND hwnd, ULONG command) {
  if (RefreshRunning()) {
    ShowErrorText("Refresh is running now!");
    return;
  }
  SetRefreshRunning(1);
  LockSettings();
  settings.forecast.dayCount = 0;
  settings.source = command == IDM_SOURCE0 ? 0 : command == IDM_SOURCE1 ? 1 : 2;
  UnlockSettings();

  APIRET rc = DosCreateThread(&workerTid, FetchThread, (ULONG)hwnd, 0, 0xFFFF);
  if (rc == NO_ERROR) return;

  LockSettings();
  settings.lastRefreshFailed = 1;
  UnlockSettings();
  SetRefreshRunning(0);
  char format[TEXT_SIZE];
  if (!LoadStr(IDS_CREATETHREAD, format)) return;
  char text[TEXT_SIZE];
  snprintf(text, sizeof(text), format, (unsigned long)rc);
  LockSettings();
  memcpy(settings.statusText, text, sizeof(text));
  UnlockSettings();
  LogEvent(text);
  LockSettings();
  settings.statusText[0] = '\0';
  settings.forecast.dayCount = 0;
  UnlockSettings();
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Copies at most size - 1 bytes of src and terminates.
static void CopyText(char *dst, const char *src, size_t size) {
  size_t n = strlen(src);
  if (n >= size) n = size - 1;
  memcpy(dst, src, n);
  dst[n] = '\0';
}

static int StartsWithHttp(const char *s) {
  static const char scheme[] = "http://";
  for (int i = 0; i < 7; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != scheme[i]) return 0;
  }
  return 1;
}

// Makes the worker's current status text the one the main window shows next.
static void ShowStatus(HWND hwnd, const SettingsRecord *work) {
  LockSettings();
  memcpy(settings.statusText, work->statusText, sizeof(settings.statusText));
  UnlockSettings();
  WinPostMsg(hwnd, UM_SHOW_STATUS, 0, 0);
}

// Formats string `id` with one number into the worker's status text. The number is taken
// before the string is loaded, so an errno is the one the failed call left.
static void FailWith(SettingsRecord *work, char *transfer, ULONG id, int code) {
  if (!LoadStr(id, transfer)) transfer[0] = '\0';
  snprintf(work->statusText, sizeof(work->statusText), transfer, code);
}

static void FailWithUnsigned(SettingsRecord *work, char *transfer, ULONG id, unsigned long code) {
  if (!LoadStr(id, transfer)) transfer[0] = '\0';
  snprintf(work->statusText, sizeof(work->statusText), transfer, code);
}

void APIENTRY FetchThread(ULONG hwndNotify) {
  HWND hwnd = (HWND)hwndNotify;
  SettingsRecord work;
  char pageHost[TEXT_SIZE];
  char target[TEXT_SIZE];
  char path[TEXT_SIZE];
  char addressText[TEXT_SIZE];
  char url[sizeof(settings.url[0])];
  char tempName[TEXT_SIZE];
  char *transfer = nullptr;
  char *host;
  char *slash;
  FILE *page = nullptr;
  int sock = -1;
  int proxy;
  USHORT port;
  ULONG address;
  sockaddr_in32 local, remote;
  hostent32 *entry;
  int n;
  int parserFailed = 0;
  int error;
  const char *text;
  ULONG rc;

  memset(&work, 0, sizeof(work));
  tempName[0] = '\0';
  LockSettings();
  work.source = settings.source;
  if (work.source <= 2) memcpy(work.url[work.source], settings.url[work.source], sizeof(url));
  memcpy(work.proxyHost, settings.proxyHost, sizeof(work.proxyHost));
  work.proxyPort = settings.proxyPort;
  work.charsetCodepage = settings.charsetCodepage;
  settings.lastRefreshFailed = 1;
  UnlockSettings();
  work.proxyHost[sizeof(work.proxyHost) - 1] = '\0';
  if (work.source <= 2)
    CopyText(url, work.url[work.source], sizeof(url));
  else
    url[0] = '\0';

  // 1, 2
  work.lastRefreshFailed = 1;
  transfer = (char *)malloc(TRANSFER_SIZE);
  if (!transfer) {
    LoadStr(IDS_NOMEMORY, work.statusText);
    goto end;
  }

  // 3
  if (!LoadTcpIp(work)) goto end;

  // 4: the URL split
  CopyText(transfer, url, TRANSFER_SIZE);
  host = StartsWithHttp(transfer) ? transfer + 7 : transfer;
  slash = strchr(host, '/');
  if (slash) *slash = '\0';
  CopyText(pageHost, host, sizeof(pageHost));
  path[0] = '/';
  CopyText(path + 1, slash ? slash + 1 : "", sizeof(path) - 1);

  // 5
  if (DosThreadStopRequested()) goto end;
  LoadStr(IDS_CONNECTING, work.statusText);
  ShowStatus(hwnd, &work);

  // 6, 7
  tcpIpProcs.sock_init();
  proxy = work.proxyHost[0] != '\0';
  if (proxy) {
    CopyText(target, work.proxyHost, sizeof(target));
    port = (USHORT)(work.proxyPort & 0xFFFF);
  } else {
    CopyText(target, pageHost, sizeof(target));
    port = 80;
  }
  port = (USHORT)tcpIpProcs.bswap((ULONG)port);

  // 8
  if (tcpIpProcs.inet_addr(target) == INADDR_NONE) {
    entry = (hostent32 *)tcpIpProcs.gethostbyname(target);
    if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) {
      FailWith(&work, transfer, IDS_BADHOSTLOOKUP, tcpIpProcs.tcp_h_errno());
      goto end;
    }
    memcpy(&address, entry->h_addr_list[0], 4);
    text = tcpIpProcs.inet_ntoa(address);
    CopyText(addressText, text ? text : "", sizeof(addressText));
  } else {
    CopyText(addressText, target, sizeof(addressText));
  }

  // 9
  if (DosThreadStopRequested()) goto end;
  sock = tcpIpProcs.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (sock < 0) {
    FailWith(&work, transfer, IDS_SOCKETERROR, tcpIpProcs.sock_errno());
    goto end;
  }

  // 10
  memset(&local, 0, sizeof(local));
  local.sin_family = AF_INET;
  if (tcpIpProcs.bind(sock, &local, sizeof(local)) < 0) {
    FailWith(&work, transfer, IDS_BINDERROR, tcpIpProcs.sock_errno());
    goto end;
  }

  // 11
  memset(&remote, 0, sizeof(remote));
  remote.sin_family = AF_INET;
  remote.sin_port = port;
  remote.sin_addr = tcpIpProcs.inet_addr(addressText);
  if (tcpIpProcs.connect(sock, &remote, sizeof(remote)) < 0) {
    FailWith(&work, transfer, IDS_CONNECTERROR, tcpIpProcs.sock_errno());
    goto end;
  }

  // 12: the request; the proxy's user and password never leave the program
  if (!LoadStr(IDS_REQUEST, addressText)) addressText[0] = '\0';
  snprintf(transfer, TRANSFER_SIZE, addressText, proxy ? url : path, proxy ? "Proxy-" : "",
           pageHost, 80);

  // 13
  if (tcpIpProcs.send(sock, transfer, (int)strlen(transfer), 0) < 0) {
    FailWith(&work, transfer, IDS_SENDERROR, tcpIpProcs.sock_errno());
    goto end;
  }

  // 14: a fresh name, created exclusively and for the owner only
  if (DosCreateTempFile(tempName, sizeof(tempName), &page) != NO_ERROR) {
    error = errno;
    FailWith(&work, transfer, IDS_FOPENERROR, error);
    goto end;
  }
  setvbuf(page, nullptr, _IOFBF, 65536);

  // 15
  if (DosThreadStopRequested()) goto end;
  LoadStr(IDS_LOADING, work.statusText);
  ShowStatus(hwnd, &work);

  // 16: straight to the file, chunk by chunk
  for (;;) {
    n = tcpIpProcs.recv(sock, transfer, TRANSFER_SIZE, 0);
    if (n == 0) break;
    if (n < 0) {
      FailWith(&work, transfer, IDS_RECVERROR, tcpIpProcs.sock_errno());
      goto end;
    }
    fwrite(transfer, 1, (size_t)n, page);
  }
  // A page cut short by a full disk would parse as fewer days and pass for a good run.
  if (fflush(page) != 0 || ferror(page)) {
    error = errno;
    FailWith(&work, transfer, IDS_FOPENERROR, error);
    goto end;
  }

  // 17
  page = freopen(tempName, "r", page);
  if (!page) {
    error = errno;
    FailWith(&work, transfer, IDS_FOPENERROR, error);
    goto end;
  }
  // The source 0 parser reads the page from the start once per day it finds.
  setvbuf(page, nullptr, _IOFBF, 65536);

  // 18, 19
  if (DosThreadStopRequested()) goto end;
  LoadStr(IDS_PARSING, work.statusText);
  ShowStatus(hwnd, &work);
  memset(work.forecast.days, 0, sizeof(work.forecast.days));

  // 20: a parser reports a marker it could not load in the shared record; the worker clears
  // the flag first so that report can be told from its own.
  if (work.source <= 2) {
    LockSettings();
    settings.lastRefreshFailed = 0;
    UnlockSettings();
    if (work.source == 0)
      work.forecast.dayCount = ParseSource0Page(page, work.forecast.days);
    else if (work.source == 1)
      work.forecast.dayCount = ParseSource1Page(page, work.forecast.days);
    else
      work.forecast.dayCount = ParseSource2Page(page, work.forecast.days);
    LockSettings();
    if (settings.lastRefreshFailed) {
      // The report goes to the log; the status line keeps "Parsing..." until "Error.".
      parserFailed = 1;
      memcpy(transfer, settings.statusText, sizeof(settings.statusText));
      memcpy(settings.statusText, work.statusText, sizeof(settings.statusText));
      memcpy(work.statusText, transfer, sizeof(work.statusText));
      work.statusText[sizeof(work.statusText) - 1] = '\0';
    }
    settings.lastRefreshFailed = 1;
    UnlockSettings();
    if (work.forecast.dayCount < 0) work.forecast.dayCount = 0;
    if (work.forecast.dayCount > 10) work.forecast.dayCount = 10;
  }
  if (parserFailed) goto end;

  // 21, 22
  rc = TranslateDays(&work);
  if (rc != 0) {
    FailWithUnsigned(&work, transfer, IDS_QUERYCTRYINFO, rc);
    goto end;
  }
  ClassifyDays(&work);

  // 23
  fclose(page);
  page = nullptr;
  remove(tempName);
  tempName[0] = '\0';
  tcpIpProcs.soclose(sock);
  sock = -1;

  // 24
  work.lastRefreshFailed = 0;
  snprintf(work.statusText, sizeof(work.statusText), "GET %s", url);

end:
  // The file goes before the socket, on every path.
  if (page) fclose(page);
  if (tempName[0]) remove(tempName);
  if (sock >= 0) tcpIpProcs.soclose(sock);
  FreeTcpIp();

  if (!DosThreadStopRequested()) {
    LogEvent(work.statusText);
    LockSettings();
    if (work.lastRefreshFailed) {
      settings.forecast.dayCount = 0;
      CopyText(settings.statusText, "Error.", sizeof(settings.statusText));
    } else {
      memcpy(&settings.forecast, &work.forecast, sizeof(settings.forecast));
      CopyText(settings.statusText, "Done.", sizeof(settings.statusText));
    }
    settings.lastRefreshFailed = work.lastRefreshFailed;
    UnlockSettings();
    WinPostMsg(hwnd, UM_SHOW_STATUS, 0, 0);
    WinPostMsg(hwnd, UM_SHOW_FORECAST, 0, 0);
  }
  free(transfer);
  SetRefreshRunning(0);
}

void StopRefresh(void) {
  if (!RefreshRunning()) return;
  TID tid = workerTid;
  DosRequestThreadStop(tid);
  // Bounded: the close goes on after a second whatever the worker is doing.
  for (int waited = 0; waited < 1000; waited += 10) {
    TID t = tid;
    if (DosWaitThread(&t, DCWW_NOWAIT) != ERROR_THREAD_NOT_TERMINATED) return;
    DosSleep(10);
  }
}
