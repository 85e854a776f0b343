// Times full refreshes in the real main window: from the refresh command to the moment the
// main window has refilled its view on the final UM_SHOW_FORECAST.
//
//   bench-refresh PROXY_PORT SOURCE RUNS SETTINGS_FILE [URL]
//
// PROXY_PORT is a proxy's on 127.0.0.1, or 0 for a direct connection; URL replaces the
// source's page URL.
//
// Prints one line per run, times in microseconds:
//   "<total> <until Loading...> <connect> <transfer> <parse> <post-process> <finish> <refill>
//    <status> <days>"
// total runs from the command to the refilled view. "Loading..." (the first status after
// "Connecting...") shows once the connection is up and the request sent, so for https the
// second figure is the look-up, the connect and the TLS handshake, and the rest of the run
// is the transfer, the parse and the view. The phases after it come from the worker's own
// clock (the phases in its result): connect ends when the connection stands (from the command: the
// worker's start, the modules, the name look-up, the connect, for https the handshake);
// transfer from there to the reply's last byte (the request sent, the reply read and saved);
// parse to the days read from the page; post-process to the days translated and classified;
// finish to the outcome posted (the file and socket closed, the log line); refill from that
// post to the view refilled on the main thread.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "app/mainwnd.h"
#include "app/tarsel.h"
#include "core/settings.h"
#include "app/refresh.h"
#include "res/resids.h"

#define UM_BENCH_NEXT (WM_USER + 200)

static int proxyPort, source, runs, done, inRun;
static const char *url;
static struct timespec started, loading;
static int loadingSeen;

static long long Micros(const struct timespec &a, const struct timespec &b) {
  return (b.tv_sec - a.tv_sec) * 1000000LL + (b.tv_nsec - a.tv_nsec) / 1000;
}
static long long Nanos(const struct timespec &t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }
// From one phase's end to another's, in microseconds; -1 when the run did not get that far.
static double Between(long long from, long long to) { return from && to ? (to - from) / 1000.0 : -1; }

static MRESULT EXPENTRY BenchDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_BENCH_NEXT) {
    if (done == runs) {
      WinPostMsg(hwnd, WM_CLOSE, 0, 0);
      return 0;
    }
    // A refresh runs until the main window has taken its result; the next command waits.
    if (RefreshRunning()) {
      WinPostMsg(hwnd, UM_BENCH_NEXT, 0, 0);
      return 0;
    }
    inRun = 1;
    loadingSeen = 0;
    clock_gettime(CLOCK_MONOTONIC, &started);
    WinSendMsg(hwnd, WM_COMMAND, MPFROM2SHORT(IDM_SOURCE0 + source, CMDSRC_MENU), 0);
    return 0;
  }
  MRESULT r = MainDlgProc(hwnd, msg, mp1, mp2);
  if (msg == WM_INITDLG) {
    LockSettings();
    strcpy(settings.proxyHost, proxyPort ? "127.0.0.1" : "");
    settings.proxyPort = (uint32_t)proxyPort;
    if (url) snprintf(settings.url[source], sizeof(settings.url[source]), "%s", url);
    settings.charsetCodepage = 0;
    UnlockSettings();
    WinPostMsg(hwnd, UM_BENCH_NEXT, 0, 0);
  } else if (msg == UM_SHOW_STATUS && inRun && !loadingSeen) {
    char status[256] = "";
    WinQueryDlgItemText(hwnd, IDC_STATUS, sizeof(status), status);
    if (strcmp(status, "Connecting...") != 0) {
      loadingSeen = 1;
      clock_gettime(CLOCK_MONOTONIC, &loading);
    }
  } else if (msg == UM_SHOW_FORECAST && inRun) {
    inRun = 0;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char status[256] = "";
    WinQueryDlgItemText(hwnd, IDC_STATUS, sizeof(status), status);
    LockSettings();
    int days = settings.forecast.dayCount;
    UnlockSettings();
    // The main window took the run's result, phases and all, before this message came.
    const RefreshResult *result = LastRefreshResult();
    const RefreshPhases p = result ? result->phases : RefreshPhases{};
    long long start = Nanos(started), end = Nanos(now);
    printf("%lld %lld %.1f %.1f %.1f %.1f %.1f %.1f %s %d\n", Micros(started, now),
           loadingSeen ? Micros(started, loading) : -1LL, Between(start, p.connected),
           Between(p.connected, p.received), Between(p.received, p.parsed),
           Between(p.parsed, p.processed), Between(p.processed, p.posted), Between(p.posted, end),
           status, days);
    fflush(stdout);
    ++done;
    WinPostMsg(hwnd, UM_BENCH_NEXT, 0, 0);
  }
  return r;
}

int main(int argc, char **argv) {
  if (argc != 5 && argc != 6) {
    fprintf(stderr, "usage: bench-refresh PROXY_PORT SOURCE RUNS SETTINGS_FILE [URL]\n");
    return 2;
  }
  proxyPort = atoi(argv[1]);
  source = atoi(argv[2]);
  runs = atoi(argv[3]);
  url = argc == 6 ? argv[5] : nullptr;
  if (source < 0 || source > 2 || runs < 1) return 2;
  settingsPath = argv[4];
  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  hwndMain = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, BenchDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
  if (!hwndMain) return 1;
  WinProcessDlg(hwndMain);
  WinDestroyWindow(hwndMain);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return done == runs ? 0 : 1;
}
