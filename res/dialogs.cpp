// The dialog templates: the main window, the configuration dialog and its four notebook
// pages, and a day's hours. Positions and sizes are dialog units, origin at the parent's lower
// left corner; item 0 is the frame, the rest are the controls in tab order. Texts are code page 850.
#include "os2.h"
#include "pmres.h"
#include "resids.h"
#include "resources.h"

#define COUNT(a) (USHORT)(sizeof(a) / sizeof((a)[0]))
#define PP(a) a, COUNT(a)
#define NOPP nullptr, 0
#define CTL(d) &(d), (ULONG)sizeof(d)
#define NOCTL nullptr, 0

static const USHORT ID_NONE = IDC_STATICTEXT;

// Every frame asks for this font; the controls inherit it.
static const PRESPARAMTEMPLATE dialogFont[] = {{PP_FONTNAMESIZE, 0, "9.WarpSans"}};

// ---- 250: main window ------------------------------------------------------------------

static const ULONG mainFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_TASKLIST | FCF_ICON;
static const PRESPARAMTEMPLATE containerColors[] = {{PP_BACKGROUNDCOLORINDEX, CLR_WHITE, nullptr}};
static const PRESPARAMTEMPLATE statusColors[] = {{PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY, nullptr}};
static const ENTRYFDATA statusData = {8, 512, 0, 0};

static const DLGITEMTEMPLATE mainItems[] = {
    {IDD_MAIN, WC_FRAME, "Tarsel v1.0",
     WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN | FS_DLGBORDER, 0, 0, 204, 122, PP(dialogFont),
     CTL(mainFrameFlags)},
    {IDC_CONTAINER, WC_CONTAINER, nullptr,
     WS_VISIBLE | WS_TABSTOP | CCS_SINGLESEL | CCS_AUTOPOSITION | CCS_READONLY, 2, 12, 200, 108,
     PP(containerColors), NOCTL},
    {IDC_STATUS, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN | ES_READONLY, 2, 2, 200, 7,
     PP(statusColors), CTL(statusData)},
    // The weather now, over the top of the container, which gives it the room while it is
    // shown (app/view.cpp); hidden while the forecast has no weather now.
    {IDC_NOW, WC_STATIC, "", SS_TEXT | DT_LEFT | DT_WORDBREAK, 2, 112, 200, 8, NOPP, NOCTL},
};

static const DLGTEMPLATE mainDialog = {IDD_MAIN, 0, 850, mainItems, COUNT(mainItems)};

// ---- 256: configuration dialog ---------------------------------------------------------

static const ULONG configFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON;

static const DLGITEMTEMPLATE configItems[] = {
    {IDD_CONFIG, WC_FRAME, "Tarsel Configuration",
     WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN | FS_DLGBORDER, 8, 36, 220, 160,
     PP(dialogFont), CTL(configFrameFlags)},
    {IDC_NOTEBOOK, WC_NOTEBOOK, nullptr,
     WS_VISIBLE | WS_TABSTOP | BKS_BACKPAGESTR | BKS_MAJORTABTOP | BKS_SPIRALBIND |
         BKS_TABBEDDIALOG | BKS_STATUSTEXTCENTER,
     3, 18, 214, 139, NOPP, NOCTL},
    {DID_OK, WC_BUTTON, "~OK", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 65,
     3, 38, 12, NOPP, NOCTL},
    {DID_CANCEL, WC_BUTTON, "~Cancel", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 120, 3,
     38, 12, NOPP, NOCTL},
};

static const DLGTEMPLATE configDialog = {IDD_CONFIG, 0, 850, configItems, COUNT(configItems)};

// ---- notebook pages: borderless, invisible frames the notebook sizes and shows ----------

static const ULONG pageFrameFlags = 0;
#define PAGE_FRAME(id)                                                                       \
  {(USHORT)(id), WC_FRAME, "", WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN, 0, 0, 200, 107, \
   PP(dialogFont), CTL(pageFrameFlags)}

// The labels in front of fields are as wide as the longest of their translations needs
// (tests/res/languages_test.cpp measures them), the same for every language.

// ---- 258: hosts page -------------------------------------------------------------------

static const ENTRYFDATA urlData = {8, 255, 0, 0};
static const ENTRYFDATA shortFieldData = {8, 8, 0, 0};
static const ENTRYFDATA passwordData = {8, 32, 0, 0};
static const SPBCDATA portData = {24, 5, 0, 65535, 0, nullptr};

#define RADIO_STYLE (WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON)
#define URL_STYLE (WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN)
#define FIELD_STYLE (WS_VISIBLE | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN)
#define LABEL_STYLE (WS_VISIBLE | WS_GROUP | SS_TEXT)
#define GROUPBOX_STYLE (WS_VISIBLE | WS_GROUP | SS_GROUPBOX)

static const DLGITEMTEMPLATE hostsItems[] = {
    PAGE_FRAME(IDD_HOSTSPAGE),
    {ID_NONE, WC_STATIC, "Hosts", GROUPBOX_STYLE, 12, 41, 176, 41, NOPP, NOCTL},
    {IDC_SOURCE0, WC_BUTTON, "~usatoday.com", RADIO_STYLE | WS_GROUP, 14, 68, 50, 8, NOPP, NOCTL},
    {IDC_SOURCE1, WC_BUTTON, "~cnn.com", RADIO_STYLE, 14, 56, 50, 8, NOPP, NOCTL},
    {IDC_SOURCE2, WC_BUTTON, "~rambler.ru", RADIO_STYLE, 14, 44, 50, 8, NOPP, NOCTL},
    {IDC_URL0, WC_ENTRYFIELD, "", URL_STYLE, 67, 69, 115, 6, NOPP, CTL(urlData)},
    {IDC_URL1, WC_ENTRYFIELD, "", URL_STYLE, 67, 57, 115, 6, NOPP, CTL(urlData)},
    {IDC_URL2, WC_ENTRYFIELD, "", URL_STYLE, 67, 45, 115, 6, NOPP, CTL(urlData)},
    {ID_NONE, WC_STATIC, "Proxy", GROUPBOX_STYLE, 12, 5, 176, 32, NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "Hostname:", LABEL_STYLE, 14, 22, 30, 7, NOPP, NOCTL},
    {IDC_PROXYHOST, WC_ENTRYFIELD, "", FIELD_STYLE, 48, 23, 77, 6, NOPP, CTL(shortFieldData)},
    {ID_NONE, WC_STATIC, "Port:", LABEL_STYLE, 129, 22, 21, 7, NOPP, NOCTL},
    {IDC_PROXYPORT, WC_SPINBUTTON, "Text",
     WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 152, 22, 32, 10,
     NOPP, CTL(portData)},
    {ID_NONE, WC_STATIC, "User ID:", LABEL_STYLE, 14, 9, 33, 7, NOPP, NOCTL},
    {IDC_PROXYUSER, WC_ENTRYFIELD, "", FIELD_STYLE, 48, 10, 40, 6, NOPP, CTL(shortFieldData)},
    {ID_NONE, WC_STATIC, "Password:", LABEL_STYLE, 92, 9, 41, 7, NOPP, NOCTL},
    {IDC_PROXYPASSWORD, WC_ENTRYFIELD, "", FIELD_STYLE | ES_UNREADABLE, 134, 10, 48, 6, NOPP,
     CTL(passwordData)},
};

static const DLGTEMPLATE hostsDialog = {IDD_HOSTSPAGE, 0, 850, hostsItems, COUNT(hostsItems)};

// ---- 270: options page -----------------------------------------------------------------

static const ENTRYFDATA refreshData = {8, 8, 0, 0};
static const ENTRYFDATA hintData = {8, 124, 0, 0};
// Up to a day, the largest interval the settings file holds (REFRESH_INTERVAL_MAX).
static const SPBCDATA refreshEveryData = {24, 4, 0, 1440, 0, nullptr};

// The rain notice's hours ahead (0: none) and its least chance in percent.
static const SPBCDATA rainHoursData = {24, 2, 0, 12, 0, nullptr};
static const SPBCDATA rainChanceData = {24, 3, 1, 100, 0, nullptr};
#define SPIN_STYLE (WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT)

static const DLGITEMTEMPLATE optionsItems[] = {
    PAGE_FRAME(IDD_OPTIONSPAGE),
    // The minutes between refreshes by themselves, 0 for never. The label is wider than the
    // page's column of labels, so it takes a row of its own, and the field lines up with the
    // fields below it.
    {ID_NONE, WC_STATIC, "Refresh ~every", LABEL_STYLE, 14, 55, 90, 7, NOPP, NOCTL},
    {IDC_REFRESHEVERY, WC_SPINBUTTON, "",
     WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 59, 43, 31, 10,
     NOPP, CTL(refreshEveryData)},
    {ID_NONE, WC_STATIC, "minutes", LABEL_STYLE, 95, 44, 36, 7, NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "Charset:", LABEL_STYLE, 14, 30, 45, 7, NOPP, NOCTL},
    {IDC_CHARSET, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 59, 0, 46, 39,
     NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "Output:", LABEL_STYLE, 110, 30, 29, 7, NOPP, NOCTL},
    {IDC_UNITS, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 141, 16, 47, 23,
     NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "Refresh:", LABEL_STYLE, 14, 17, 45, 7, NOPP, NOCTL},
    {IDC_REFRESHTIME, WC_ENTRYFIELD, "", FIELD_STYLE, 60, 18, 36, 6, NOPP, CTL(refreshData)},
    {IDC_SHOWICON, WC_BUTTON, "Show cloud conditions ~icon",
     WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 100, 17, 90, 8, NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "Hint:", LABEL_STYLE, 14, 4, 45, 7, NOPP, NOCTL},
    {IDC_HINT, WC_ENTRYFIELD, "", FIELD_STYLE, 60, 5, 125, 6, NOPP, CTL(hintData)},
    // Above the rest, last in the tab order, so that every item before them keeps its place:
    // the icon in the desktop's panel, offered only while the desktop has a host for it, and
    // the rain notice.
    {IDC_SHOWINPANEL, WC_BUTTON, "Show in the ~panel",
     WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 14, 85, 76, 8, NOPP, NOCTL},
    {IDC_CLOSETOPANEL, WC_BUTTON, "Clo~se to the panel",
     WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 100, 85, 84, 8, NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "Tell me when rain is likely in the ~next", LABEL_STYLE, 14, 75, 130, 7,
     NOPP, NOCTL},
    {IDC_RAINHOURS, WC_SPINBUTTON, "", SPIN_STYLE, 146, 74, 24, 10, NOPP, CTL(rainHoursData)},
    {ID_NONE, WC_STATIC, "hours", LABEL_STYLE, 173, 75, 26, 7, NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "for a chance of at ~least", LABEL_STYLE, 14, 65, 86, 7, NOPP, NOCTL},
    {IDC_RAINCHANCE, WC_SPINBUTTON, "", SPIN_STYLE, 102, 64, 26, 10, NOPP, CTL(rainChanceData)},
    {ID_NONE, WC_STATIC, "percent", LABEL_STYLE, 131, 65, 40, 7, NOPP, NOCTL},
    // The units of wind and rain, in a row of their own above the rest (the pages are taller
    // by it), last in the tab order.
    {ID_NONE, WC_STATIC, "~Wind:", LABEL_STYLE, 14, 96, 45, 7, NOPP, NOCTL},
    {IDC_WINDUNIT, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 59, 58, 46, 47,
     NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "~Rain:", LABEL_STYLE, 110, 96, 29, 7, NOPP, NOCTL},
    {IDC_RAINUNIT, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 141, 82, 47, 23,
     NOPP, NOCTL},
};

static const DLGTEMPLATE optionsDialog = {IDD_OPTIONSPAGE, 0, 850, optionsItems,
                                          COUNT(optionsItems)};

// ---- 280: Log page ---------------------------------------------------------------------

// No word wrap: long log lines scroll sideways.
static const MLECTLDATA logData = {32, MLFIE_CFTEXT, (ULONG)-1, 0, 0, 0, 0, 0, nullptr};

static const DLGITEMTEMPLATE logItems[] = {
    PAGE_FRAME(IDD_LOGPAGE),
    {IDC_LOG, WC_MLE, "",
     WS_VISIBLE | WS_TABSTOP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL | MLS_READONLY |
         MLS_IGNORETAB,
     14, 4, 171, 77, NOPP, CTL(logData)},
};

static const DLGTEMPLATE logDialog = {IDD_LOGPAGE, 0, 850, logItems, COUNT(logItems)};

// ---- 285: About page -------------------------------------------------------------------

static const PRESPARAMTEMPLATE aboutTitleParams[] = {
    {PP_FOREGROUNDCOLORINDEX, CLR_BLACK, nullptr},
    {PP_FONTNAMESIZE, 0, "12.Times New Roman Bold"},
};
static const PRESPARAMTEMPLATE aboutAuthorParams[] = {{PP_FONTNAMESIZE, 0, "10.System Proportional"}};
static const PRESPARAMTEMPLATE aboutContactParams[] = {{PP_FONTNAMESIZE, 0, "9.WarpSans"}};
static const PRESPARAMTEMPLATE aboutHomeParams[] = {{PP_FOREGROUNDCOLORINDEX, CLR_BLUE, nullptr}};

#define CENTRED_STYLE (WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER)
#define CENTRED_WRAP_STYLE (CENTRED_STYLE | DT_WORDBREAK)

static const DLGITEMTEMPLATE aboutItems[] = {
    PAGE_FRAME(IDD_ABOUTPAGE),
    {ID_NONE, WC_STATIC, "Tarsel v1.0 for OS/2 PM", CENTRED_STYLE, 12, 69, 176, 10,
     PP(aboutTitleParams), NOCTL},
    // A box four units high draws the rule under the title.
    {ID_NONE, WC_STATIC, "", GROUPBOX_STYLE, 12, 68, 176, 4, NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "Written by the Tarsel project\nand its contributors\n", CENTRED_WRAP_STYLE,
     12, 47, 176, 16, PP(aboutAuthorParams), NOCTL},
    {ID_NONE, WC_STATIC, "Questions and reports: tarsel@tarsel.invalid\nNews: news.tarsel.invalid",
     CENTRED_WRAP_STYLE, 12, 30, 176, 14, PP(aboutContactParams), NOCTL},
    {ID_NONE, WC_STATIC,
     "THIS SOFTWARE COMES WITH ABSOLUTELY NO WARRANTY! USE AT YOUR OWN RISK!", CENTRED_WRAP_STYLE,
     12, 15, 176, 13, NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "http://www.tarsel.invalid/", CENTRED_STYLE, 12, 2, 176, 8,
     PP(aboutHomeParams), NOCTL},
};

static const DLGTEMPLATE aboutDialog = {IDD_ABOUTPAGE, 0, 850, aboutItems, COUNT(aboutItems)};

// ---- 300: a day's hours ----------------------------------------------------------------

// The graph and the list of the hours side by side, the day's sunrise and sunset above them.
// A day without hours shows the text that says so in their place. The list is the first tab
// stop, so a screen reader starts on the first hour.
static const ULONG dayFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON;

static const DLGITEMTEMPLATE dayItems[] = {
    {IDD_DAYDETAILS, WC_FRAME, "Day details",
     WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN | FS_DLGBORDER, 0, 0, 330, 150,
     PP(dialogFont), CTL(dayFrameFlags)},
    {ID_NONE, WC_STATIC, "Sunrise:", LABEL_STYLE, 6, 136, 62, 8, NOPP, NOCTL},
    {IDC_SUNRISE, WC_STATIC, "", LABEL_STYLE, 70, 136, 30, 8, NOPP, NOCTL},
    {ID_NONE, WC_STATIC, "Sunset:", LABEL_STYLE, 104, 136, 62, 8, NOPP, NOCTL},
    {IDC_SUNSET, WC_STATIC, "", LABEL_STYLE, 168, 136, 30, 8, NOPP, NOCTL},
    {IDC_GRAPHLABEL, WC_STATIC, "Temperature and chance of rain", LABEL_STYLE, 6, 124, 150, 8,
     NOPP, NOCTL},
    {IDC_HOURGRAPH, WC_HOURGRAPH, nullptr, WS_VISIBLE, 6, 22, 150, 100, NOPP, NOCTL},
    {IDC_HOURSLABEL, WC_STATIC, "~Hours", LABEL_STYLE, 162, 124, 162, 8, NOPP, NOCTL},
    {IDC_HOURLIST, WC_LISTBOX, nullptr, WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL, 162, 22, 162,
     100, NOPP, NOCTL},
    {IDC_NOHOURS, WC_STATIC, "No hours are known for this day.",
     WS_GROUP | SS_TEXT | DT_CENTER | DT_WORDBREAK, 6, 66, 318, 18, NOPP, NOCTL},
    {DID_OK, WC_BUTTON, "~Close", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT,
     146, 4, 38, 12, NOPP, NOCTL},
};

static const DLGTEMPLATE dayDialog = {IDD_DAYDETAILS, 0, 850, dayItems, COUNT(dayItems)};

const DLGTEMPLATE *const appDialogs[] = {
    &mainDialog, &configDialog, &hostsDialog, &optionsDialog, &logDialog, &aboutDialog, &dayDialog,
};
const ULONG appDialogCount = sizeof(appDialogs) / sizeof(appDialogs[0]);
