// Formats of the executable's resources. The program's res/ folder defines one table of
// them, `appResources`, and the platform finds every string, menu, dialog and pointer there.
#pragma once
#include "os2.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _PRESPARAMTEMPLATE {
  ULONG id;           // PP_FONTNAMESIZE, PP_BACKGROUNDCOLORINDEX, PP_FOREGROUNDCOLORINDEX
  LONG colorIndex;    // for the colour-index parameters
  const char *font;   // for PP_FONTNAMESIZE, e.g. "9.WarpSans"
} PRESPARAMTEMPLATE;

typedef struct _DLGITEMTEMPLATE {
  USHORT id;
  PSZ cls;            // WC_FRAME, WC_BUTTON, ...
  const char *text;   // code page 850
  ULONG style;
  SHORT x, y, cx, cy; // dialog units, origin at the parent's lower left corner
  const PRESPARAMTEMPLATE *presParams;
  USHORT cPresParams;
  const void *ctlData; // frame: ULONG frame flags; entry field: ENTRYFDATA; spin: SPBCDATA; MLE: MLECTLDATA
  ULONG cbCtlData;
} DLGITEMTEMPLATE;

// Item 0 is the dialog frame; the rest are its controls in template (and tab) order.
struct _DLGTEMPLATE {
  ULONG id;
  ULONG type;
  ULONG codepage;
  const DLGITEMTEMPLATE *items;
  USHORT cItems;
};

typedef struct _MENUITEMTEMPLATE {
  USHORT id;          // 0xFFFF for an item without a command
  const char *text;
  USHORT afStyle;
  USHORT afAttribute;
  const struct _MENUITEMTEMPLATE *submenu;
  USHORT cSubmenu;
} MENUITEMTEMPLATE;

typedef struct _MENUTEMPLATE {
  ULONG id;
  ULONG codepage;
  const PRESPARAMTEMPLATE *presParams;
  USHORT cPresParams;
  const MENUITEMTEMPLATE *items;
  USHORT cItems;
} MENUTEMPLATE;

typedef struct _STRINGRESOURCE {
  ULONG id;
  const char *text;
  ULONG length;
} STRINGRESOURCE;

// An image of a pointer drawn ahead at one size: size x size premultiplied ARGB pixels, one
// 32-bit value each, row by row from the top.
typedef struct _POINTERBITMAP {
  ULONG size;
  const ULONG *pixels;
} POINTERBITMAP;

typedef struct _POINTERRESOURCE {
  ULONG id;
  const char *svg;    // an SVG document, rendered at whatever size a view asks for
  ULONG length;
  const POINTERBITMAP *bitmaps; // the same image ready-made at some sizes
  ULONG cBitmaps;
} POINTERRESOURCE;

typedef struct _RESOURCETABLE {
  const STRINGRESOURCE *strings;
  ULONG cStrings;
  const MENUTEMPLATE *const *menus;
  ULONG cMenus;
  const struct _DLGTEMPLATE *const *dialogs;
  ULONG cDialogs;
  const POINTERRESOURCE *pointers;
  ULONG cPointers;
} RESOURCETABLE;

extern const RESOURCETABLE appResources;

#ifdef __cplusplus
}
#endif
