// The hosts and options pages: filled from the settings record when the dialog opens and
// written back on OK.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/config.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/units.h"
#include "net/sourcename.h"
#include "res/resids.h"

// Wipes a buffer that held the password; the compiler may not drop the stores.
static void Wipe(void *buffer, size_t size) {
  volatile unsigned char *p = (volatile unsigned char *)buffer;
  while (size--) *p++ = 0;
}


void FillCodePageList(HWND hwndPage, const ULONG *codePages, ULONG count, ULONG selected) {
  WinSendDlgItemMsg(hwndPage, IDC_CHARSET, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(""));
  if (!codePages) return;
  for (ULONG i = 1; i <= count; ++i) {
    char text[32];
    snprintf(text, sizeof(text), "cp%lu", (unsigned long)codePages[i - 1]);
    WinSendDlgItemMsg(hwndPage, IDC_CHARSET, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                      MPFROMP(text));
    // The empty entry is never selected: with no translation the box starts empty.
    if (codePages[i - 1] == selected)
      WinSendDlgItemMsg(hwndPage, IDC_CHARSET, LM_SELECTITEM, MPFROMSHORT(i),
                        MPFROMLONG(TRUE));
  }
}

// The source buttons' texts from the page's template, read when the page is filled.
static char ownSourceNames[SOURCE_COUNT][SOURCE_NAME_SIZE];

// The upper-case mnemonic letters of the configuration dialog itself, which work whatever
// page shows: its tabs' and its buttons', found from the page through its notebook.
static void QueryDialogMnemonics(HWND page, char *letters, size_t size) {
  size_t n = 0;
  auto add = [&](const char *text) {
    char letter = MnemonicLetter(text);
    if (letter && n + 1 < size) letters[n++] = letter;
  };
  HWND book = WinQueryWindow(page, QW_PARENT);
  HWND dialog = WinQueryWindow(book, QW_PARENT);
  char text[STRING_SIZE];
  auto tabAfter = [&](ULONG id) {
    USHORT order = id == 0 ? BKA_FIRST : BKA_NEXT;
    return (ULONG)LONGFROMMR(
        WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(order, BKA_MAJOR)));
  };
  for (ULONG id = tabAfter(0); id != 0 && id != (ULONG)-1; id = tabAfter(id)) {
    BOOKTEXT tab = {text, sizeof(text)};
    text[0] = '\0';
    if (LONGFROMMR(WinSendMsg(book, BKM_QUERYTABTEXT, MPFROMLONG(id), MPFROMP(&tab)))) add(text);
  }
  static const USHORT buttons[] = {DID_OK, DID_CANCEL};
  for (USHORT id : buttons) {
    text[0] = '\0';
    if (WinQueryDlgItemText(dialog, id, sizeof(text), text)) add(text);
  }
  letters[n] = '\0';
}

// The field of `source` changed: its button takes what the field now fetches as its name.
// The other buttons may change with it, as the three are named together: two that would
// read the same are told apart, and no two share a mnemonic.
void NameSourceButton(int source) {
  HWND hosts = hwndHostsPage;
  if (hosts == NULLHANDLE || source < 0 || source >= SOURCE_COUNT) return;
  char urls[SOURCE_COUNT][sizeof(settings.url[0])];
  const char *fields[SOURCE_COUNT], *own[SOURCE_COUNT];
  for (int i = 0; i < SOURCE_COUNT; ++i) {
    urls[i][0] = '\0';
    WinQueryDlgItemText(hosts, IDC_URL0 + i, sizeof(urls[i]), urls[i]);
    fields[i] = urls[i];
    own[i] = ownSourceNames[i];
  }
  // A source that fetches from elsewhere than its own site is named by that host, or by the
  // place or position typed; its mnemonic is none of the dialog's own. The page's labels
  // carry none.
  char taken[STRING_SIZE];
  QueryDialogMnemonics(hosts, taken, sizeof(taken));
  char names[SOURCE_COUNT][SOURCE_NAME_SIZE];
  NameSources(fields, own, taken, names);
  for (int i = 0; i < SOURCE_COUNT; ++i)
    if (names[i][0] != '\0') WinSetDlgItemText(hosts, IDC_SOURCE0 + i, names[i]);
}

// The panel's two options are offered only while the desktop has a host for the icon.
static void FillPanelOptions(HWND options, const Settings *s) {
  BOOL host = WinQueryStatusHost(WinQueryAnchorBlock(options));
  WinSendDlgItemMsg(options, IDC_SHOWINPANEL, BM_SETCHECK,
                    MPFROMSHORT(s->showInPanel ? 1 : 0), 0);
  WinSendDlgItemMsg(options, IDC_CLOSETOPANEL, BM_SETCHECK,
                    MPFROMSHORT(s->closeToPanel ? 1 : 0), 0);
  WinShowWindow(WinWindowFromID(options, IDC_SHOWINPANEL), host);
  WinShowWindow(WinWindowFromID(options, IDC_CLOSETOPANEL), host);
  WinSendDlgItemMsg(options, IDC_RAINHOURS, SPBM_SETCURRENTVALUE,
                    MPFROMLONG(s->rainHours <= RAIN_HOURS_MAX ? s->rainHours : 0), 0);
  WinSendDlgItemMsg(options, IDC_RAINCHANCE, SPBM_SETCURRENTVALUE,
                    MPFROMLONG(s->rainChance), 0);
}

// What the page holds for the panel; an option not offered keeps its value, and a number out
// of its range leaves its value as it was.
static void CollectPanelOptions(HWND options) {
  if (WinIsWindowVisible(WinWindowFromID(options, IDC_SHOWINPANEL))) {
    settings.showInPanel =
        LONGFROMMR(WinSendDlgItemMsg(options, IDC_SHOWINPANEL, BM_QUERYCHECK, 0, 0)) ? 1 : 0;
    settings.closeToPanel =
        LONGFROMMR(WinSendDlgItemMsg(options, IDC_CLOSETOPANEL, BM_QUERYCHECK, 0, 0)) ? 1 : 0;
  }
  ULONG hours = 0, chance = 0;
  if (LONGFROMMR(WinSendDlgItemMsg(options, IDC_RAINHOURS, SPBM_QUERYVALUE, MPFROMP(&hours),
                                   MPFROM2SHORT(0, SPBQ_UPDATEIFVALID))) &&
      hours <= RAIN_HOURS_MAX)
    settings.rainHours = (uint32_t)hours;
  if (LONGFROMMR(WinSendDlgItemMsg(options, IDC_RAINCHANCE, SPBM_QUERYVALUE, MPFROMP(&chance),
                                   MPFROM2SHORT(0, SPBQ_UPDATEIFVALID))) &&
      chance >= 1 && chance <= 100)
    settings.rainChance = (uint32_t)chance;
}

// A list of units, named by the `count` strings from `firstName` in the order of their
// values, with `selected` chosen; a value out of range chooses the first, the default.
static void FillUnitList(HWND options, ULONG id, ULONG firstName, uint32_t count,
                         uint32_t selected) {
  char text[STRING_SIZE];
  for (uint32_t i = 0; i < count; ++i) {
    if (!LoadStr(firstName + i, text)) text[0] = '\0';
    WinSendDlgItemMsg(options, id, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
  }
  WinSendDlgItemMsg(options, id, LM_SELECTITEM, MPFROMSHORT(selected < count ? selected : 0),
                    MPFROMLONG(TRUE));
}

// The unit a list of `count` units has chosen; `count` when none is.
static uint32_t ChosenUnit(HWND options, ULONG id, uint32_t count) {
  SHORT chosen = (SHORT)SHORT1FROMMR(
      WinSendDlgItemMsg(options, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
  return chosen >= 0 && (uint32_t)chosen < count ? (uint32_t)chosen : count;
}

void FillPages(void) {
  Settings snapshot;
  LockSettings();
  snapshot = settings;
  UnlockSettings();

  HWND hosts = hwndHostsPage, options = hwndOptionsPage;
  char text[sizeof(snapshot.url[0])]; // the longest of the fields it shows

  uint16_t source = snapshot.source;
  WinSendDlgItemMsg(hosts, IDC_SOURCE0, BM_SETCHECK, MPFROMSHORT(source == 0), 0);
  WinSendDlgItemMsg(hosts, IDC_SOURCE1, BM_SETCHECK, MPFROMSHORT(source == 1), 0);
  WinSendDlgItemMsg(hosts, IDC_SOURCE2, BM_SETCHECK, MPFROMSHORT(source != 0 && source != 1),
                    0);

  // The buttons' own names come back when a field returns to its source's own site.
  for (int i = 0; i < SOURCE_COUNT; ++i)
    WinQueryDlgItemText(hosts, IDC_SOURCE0 + i, sizeof(ownSourceNames[i]), ownSourceNames[i]);
  // Setting a field's text names its button too, through the field's EN_CHANGE.
  for (int i = 0; i < SOURCE_COUNT; ++i) {
    WinSendDlgItemMsg(hosts, IDC_URL0 + i, EM_SETTEXTLIMIT,
                      MPFROMSHORT(sizeof(snapshot.url[i]) - 1), 0);
    CopyTextPart(text, sizeof(text), snapshot.url[i], sizeof(snapshot.url[i]) - 1);
    WinSetDlgItemText(hosts, IDC_URL0 + i, text);
  }

  WinSendDlgItemMsg(hosts, IDC_PROXYHOST, EM_SETTEXTLIMIT,
                    MPFROMSHORT(sizeof(snapshot.proxyHost) - 1), 0);
  CopyTextPart(text, sizeof(text), snapshot.proxyHost, sizeof(snapshot.proxyHost) - 1);
  WinSetDlgItemText(hosts, IDC_PROXYHOST, text);

  WinSendDlgItemMsg(hosts, IDC_PROXYPORT, SPBM_SETCURRENTVALUE,
                    MPFROMLONG(snapshot.proxyPort & 0xFFFF), 0);

  WinSendDlgItemMsg(hosts, IDC_PROXYUSER, EM_SETTEXTLIMIT,
                    MPFROMSHORT(sizeof(snapshot.proxyUser) - 1), 0);
  CopyTextPart(text, sizeof(text), snapshot.proxyUser, sizeof(snapshot.proxyUser) - 1);
  WinSetDlgItemText(hosts, IDC_PROXYUSER, text);

  WinSendDlgItemMsg(hosts, IDC_PROXYPASSWORD, EM_SETTEXTLIMIT,
                    MPFROMSHORT(sizeof(snapshot.proxyPassword) - 1), 0);
  CopyTextPart(text, sizeof(text), snapshot.proxyPassword, sizeof(snapshot.proxyPassword) - 1);
  WinSetDlgItemText(hosts, IDC_PROXYPASSWORD, text);
  Wipe(text, sizeof(text));

  uint32_t interval = snapshot.refreshInterval;
  WinSendDlgItemMsg(options, IDC_REFRESHEVERY, SPBM_SETCURRENTVALUE,
                    MPFROMLONG(interval <= REFRESH_INTERVAL_MAX ? interval : 0), 0);

  FillPanelOptions(options, &snapshot);

  WinSendDlgItemMsg(options, IDC_SHOWICON, BM_SETCHECK,
                    MPFROMSHORT((USHORT)snapshot.showIcon), 0);

  HAB anchor = WinQueryAnchorBlock(options);
  ULONG count = WinQueryCpList(anchor, 0, NULL);
  ULONG *codePages = count ? (ULONG *)malloc(count * sizeof(ULONG)) : NULL;
  if (codePages) {
    ULONG got = WinQueryCpList(anchor, count, codePages);
    if (got < count) count = got;
  }
  // A list that could not be allocated leaves only the empty entry.
  FillCodePageList(options, codePages, codePages ? count : 0, snapshot.charsetCodepage);
  free(codePages);

  static const ULONG unitNames[] = {IDS_UNITNAME_C, IDS_UNITNAME_F};
  for (ULONG unit : unitNames) {
    if (!LoadStr(unit, text)) text[0] = '\0';
    WinSendDlgItemMsg(options, IDC_UNITS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
  }
  WinSendDlgItemMsg(options, IDC_UNITS, LM_SELECTITEM, MPFROMSHORT(snapshot.celsius == 0 ? 1 : 0),
                    MPFROMLONG(TRUE));
  FillUnitList(options, IDC_WINDUNIT, IDS_WINDUNITNAME_KMH, WIND_UNIT_COUNT, snapshot.windUnit);
  FillUnitList(options, IDC_RAINUNIT, IDS_RAINUNITNAME_MM, RAIN_UNIT_COUNT, snapshot.rainUnit);

  Wipe(&snapshot, sizeof(snapshot));
}

// The number after "cp", up to the first character that is not a digit.
static ULONG CodePageFromItem(const char *text) {
  if (strlen(text) < 2) return 0;
  ULONG value = 0;
  for (const char *p = text + 2; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (ULONG)(*p - '0');
  return value;
}

void CollectPages(void) {
  HWND hosts = hwndHostsPage, options = hwndOptionsPage;

  // A page that was not created this time has nothing to give back; its fields stay as
  // they are rather than being emptied.
  if (hosts != NULLHANDLE) {
    uint16_t source;
    if (LONGFROMMR(WinSendDlgItemMsg(hosts, IDC_SOURCE0, BM_QUERYCHECK, 0, 0)))
      source = 0;
    else if (LONGFROMMR(WinSendDlgItemMsg(hosts, IDC_SOURCE1, BM_QUERYCHECK, 0, 0)))
      source = 1;
    else
      source = 2;

    // Zeroed, so the bytes after each text are the same zeros every time.
    char url[SOURCE_COUNT][sizeof(settings.url[0])];
    memset(url, 0, sizeof(url));
    for (int i = 0; i < SOURCE_COUNT; ++i)
      WinQueryDlgItemText(hosts, IDC_URL0 + i, sizeof(url[i]), url[i]);

    char proxyHost[sizeof(settings.proxyHost)];
    memset(proxyHost, 0, sizeof(proxyHost));
    WinQueryDlgItemText(hosts, IDC_PROXYHOST, sizeof(proxyHost), proxyHost);
    TrimBlanks(proxyHost);
    size_t hostLength = strlen(proxyHost);
    memset(proxyHost + hostLength, 0, sizeof(proxyHost) - hostLength);

    ULONG proxyPort = 0;
    if (!LONGFROMMR(WinSendDlgItemMsg(hosts, IDC_PROXYPORT, SPBM_QUERYVALUE, MPFROMP(&proxyPort),
                                      MPFROM2SHORT(0, SPBQ_UPDATEIFVALID))))
      proxyPort = DEFAULT_PROXY_PORT;

    char proxyUser[sizeof(settings.proxyUser)], proxyPassword[sizeof(settings.proxyPassword)];
    memset(proxyUser, 0, sizeof(proxyUser));
    memset(proxyPassword, 0, sizeof(proxyPassword));
    WinQueryDlgItemText(hosts, IDC_PROXYUSER, sizeof(proxyUser), proxyUser);
    WinQueryDlgItemText(hosts, IDC_PROXYPASSWORD, sizeof(proxyPassword), proxyPassword);

    // A refresh running now reads these fields; it sees them either all old or all new.
    LockSettings();
    settings.source = source;
    memcpy(settings.url, url, sizeof(settings.url));
    memcpy(settings.proxyHost, proxyHost, sizeof(settings.proxyHost));
    settings.proxyPort = proxyPort;
    memcpy(settings.proxyUser, proxyUser, sizeof(settings.proxyUser));
    memcpy(settings.proxyPassword, proxyPassword, sizeof(settings.proxyPassword));
    UnlockSettings();
    Wipe(proxyPassword, sizeof(proxyPassword));
  }

  if (options != NULLHANDLE) {
    int32_t showIcon =
        LONGFROMMR(WinSendDlgItemMsg(options, IDC_SHOWICON, BM_QUERYCHECK, 0, 0)) ? 1 : 0;

    ULONG codePage = 0;
    SHORT selected = (SHORT)SHORT1FROMMR(
        WinSendDlgItemMsg(options, IDC_CHARSET, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
    if (selected > 0) {
      char item[32];
      item[0] = '\0';
      WinSendDlgItemMsg(options, IDC_CHARSET, LM_QUERYITEMTEXT, MPFROM2SHORT(selected, 32),
                        MPFROMP(item));
      codePage = CodePageFromItem(item);
    }

    USHORT unit = SHORT1FROMMR(
        WinSendDlgItemMsg(options, IDC_UNITS, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));

    // A value that is not a number of minutes in range leaves the interval as it was.
    ULONG interval = 0;
    BOOL intervalRead = (BOOL)LONGFROMMR(WinSendDlgItemMsg(
        options, IDC_REFRESHEVERY, SPBM_QUERYVALUE, MPFROMP(&interval),
        MPFROM2SHORT(0, SPBQ_UPDATEIFVALID)));

    CollectPanelOptions(options);
    // A list with no unit chosen leaves its unit as it was.
    uint32_t windUnit = ChosenUnit(options, IDC_WINDUNIT, WIND_UNIT_COUNT);
    uint32_t rainUnit = ChosenUnit(options, IDC_RAINUNIT, RAIN_UNIT_COUNT);

    LockSettings();
    if (windUnit < WIND_UNIT_COUNT) settings.windUnit = windUnit;
    if (rainUnit < RAIN_UNIT_COUNT) settings.rainUnit = rainUnit;
    settings.showIcon = showIcon;
    settings.charsetCodepage = codePage;
    settings.celsius = unit == 0 ? 1 : 0;
    if (intervalRead && interval <= REFRESH_INTERVAL_MAX)
      settings.refreshInterval = (uint32_t)interval;
    UnlockSettings();
  }
}
