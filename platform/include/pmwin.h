// Window manager, message queue, dialogs, controls and menus.
#pragma once
#include "os2def.h"

#ifdef __cplusplus
extern "C" {
#endif

// Special window handles.
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_SETWINDOWPARAMS 0x000B
#define WM_QUERYWINDOWPARAMS 0x000C
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_CONTROL 0x0030
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
// WM_CLOSE's mp1 is 0 from a close button. The end of a session (a logout's or a service
// manager's signal) sends it with mp1 = MPFROMSHORT(CLOSE_SESSIONEND), and the program then
// ends even where its close button would only hide its window (an addition of this platform).
#define CLOSE_SESSIONEND 1
#define WM_QUIT 0x002A
#define WM_SETICON 0x0039
#define WM_QUERYICON 0x003A
#define WM_INITDLG 0x003B
// Sent to the program's frames when the desktop's session manager asks it to save its state,
// before the session ends: a window saves then what its close would save.
#define WM_SAVEAPPLICATION 0x003E
#define WM_CHAR 0x007A
// WM_CHAR: mp1 low word the KC_* flags, mp2 high word the virtual key. A dialog hears of the
// function keys that none of its controls uses; its procedure answers TRUE for one it took.
#define KC_VIRTUALKEY 0x0002
#define KC_KEYUP 0x0040
#define VK_F1 0x20
#define VK_F5 0x24
#define VK_F12 0x2B
#define WM_USER 0x1000

// Window styles.
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

// Frame styles and creation flags.
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL

#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_CLOSEBUTTON 0x04000000UL

// Sources of a WM_COMMAND, in the low half of its mp2.
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

// Dialog item ids and results.
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// Window classes. The platform knows them by these numbers.
#define WC_FRAME ((PSZ)(uintptr_t)0xffff0001UL)
#define WC_COMBOBOX ((PSZ)(uintptr_t)0xffff0002UL)
#define WC_BUTTON ((PSZ)(uintptr_t)0xffff0003UL)
#define WC_MENU ((PSZ)(uintptr_t)0xffff0004UL)
#define WC_STATIC ((PSZ)(uintptr_t)0xffff0005UL)
#define WC_ENTRYFIELD ((PSZ)(uintptr_t)0xffff0006UL)
#define WC_LISTBOX ((PSZ)(uintptr_t)0xffff0007UL)
#define WC_MLE ((PSZ)(uintptr_t)0xffff000AUL)
#define WC_SPINBUTTON ((PSZ)(uintptr_t)0xffff0020UL)
#define WC_CONTAINER ((PSZ)(uintptr_t)0xffff0025UL)
#define WC_NOTEBOOK ((PSZ)(uintptr_t)0xffff0028UL)
#define WC_CLASSID(psz) ((ULONG)(uintptr_t)(psz))

// WinQueryWindow / WinSetWindowBits.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QWL_STYLE (-2)

// WinSetWindowPos flags.
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

// Message box styles and results.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x0030
#define MB_INFORMATION MB_ICONASTERISK
#define MB_ICONHAND 0x0040
#define MB_ERROR MB_ICONHAND
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_ENTER 9
#define MBID_ERROR 0xffff

// Presentation parameters and colours.
#define PP_FOREGROUNDCOLOR 1L
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_FONTNAMESIZE 15L

#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L
#define SYSCLR_DIALOGBACKGROUND (-37L)
#define SYSCLR_WINDOW (-23L)
#define SYSCLR_WINDOWTEXT (-21L)

// Static control styles.
#define SS_TEXT 0x0001L
#define SS_GROUPBOX 0x0002L
#define SS_ICON 0x0003L
#define SS_BITMAP 0x0004L
#define SS_FGNDRECT 0x0005L
#define SS_HALFTONERECT 0x0006L
#define SS_BKGNDRECT 0x0007L
#define SS_FGNDFRAME 0x0008L
#define SS_AUTOSIZE 0x0040L

// Text drawing flags (also the alignment bits of static texts).
#define DT_LEFT 0x00000000UL
#define DT_QUERYEXTENT 0x00000002UL
#define DT_UNDERSCORE 0x00000010UL
#define DT_STRIKEOUT 0x00000020UL
#define DT_TEXTATTRS 0x00000040UL
#define DT_EXTERNALLEADING 0x00000080UL
#define DT_CENTER 0x00000100UL
#define DT_RIGHT 0x00000200UL
#define DT_TOP 0x00000000UL
#define DT_VCENTER 0x00000400UL
#define DT_BOTTOM 0x00000800UL
#define DT_HALFTONE 0x00001000UL
#define DT_MNEMONIC 0x00002000UL
#define DT_WORDBREAK 0x00004000UL
#define DT_ERASERECT 0x00008000UL

// Buttons.
#define BS_PUSHBUTTON 0L
#define BS_CHECKBOX 1L
#define BS_AUTOCHECKBOX 2L
#define BS_RADIOBUTTON 3L
#define BS_AUTORADIOBUTTON 4L
#define BS_3STATE 5L
#define BS_AUTO3STATE 6L
#define BS_USERBUTTON 7L
#define BS_PRIMARYSTYLES 0x000FL
#define BS_HELP 0x0100L
#define BS_DEFAULT 0x0400L
#define BS_NOPOINTERFOCUS 0x0800L
#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126
#define BN_CLICKED 1

// Entry fields.
#define ES_LEFT 0x00000000UL
#define ES_CENTER 0x00000001UL
#define ES_RIGHT 0x00000002UL
#define ES_AUTOSCROLL 0x00000004UL
#define ES_MARGIN 0x00000008UL
#define ES_AUTOTAB 0x00000010UL
#define ES_READONLY 0x00000020UL
#define ES_COMMAND 0x00000040UL
#define ES_UNREADABLE 0x00000080UL
#define ES_AUTOSIZE 0x00000200UL
#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
// Notification in WM_CONTROL: the field's text changed, typed or set; mp2 is the field.
#define EN_CHANGE 0x0004

typedef struct _ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

// Spin buttons.
#define SPBS_ALLCHARACTERS 0x00000000UL
#define SPBS_NUMERICONLY 0x00000001UL
#define SPBS_READONLY 0x00000002UL
#define SPBS_MASTER 0x00000010UL
#define SPBS_SERVANT 0x00000000UL
#define SPBS_JUSTDEFAULT 0x00000000UL
#define SPBS_JUSTLEFT 0x00000008UL
#define SPBS_JUSTRIGHT 0x00000004UL
#define SPBS_JUSTCENTER 0x0000000CUL
#define SPBS_NOBORDER 0x00000020UL
#define SPBS_FASTSPIN 0x00000100UL
#define SPBS_PADWITHZEROS 0x00000080UL
#define SPBM_OVERRIDESETLIMITS 0x0200
#define SPBM_QUERYLIMITS 0x0201
#define SPBM_SETTEXTLIMIT 0x0202
#define SPBM_SPINUP 0x0203
#define SPBM_SPINDOWN 0x0204
#define SPBM_QUERYVALUE 0x0205
#define SPBM_SETARRAY 0x0206
#define SPBM_SETLIMITS 0x0207
#define SPBM_SETCURRENTVALUE 0x0208
#define SPBM_SETMASTER 0x0209
#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE 1
#define SPBQ_DONOTUPDATE 3

typedef struct _SPBCDATA {
  ULONG cbSize;
  ULONG ulTextLimit;
  LONG lLowerLimit;
  LONG lUpperLimit;
  ULONG idMasterSpb;
  PVOID pHWXCtlData;
} SPBCDATA, *PSPBCDATA;

// List boxes and combo boxes.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0004L
#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)
#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_DELETEALL 0x016E
// A list box with one selection at most; LS_HORZSCROLL scrolls its long items sideways.
#define LS_HORZSCROLL 0x00000008UL

// The hour graph, an addition of this platform: the hours of one day drawn as the line of
// their temperatures over the bars of their chances of rain, the day's hours along the bottom,
// the temperatures' scale on the left and the chance's on the right, in the desktop's colours.
// It takes no input. HGM_SETDATA, mp1 = PHOURGRAPHDATA, mp2 = 0: the graph copies the points
// and draws them anew; TRUE, or FALSE for a bad record (the graph keeps what it showed).
// HGM_QUERYPOINTCOUNT: the number of points it shows.
#define WC_HOURGRAPH ((PSZ)(uintptr_t)0xffff0040UL)
#define HGM_SETDATA 0x0590
#define HGM_QUERYPOINTCOUNT 0x0591
typedef struct _HOURPOINT {
  LONG minute;        // minutes after midnight, 0 to 1440: where the point stands
  float temperature;  // in the unit pszUnit names; NAN: not known, a gap in the line
  float chance;       // the chance of rain in percent, 0 to 100; NAN: no bar
} HOURPOINT, *PHOURPOINT;
typedef struct _HOURGRAPHDATA {
  ULONG cb;           // sizeof(HOURGRAPHDATA)
  ULONG cPoints;      // at most HOURGRAPH_MAXPOINTS, in the order of their minutes
  const HOURPOINT *aPoints;
  PCSZ pszUnit;       // written after the figures of the temperatures' scale ("\xF8C"); may be null
} HOURGRAPHDATA, *PHOURGRAPHDATA;
#define HOURGRAPH_MAXPOINTS 100

// Multi-line entry fields.
#define MLS_WORDWRAP 0x00000001UL
#define MLS_BORDER 0x00000002UL
#define MLS_VSCROLL 0x00000004UL
#define MLS_HSCROLL 0x00000008UL
#define MLS_READONLY 0x00000010UL
#define MLS_IGNORETAB 0x00000020UL
#define MLS_DISABLEUNDO 0x00000040UL
#define MLFIE_CFTEXT 0
#define MLFIE_NOTRANS 1
#define MLFIE_WINFMT 2
#define MLM_SETTEXTLIMIT 0x01B0
#define MLM_QUERYTEXTLIMIT 0x01B1
#define MLM_SETFORMATRECT 0x01B2
#define MLM_FORMAT 0x01BA
#define MLM_SETIMPORTEXPORT 0x01BC
#define MLM_IMPORT 0x01BD
#define MLM_EXPORT 0x01BE
#define MLM_QUERYTEXTLENGTH 0x01C2
#define MLM_QUERYFORMATTEXTLENGTH 0x01C3
typedef LONG IPT;
typedef IPT *PIPT;

typedef struct _MLECTLDATA {
  USHORT cbCtlData;
  USHORT afIEFormat;
  ULONG cchText;
  IPT iptAnchor;
  IPT iptCursor;
  LONG cxFormat;
  LONG cyFormat;
  ULONG afFormatFlags;
  USHORT *pHWXCtlData;
} MLECTLDATA, *PMLECTLDATA;

// Menus.
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_MULTMENU 0x0020
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK 0x0400
#define MIS_BREAKSEPARATOR 0x0800
#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000
#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)
#define MS_ACTIONBAR 0x00000001UL
#define MS_TITLEBUTTON 0x00000002UL
#define MS_VERTICALFLIP 0x00000004UL
#define MS_CONDITIONALCASCADE 0x00000040UL
#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018A
#define MM_QUERYITEMTEXT 0x018B
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMHANDLE 0x018D
#define MM_SETITEMTEXT 0x018E
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193
#define MM_QUERYDEFAULTITEMID 0x0431
#define MM_SETDEFAULTITEMID 0x0432
#define PU_POSITIONONITEM 0x0001
#define PU_HCONSTRAIN 0x0002
#define PU_VCONSTRAIN 0x0004
#define PU_NONE 0x0000
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM 0x0020
#define PU_MOUSEBUTTON1 0x0040
#define PU_MOUSEBUTTON2 0x0080
#define PU_MOUSEBUTTON3 0x0100
#define PU_KEYBOARD 0x0200

typedef struct _MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
} MENUITEM, *PMENUITEM;

// Containers.
#define CCS_EXTENDSEL 0x00000001UL
#define CCS_MULTIPLESEL 0x00000002UL
#define CCS_SINGLESEL 0x00000004UL
#define CCS_AUTOPOSITION 0x00000008UL
#define CCS_VERIFYPOINTERS 0x00000010UL
#define CCS_READONLY 0x00000020UL
#define CCS_MINIRECORDCORE 0x00000040UL
#define CV_TEXT 0x00000001UL
#define CV_NAME 0x00000002UL
#define CV_ICON 0x00000004UL
#define CV_DETAIL 0x00000008UL
#define CV_FLOW 0x00000010UL
#define CV_MINI 0x00000020UL
#define CV_TREE 0x00000040UL
#define CA_CONTAINERTITLE 0x00000200UL
#define CA_TITLESEPARATOR 0x00000400UL
#define CA_TITLELEFT 0x00000800UL
#define CA_TITLERIGHT 0x00001000UL
#define CA_TITLECENTER 0x00000000UL
#define CA_OWNERDRAW 0x00002000UL
#define CA_DETAILSVIEWTITLES 0x00008000UL
#define CA_ORDEREDTARGETEMPH 0x00010000UL
#define CA_DRAWBITMAP 0x00020000UL
#define CA_DRAWICON 0x00040000UL
#define CA_TITLEREADONLY 0x00080000UL
#define CFA_LEFT 0x00000001UL
#define CFA_RIGHT 0x00000002UL
#define CFA_CENTER 0x00000004UL
#define CFA_TOP 0x00000008UL
#define CFA_VCENTER 0x00000010UL
#define CFA_BOTTOM 0x00000020UL
#define CFA_INVISIBLE 0x00000040UL
#define CFA_BITMAPORICON 0x00000100UL
#define CFA_SEPARATOR 0x00000200UL
#define CFA_HORZSEPARATOR 0x00000400UL
#define CFA_STRING 0x00000800UL
#define CFA_OWNER 0x00001000UL
#define CFA_DATE 0x00002000UL
#define CFA_TIME 0x00004000UL
#define CFA_FIREADONLY 0x00008000UL
#define CFA_FITITLEREADONLY 0x00010000UL
#define CFA_ULONG 0x00020000UL
#define CMA_TOP 0x00000001UL
#define CMA_BOTTOM 0x00000002UL
#define CMA_LEFT 0x00000004UL
#define CMA_RIGHT 0x00000008UL
#define CMA_FIRST ((PVOID)(uintptr_t)0x0010)
#define CMA_LAST ((PVOID)(uintptr_t)0x0020)
#define CMA_END ((PVOID)(uintptr_t)0x0040)
#define CMA_PREV 0x0080
#define CMA_NEXT 0x0100
#define CMA_FREE 0x0001
#define CMA_INVALIDATE 0x0002
#define CMA_CNRTITLE 0x00000001UL
#define CMA_PDELTA 0x00000002UL
#define CMA_FLWINDOWATTR 0x00000004UL
#define CMA_PSORTRECORD 0x00000008UL
#define CM_ALLOCDETAILFIELDINFO 0x0330
#define CM_ALLOCRECORD 0x0331
#define CM_ARRANGE 0x0332
#define CM_ERASERECORD 0x0333
#define CM_FILTER 0x0334
#define CM_FREEDETAILFIELDINFO 0x0335
#define CM_FREERECORD 0x0336
#define CM_HORZSCROLLSPLITWINDOW 0x0337
#define CM_INSERTDETAILFIELDINFO 0x0338
#define CM_INSERTRECORD 0x0339
#define CM_INVALIDATEDETAILFIELDINFO 0x033A
#define CM_INVALIDATERECORD 0x033B
#define CM_PAINTBACKGROUND 0x033C
#define CM_QUERYCNRINFO 0x033D
#define CM_QUERYDETAILFIELDINFO 0x033E
#define CM_QUERYDRAGIMAGE 0x033F
#define CM_QUERYRECORD 0x0340
#define CM_QUERYRECORDEMPHASIS 0x0341
#define CM_QUERYRECORDFROMRECT 0x0342
#define CM_QUERYRECORDRECT 0x0343
#define CM_QUERYVIEWPORTRECT 0x0344
#define CM_REMOVEDETAILFIELDINFO 0x0345
#define CM_REMOVERECORD 0x0346
#define CM_SCROLLWINDOW 0x0347
#define CM_SEARCHSTRING 0x0348
#define CM_SETCNRINFO 0x0349
#define CM_SETRECORDEMPHASIS 0x034A
#define CM_SORTRECORD 0x034B
#define CN_DRAGAFTER 101
#define CN_ENTER 105
#define CN_CONTEXTMENU 119

typedef struct _TREEITEMDESC TREEITEMDESC, *PTREEITEMDESC;

typedef struct _RECORDCORE {
  ULONG cb;
  ULONG flRecordAttr;
  POINTL ptlIcon;
  struct _RECORDCORE *preccNextRecord;
  PSZ pszIcon;
  HPOINTER hptrIcon;
  HPOINTER hptrMiniIcon;
  HBITMAP hbmBitmap;
  HBITMAP hbmMiniBitmap;
  PTREEITEMDESC pTreeItemDesc;
  PSZ pszText;
  PSZ pszName;
  PSZ pszTree;
} RECORDCORE, *PRECORDCORE;

// CN_ENTER's mp2: the record that Enter was pressed on or that was double-clicked (null:
// none), and which of the two it was.
typedef struct _NOTIFYRECORDENTER {
  HWND hwndCnr;
  ULONG fKey;          // TRUE for Enter, FALSE for a double click
  PRECORDCORE pRecord;
} NOTIFYRECORDENTER, *PNOTIFYRECORDENTER;

// CM_QUERYRECORDRECT: mp1 the RECTL to fill, mp2 this; the record's rectangle in the
// container's window coordinates, as the current view shows it. fsExtent: what of the record.
#define CMA_ICON 0x0001
#define CMA_TEXT 0x0002
typedef struct _QUERYRECORDRECT {
  ULONG cb;
  PRECORDCORE pRecord;
  ULONG fRightSplitWindow;
  ULONG fsExtent;
} QUERYRECORDRECT, *PQUERYRECORDRECT;

typedef struct _FIELDINFO {
  ULONG cb;
  ULONG flData;
  ULONG flTitle;
  PVOID pTitleData;
  ULONG offStruct;
  PVOID pUserData;
  struct _FIELDINFO *pNextFieldInfo;
  ULONG cxWidth;
} FIELDINFO, *PFIELDINFO;

typedef struct _FIELDINFOINSERT {
  ULONG cb;
  PFIELDINFO pFieldInfoOrder;
  ULONG fInvalidateFieldInfo;
  ULONG cFieldInfoInsert;
} FIELDINFOINSERT, *PFIELDINFOINSERT;

typedef struct _RECORDINSERT {
  ULONG cb;
  PRECORDCORE pRecordOrder;
  PRECORDCORE pRecordParent;
  ULONG fInvalidateRecord;
  ULONG zOrder;
  ULONG cRecordsInsert;
} RECORDINSERT, *PRECORDINSERT;

typedef struct _CNRINFO {
  ULONG cb;
  PVOID pSortRecord;
  PFIELDINFO pFieldInfoLast;
  PFIELDINFO pFieldInfoObject;
  PSZ pszCnrTitle;
  ULONG flWindowAttr;
  POINTL ptlOrigin;
  ULONG cDelta;
  ULONG cRecords;
  SIZEL slBitmapOrIcon;
  SIZEL slTreeBitmapOrIcon;
  HBITMAP hbmExpanded;
  HBITMAP hbmCollapsed;
  HPOINTER hptrExpanded;
  HPOINTER hptrCollapsed;
  LONG cyLineSpacing;
  LONG cxTreeIndent;
  LONG cxTreeLine;
  ULONG cFields;
  LONG xVertSplitbar;
} CNRINFO, *PCNRINFO;

// Notebooks.
#define BKS_BACKPAGESBR 0x00000001UL
#define BKS_BACKPAGESBL 0x00000002UL
#define BKS_BACKPAGESTR 0x00000004UL
#define BKS_BACKPAGESTL 0x00000008UL
#define BKS_MAJORTABRIGHT 0x00000000UL
#define BKS_MAJORTABLEFT 0x00000010UL
#define BKS_MAJORTABTOP 0x00000020UL
#define BKS_MAJORTABBOTTOM 0x00000040UL
#define BKS_SQUARETABS 0x00000000UL
#define BKS_ROUNDEDTABS 0x00000100UL
#define BKS_POLYGONTABS 0x00000200UL
#define BKS_SOLIDBIND 0x00000000UL
#define BKS_SPIRALBIND 0x00000400UL
#define BKS_STATUSTEXTLEFT 0x00000000UL
#define BKS_STATUSTEXTRIGHT 0x00001000UL
#define BKS_STATUSTEXTCENTER 0x00002000UL
#define BKS_TABTEXTLEFT 0x00000000UL
#define BKS_TABTEXTRIGHT 0x00004000UL
#define BKS_TABTEXTCENTER 0x00008000UL
#define BKS_TABBEDDIALOG 0x00000800UL
#define BKA_ALL 0x0001
#define BKA_SINGLE 0x0002
#define BKA_TAB 0x0004
#define BKA_FIRST 0x0001
#define BKA_LAST 0x0002
#define BKA_NEXT 0x0004
#define BKA_PREV 0x0008
#define BKA_TOP 0x0010
#define BKA_MAJORTAB 0x0001
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0100
#define BKA_STATUSTEXTON 0x0001
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100
#define BKA_END 0x0200
#define BKA_BACKGROUNDPAGECOLORINDEX 0x0001
#define BKA_BACKGROUNDPAGECOLOR 0x0002
#define BKA_BACKGROUNDMAJORCOLORINDEX 0x0003
#define BKA_BACKGROUNDMAJORCOLOR 0x0004
#define BKA_BACKGROUNDMINORCOLORINDEX 0x0005
#define BKA_BACKGROUNDMINORCOLOR 0x0006
#define BKA_FOREGROUNDMAJORCOLORINDEX 0x0007
#define BKA_FOREGROUNDMAJORCOLOR 0x0008
#define BKA_FOREGROUNDMINORCOLORINDEX 0x0009
#define BKA_FOREGROUNDMINORCOLOR 0x000A
#define BKM_CALCPAGERECT 0x0353
#define BKM_DELETEPAGE 0x0354
#define BKM_INSERTPAGE 0x0355
#define BKM_INVALIDATETABS 0x0356
#define BKM_TURNTOPAGE 0x0357
#define BKM_QUERYPAGECOUNT 0x0358
#define BKM_QUERYPAGEID 0x0359
#define BKM_QUERYPAGEDATA 0x035A
#define BKM_QUERYPAGEWINDOWHWND 0x035B
#define BKM_QUERYTABBITMAP 0x035C
#define BKM_QUERYTABTEXT 0x035D
#define BKM_SETDIMENSIONS 0x035E
#define BKM_SETPAGEDATA 0x035F
#define BKM_SETPAGEWINDOWHWND 0x0360
#define BKM_SETSTATUSLINETEXT 0x0361
#define BKM_SETTABBITMAP 0x0362
#define BKM_SETTABTEXT 0x0363
#define BKM_SETNOTEBOOKCOLORS 0x0364
#define BKM_QUERYPAGESTYLE 0x0365
#define BKM_QUERYSTATUSLINETEXT 0x0366
#define BKN_PAGESELECTED 130
// BKM_QUERYTABTEXT fills a caller's buffer named by this record.
typedef struct _BOOKTEXT {
  PSZ pString;
  ULONG textLen; // the buffer's size, its NUL included
} BOOKTEXT, *PBOOKTEXT;

// Font metrics, 228 bytes as the callers pass them.
typedef struct _FONTMETRICS {
  CHAR szFamilyname[32];
  CHAR szFacename[32];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  BYTE abReserved[228 - 68 - 48];
} FONTMETRICS, *PFONTMETRICS;

// Dialog templates are opaque to callers: the resource table defines them.
typedef struct _DLGTEMPLATE DLGTEMPLATE, *PDLGTEMPLATE;

// Anchor block and message queue.
HAB APIENTRY WinInitialize(ULONG flOptions);
BOOL APIENTRY WinTerminate(HAB hab);
// Why WinInitialize failed for want of a display, so that the program can tell its user in
// its own words (an addition of this platform: the original system's programs always had its
// desktop). DSF_NONE when it did not fail so; otherwise one of the codes below, with the
// display's name as DISPLAY or WAYLAND_DISPLAY gives it in pszName and, for Wayland, the
// socket's path in pszPath, each cut to its buffer.
ULONG APIENTRY WinQueryDisplayFailure(ULONG cbName, PCHAR pszName, ULONG cbPath, PCHAR pszPath);
#define DSF_NONE 0
#define DSF_NO_DISPLAY 1          // neither DISPLAY nor WAYLAND_DISPLAY names one
#define DSF_X_NOT_OPENED 2        // the X display DISPLAY names cannot be opened
#define DSF_WAYLAND_UNREACHABLE 3 // the Wayland compositor's socket does not answer
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);
ULONG APIENTRY WinGetLastError(HAB hab);

// Messages.
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1,
                                   MPARAM mp2);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Dialogs.
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams);
HWND APIENTRY WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                           PDLGTEMPLATE pdlgt, PVOID pCreateParams);
ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);

// Windows.
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx,
                              LONG cy, ULONG fl);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
// The frame that has the keyboard now, NULLHANDLE when none of the program's has.
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
// Extension: TRUE while container `hwndCnr` tells its owner (CN_CONTEXTMENU) of a popup
// request made with the keyboard, Shift+F10 or the Menu key, rather than with the mouse; the
// pointer may then be anywhere, and the popup belongs at the record under the focus.
BOOL APIENTRY WinQueryCnrContextFromKeyboard(HWND hwndCnr);
BOOL APIENTRY WinPtInRect(HAB hab, const RECTL *prcl, const POINTL *pptl);

// Timers. WinStartAlarm is this platform's own: it posts WM_TIMER (mp1 = idTimer) to hwnd
// once, when the system clock (the one DosGetDateTime reads) reaches utcMs, UTC milliseconds
// since 1970; a time already past posts it at once. When the clock jumps (it is set, or the
// machine wakes from sleep) every alarm posts its WM_TIMER early, so its window can look at
// the clock again and start a new alarm. While it waits it costs no wake-up. Starting an
// alarm of the same window and id again replaces it. Main thread only; returns idTimer, or 0
// for a bad window or id 0.
ULONG APIENTRY WinStartAlarm(HAB hab, HWND hwnd, ULONG idTimer, int64_t utcMs);
BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// Pointers.
HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);

// Menus.
HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y,
                           LONG idItem, ULONG fs);

// Status icons, an addition of this platform: the program's icon in the desktop's panel, where
// the desktop has a host for one (a StatusNotifierItem host over D-Bus, or else an XEmbed
// system tray). The icon belongs to an owner window, which it tells what the user did with it
// by posting WM_STATUSICON, mp1 = MPFROM2SHORT(id, SIN_*), mp2 = 0: SIN_ACTIVATE for the
// primary action (a left click), SIN_CONTEXTMENU when its menu is asked for. While an icon
// exists, its owner is told of a host that comes or goes with WM_STATUSHOST, mp1 = TRUE when a
// host is there now, mp2 = 0; an icon whose host comes back shows itself there again. Its menu
// is a menu window from WinLoadMenu, which the icon then keeps: a pick posts WM_COMMAND to the
// menu's owner as a popup menu's does, and the menu stays until the icon gets another menu or
// is destroyed, which destroys it. Main thread only.
typedef LHANDLE HSTATUSICON;
#define WM_STATUSICON 0x0110
#define WM_STATUSHOST 0x0111
#define SIN_ACTIVATE 1
#define SIN_CONTEXTMENU 2
// TRUE while the desktop has a host for status icons.
BOOL APIENTRY WinQueryStatusHost(HAB hab);
// A new icon of window `hwndOwner`, shown once it has its picture (WinSetStatusIconPointer):
// at once where there is a host, otherwise as soon as one comes; 0 for a bad owner or off the
// main thread.
HSTATUSICON APIENTRY WinCreateStatusIcon(HWND hwndOwner, USHORT id);
BOOL APIENTRY WinDestroyStatusIcon(HSTATUSICON hsi);
BOOL APIENTRY WinSetStatusIconPointer(HSTATUSICON hsi, HPOINTER hptr);
// The icon's tooltip, lines separated by '\n', in the process code page.
BOOL APIENTRY WinSetStatusIconTip(HSTATUSICON hsi, PCSZ pszText);
BOOL APIENTRY WinSetStatusIconMenu(HSTATUSICON hsi, HWND hwndMenu);

// Notices, an addition of this platform: a short notice with a title and a text through the
// desktop's notification service (org.freedesktop.Notifications on the session bus). TRUE when
// it was handed to the service; FALSE, and nothing happens, where there is no such service.
// The call does not wait for the service's answer. Main thread only.
BOOL APIENTRY WinNotify(HAB hab, PCSZ pszTitle, PCSZ pszText);

// Message boxes.
ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                             ULONG idWindow, ULONG flStyle);

// Strings.
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);

// Code pages. CP_UTF8 (1208) is UTF-8, which WinCpTranslateString converts to and from any
// code page of the list; it is not in the list itself.
#define CP_UTF8 1208
// The code page the resources are written in, and the process code page of every language
// that had no other (an addition of this platform).
#define CP_RESOURCES 850
ULONG APIENTRY WinQueryCpList(HAB hab, ULONG ccpMax, PULONG prgcp);
// The code page of a message queue's texts: here always the process code page, which the
// environment sets (CODEPAGE, else the locale's language).
ULONG APIENTRY WinQueryCp(HMQ hmq);
BOOL APIENTRY WinCpTranslateString(HAB hab, ULONG cpSrc, PCSZ pszSrc, ULONG cpDst,
                                   ULONG cchDestMax, PSZ pchDest);

// Presentation spaces and text.
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore,
                          LONG clrBack, ULONG flCmd);

#ifdef __cplusplus
}
#endif

// Error ids that WinGetLastError reports.
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_INVALID_PARAMETER 0x1004
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_HPTR 0x101B
#define PMERR_NOT_IN_A_PM_SESSION 0x1020
#define PMERR_INSUFFICIENT_MEMORY 0x2001
#define PMERR_CALL_FROM_WRONG_THREAD 0x2009
