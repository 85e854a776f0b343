// The test interface for notebooks, combo boxes, MLEs and spin buttons. Linked into tests only.
#pragma once
#include <string>
#include <vector>

#include "os2.h"

namespace pmtest {

// ---- notebook ----
struct NotebookPageInfo {
  ULONG id;
  HWND window;            // the page window attached to it (NULLHANDLE: none)
  bool major;             // the page has a tab of its own
  int tab;                // tab bar position of the tab it belongs to, -1 before the first tab
  bool statusOn;          // BKA_STATUSTEXTON
  std::string statusText; // as set
};
std::vector<NotebookPageInfo> NotebookPages(HWND notebook);
// The tab texts as the tab bar shows them; "~" marks the mnemonic.
std::vector<std::string> NotebookTabs(HWND notebook);
// The size a tab is drawn at, in pixels.
SIZEL NotebookTabSize(HWND notebook, int tab);
// What BKM_SETDIMENSIONS set for the major tabs; 0 x 0 when nothing was set.
SIZEL NotebookTabDimensions(HWND notebook);
// The status line as it is shown now.
std::string NotebookStatusText(HWND notebook);
ULONG NotebookCurrentPage(HWND notebook);
// The area page windows are sized to, in the notebook's coordinates (origin lower left).
RECTL NotebookPageArea(HWND notebook);
// The colour indexes BKM_SETNOTEBOOKCOLORS set; false when that region was never set.
bool NotebookPageColor(HWND notebook, LONG *index);
bool NotebookMajorTabColor(HWND notebook, LONG *index);
// Clicks a tab with the mouse.
bool NotebookClickTab(HWND notebook, int tab);
// The page arrows: whether they are shown and usable, and a mouse click on one.
bool NotebookArrowShown(HWND notebook, bool forward);
bool NotebookArrowEnabled(HWND notebook, bool forward);
bool NotebookClickArrow(HWND notebook, bool forward);

// ---- combo box ----
std::vector<std::string> ComboItems(HWND combo);
int ComboSelection(HWND combo);            // -1: nothing selected
std::string ComboShownText(HWND combo);    // what the field shows
bool ComboChoose(HWND combo, int index);   // picks an entry as the user does
// The part of the control that is drawn and takes clicks, in the parent's coordinates.
RECTL ComboFieldGeometry(HWND combo);

// ---- MLE ----
std::string MleText(HWND mle);             // in the process code page, LF between lines
bool MleReadOnly(HWND mle);
bool MleWraps(HWND mle);
int MleLineCount(HWND mle);                // visual lines, so wrapping shows
int MleHorizontalScrollRange(HWND mle);    // 0 when everything fits across
// Types into the MLE as a user would (for checking that it refuses).
void MleType(HWND mle, const std::string &text);

// ---- spin button ----
std::string SpinText(HWND spin);
// Clears the field and types `text` key by key, as a user would.
void SpinType(HWND spin, const std::string &text);
void SpinArrow(HWND spin, bool up);

} // namespace pmtest
