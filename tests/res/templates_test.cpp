// The six dialog templates, control by control, against the resource catalogue: id, class,
// text, style, position, size, presentation parameters and control data, in template order.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "os2.h"
#include "pmres.h"
#include "res/resids.h"
#include "res/resources.h"

namespace {

// The id carried by controls the program never looks up by id. Many statics share it within one
// dialog, so the uniqueness test at the end leaves it out.
const USHORT NONE = 0xFFFF;
// The class numbers go through WC_CLASSID here, and the test passes each template's cls through it
// too, so both sides compare as plain ULONGs.
const ULONG FRAME = WC_CLASSID(WC_FRAME), BUTTON = WC_CLASSID(WC_BUTTON),
            STATIC = WC_CLASSID(WC_STATIC), ENTRY = WC_CLASSID(WC_ENTRYFIELD),
            SPIN = WC_CLASSID(WC_SPINBUTTON), COMBO = WC_CLASSID(WC_COMBOBOX),
            MLE = WC_CLASSID(WC_MLE), CONTAINER = WC_CLASSID(WC_CONTAINER),
            NOTEBOOK = WC_CLASSID(WC_NOTEBOOK);

// One expected presentation parameter. A non-null font decides that the font name is compared and
// color ignored; with a null font the colour index is compared instead.
struct Pp {
  ULONG id;
  LONG color;       // colour-index parameters
  const char *font; // PP_FONTNAMESIZE
};

// Picks the branch of CheckControlData for a control. FrameFlags and EntryLimit compare against
// Ctl::value; the other kinds have their expected numbers written in the switch and ignore value.
enum Data { None, FrameFlags, EntryLimit, Spin, SpinMinutes, SpinRainHours, SpinPercent, Mle };

// The texts the implementer chooses are checked by their shape instead of their words.
using TextCheck = std::function<void(const std::string &)>;

// The catalogue fills this by position, so a field moved or inserted in the middle shifts the
// meaning of the values after it. The defaulted fields stay last so that plain controls can leave
// them out.
struct Ctl {
  USHORT id;
  ULONG cls;
  // May be null only where check is set, because the test otherwise compares it with a
  // std::string, which must not be given a null pointer.
  const char *text; // "" for none or empty
  ULONG style;
  // Dialog units with the origin at the bottom left, as PM counts them: the OK button at y 3 sits
  // at the foot of the 160-unit configuration dialog.
  SHORT x, y, cx, cy;
  std::vector<Pp> pp;
  Data data = None;
  ULONG value = 0; // frame flags or entry field text limit
  // When set, it replaces the comparison with text; an empty std::function tests false, so the
  // exact words are compared by default.
  TextCheck check = nullptr;
};

const std::vector<Pp> kFont = {{PP_FONTNAMESIZE, 0, "9.WarpSans"}};

// No WS_VISIBLE here, unlike the configuration dialog's own frame. Styles are compared for
// equality, so adding it to a page template would fail the test.
const ULONG kPageFrameStyle = WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN;
// The flags are 0 but the kind is still FrameFlags: a page must carry a ULONG of control data
// holding 0, and a template with no data at all fails.
Ctl PageFrame(USHORT id) { return {id, FRAME, "", kPageFrameStyle, 0, 0, 200, 107, kFont, FrameFlags, 0}; }

const ULONG V = WS_VISIBLE, G = WS_GROUP, T = WS_TABSTOP;
const ULONG kLabel = V | G | SS_TEXT, kGroupBox = V | G | SS_GROUPBOX;
// Only the URL fields start a group. The first one thereby ends the group of the three radio
// buttons before it, of which only the first has WS_GROUP, so the sources exclude one another and
// nothing else.
const ULONG kUrlField = V | G | T | ES_AUTOSCROLL | ES_MARGIN, kField = V | T | ES_AUTOSCROLL | ES_MARGIN;
const ULONG kCentred = V | G | SS_TEXT | DT_CENTER, kCentredWrap = kCentred | DT_WORDBREAK;

// std::count returns a signed difference; the cast lets the result be compared with unsigned
// literals without a sign warning.
size_t Count(const std::string &s, char c) { return (size_t)std::count(s.begin(), s.end(), c); }

void AuthorLines(const std::string &s) {
  // Two lines, each ended by LF, naming the project.
  EXPECT_EQ(Count(s, '\n'), 2u) << s;
  EXPECT_EQ(s.back(), '\n');
  // With exactly two LFs and one of them last, a double LF could only mean that the second line is
  // empty: "a\nb\n" passes, "a\n\n" does not.
  EXPECT_EQ(s.find("\n\n"), std::string::npos);
  EXPECT_NE(s.find("Tarsel"), std::string::npos);
}
// One LF that is neither first nor last means both lines have text: "a\nb" passes, "a\n" does not.
void ContactLines(const std::string &s) {
  // Two lines separated by LF.
  EXPECT_EQ(Count(s, '\n'), 1u) << s;
  EXPECT_NE(s.front(), '\n');
  EXPECT_NE(s.back(), '\n');
}
void HomePageLine(const std::string &s) {
  EXPECT_FALSE(s.empty());
  EXPECT_EQ(Count(s, '\n'), 0u) << s;
}

// The frame counts as an item, as it does in the template's cItems, so items[i] here lines up with
// items[i] there.
struct Dialog {
  ULONG id;
  std::vector<Ctl> items; // the frame first
};

// Both orders matter. The dialogs are picked by index, 0 to 5, as the test's parameter, and the
// controls are compared index by index, so two swapped controls fail even if each is right in
// itself. Each call builds a new list.
std::vector<Dialog> Catalogue() {
  // A drop-down's height includes its opened list, which hangs below the field, so boxes in one
  // row share a top edge and not a y. Charset has 0 + 39 = 39 and Output 16 + 23 = 39; Wind has 58
  // + 47 = 105 and Rain 82 + 23 = 105. A longer list needs a smaller y and a larger cy by the same
  // amount.
  return {
      {IDD_MAIN,
       {
           {IDD_MAIN, FRAME, "Tarsel v1.0", WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN | FS_DLGBORDER,
            0, 0, 204, 122, kFont, FrameFlags,
            FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_TASKLIST | FCF_ICON},
           {IDC_CONTAINER, CONTAINER, "", V | T | CCS_SINGLESEL | CCS_AUTOPOSITION | CCS_READONLY, 2,
            12, 200, 108, {{PP_BACKGROUNDCOLORINDEX, CLR_WHITE, nullptr}}},
           {IDC_STATUS, ENTRY, "", V | ES_MARGIN | ES_READONLY, 2, 2, 200, 7,
            {{PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY, nullptr}}, EntryLimit, 512},
           {IDC_NOW, STATIC, "", SS_TEXT | DT_LEFT | DT_WORDBREAK, 2, 112, 200, 8, {}},
       }},
      {IDD_CONFIG,
       {
           {IDD_CONFIG, FRAME, "Tarsel Configuration",
            V | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN | FS_DLGBORDER, 8, 36, 220, 160, kFont,
            FrameFlags, FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON},
           {IDC_NOTEBOOK, NOTEBOOK, "",
            V | T | BKS_BACKPAGESTR | BKS_MAJORTABTOP | BKS_SPIRALBIND | BKS_TABBEDDIALOG |
                BKS_STATUSTEXTCENTER,
            3, 18, 214, 139, {}},
           {DID_OK, BUTTON, "~OK", V | G | T | BS_PUSHBUTTON | BS_DEFAULT, 65, 3, 38, 12, {}},
           {DID_CANCEL, BUTTON, "~Cancel", V | G | T | BS_PUSHBUTTON, 120, 3, 38, 12, {}},
       }},
      {IDD_HOSTSPAGE,
       {
           PageFrame(IDD_HOSTSPAGE),
           {NONE, STATIC, "Hosts", kGroupBox, 12, 41, 176, 41, {}},
           {IDC_SOURCE0, BUTTON, "~usatoday.com", V | G | T | BS_AUTORADIOBUTTON, 14, 68, 50, 8, {}},
           {IDC_SOURCE1, BUTTON, "~cnn.com", V | T | BS_AUTORADIOBUTTON, 14, 56, 50, 8, {}},
           {IDC_SOURCE2, BUTTON, "~rambler.ru", V | T | BS_AUTORADIOBUTTON, 14, 44, 50, 8, {}},
           {IDC_URL0, ENTRY, "", kUrlField, 67, 69, 115, 6, {}, EntryLimit, 255},
           {IDC_URL1, ENTRY, "", kUrlField, 67, 57, 115, 6, {}, EntryLimit, 255},
           {IDC_URL2, ENTRY, "", kUrlField, 67, 45, 115, 6, {}, EntryLimit, 255},
           {NONE, STATIC, "Proxy", kGroupBox, 12, 5, 176, 32, {}},
           {NONE, STATIC, "Hostname:", kLabel, 14, 22, 30, 7, {}},
           {IDC_PROXYHOST, ENTRY, "", kField, 48, 23, 77, 6, {}, EntryLimit, 8},
           {NONE, STATIC, "Port:", kLabel, 129, 22, 21, 7, {}},
           {IDC_PROXYPORT, SPIN, "Text", V | T | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 152,
            22, 32, 10, {}, Spin},
           {NONE, STATIC, "User ID:", kLabel, 14, 9, 33, 7, {}},
           {IDC_PROXYUSER, ENTRY, "", kField, 48, 10, 40, 6, {}, EntryLimit, 8},
           {NONE, STATIC, "Password:", kLabel, 92, 9, 41, 7, {}},
           {IDC_PROXYPASSWORD, ENTRY, "", kField | ES_UNREADABLE, 134, 10, 48, 6, {}, EntryLimit, 32},
       }},
      {IDD_OPTIONSPAGE,
       {
           PageFrame(IDD_OPTIONSPAGE),
           {NONE, STATIC, "Refresh ~every", kLabel, 14, 55, 90, 7, {}},
           {IDC_REFRESHEVERY, SPIN, "", V | T | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 59,
            43, 31, 10, {}, SpinMinutes},
           {NONE, STATIC, "minutes", kLabel, 95, 44, 36, 7, {}},
           {NONE, STATIC, "Charset:", kLabel, 14, 30, 45, 7, {}},
           {IDC_CHARSET, COMBO, "", V | T | CBS_DROPDOWNLIST, 59, 0, 46, 39, {}},
           {NONE, STATIC, "Output:", kLabel, 110, 30, 29, 7, {}},
           {IDC_UNITS, COMBO, "", V | T | CBS_DROPDOWNLIST, 141, 16, 47, 23, {}},
           {NONE, STATIC, "Refresh:", kLabel, 14, 17, 45, 7, {}},
           {IDC_REFRESHTIME, ENTRY, "", kField, 60, 18, 36, 6, {}, EntryLimit, 8},
           {IDC_SHOWICON, BUTTON, "Show cloud conditions ~icon", V | G | T | BS_AUTOCHECKBOX, 100, 17,
            90, 8, {}},
           {NONE, STATIC, "Hint:", kLabel, 14, 4, 45, 7, {}},
           {IDC_HINT, ENTRY, "", kField, 60, 5, 125, 6, {}, EntryLimit, 124},
           {IDC_SHOWINPANEL, BUTTON, "Show in the ~panel", V | G | T | BS_AUTOCHECKBOX, 14, 85, 76, 8, {}},
           {IDC_CLOSETOPANEL, BUTTON, "Clo~se to the panel", V | G | T | BS_AUTOCHECKBOX, 100, 85, 84,
            8, {}},
           {NONE, STATIC, "Tell me when rain is likely in the ~next", kLabel, 14, 75, 130, 7, {}},
           {IDC_RAINHOURS, SPIN, "", V | T | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 146, 74,
            24, 10, {}, SpinRainHours},
           {NONE, STATIC, "hours", kLabel, 173, 75, 26, 7, {}},
           {NONE, STATIC, "for a chance of at ~least", kLabel, 14, 65, 86, 7, {}},
           {IDC_RAINCHANCE, SPIN, "", V | T | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 102, 64,
            26, 10, {}, SpinPercent},
           {NONE, STATIC, "percent", kLabel, 131, 65, 40, 7, {}},
           {NONE, STATIC, "~Wind:", kLabel, 14, 96, 45, 7, {}},
           {IDC_WINDUNIT, COMBO, "", V | T | CBS_DROPDOWNLIST, 59, 58, 46, 47, {}},
           {NONE, STATIC, "~Rain:", kLabel, 110, 96, 29, 7, {}},
           {IDC_RAINUNIT, COMBO, "", V | T | CBS_DROPDOWNLIST, 141, 82, 47, 23, {}},
       }},
      {IDD_LOGPAGE,
       {
           PageFrame(IDD_LOGPAGE),
           {IDC_LOG, MLE, "",
            V | T | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL | MLS_READONLY | MLS_IGNORETAB, 14, 4, 171,
            77, {}, Mle},
       }},
      {IDD_ABOUTPAGE,
       {
           PageFrame(IDD_ABOUTPAGE),
           {NONE, STATIC, "Tarsel v1.0 for OS/2 PM", kCentred, 12, 69, 176, 10,
            {{PP_FOREGROUNDCOLORINDEX, CLR_BLACK, nullptr},
             {PP_FONTNAMESIZE, 0, "12.Times New Roman Bold"}}},
           {NONE, STATIC, "", kGroupBox, 12, 68, 176, 4, {}},
           {NONE, STATIC, nullptr, kCentredWrap, 12, 47, 176, 16,
            {{PP_FONTNAMESIZE, 0, "10.System Proportional"}}, None, 0, AuthorLines},
           {NONE, STATIC, nullptr, kCentredWrap, 12, 30, 176, 14, {{PP_FONTNAMESIZE, 0, "9.WarpSans"}},
            None, 0, ContactLines},
           {NONE, STATIC, "THIS SOFTWARE COMES WITH ABSOLUTELY NO WARRANTY! USE AT YOUR OWN RISK!",
            kCentredWrap, 12, 15, 176, 13, {}},
           {NONE, STATIC, nullptr, kCentred, 12, 2, 176, 8, {{PP_FOREGROUNDCOLORINDEX, CLR_BLUE, nullptr}},
            None, 0, HomePageLine},
       }},
  };
}

// Fetches a dialog through the resource call the platform layer offers, not from appDialogs
// directly. Any error becomes null, which the table test relies on for ids that are not dialogs.
const DLGTEMPLATE *Template(ULONG id) {
  PVOID res = nullptr;
  if (DosGetResource(NULLHANDLE, RT_DIALOG, id, &res) != NO_ERROR) return nullptr;
  return (const DLGTEMPLATE *)res;
}

// Must return void, since a failed ASSERT_ leaves by a bare return. That ends this helper only;
// the caller goes on to the next control.
void CheckControlData(const DLGITEMTEMPLATE &it, const Ctl &e) {
  switch (e.data) {
  case None:
    // Pointer and size must both be empty, so control data added to a template without a matching
    // catalogue entry is noticed.
    EXPECT_EQ(it.ctlData, nullptr);
    EXPECT_EQ(it.cbCtlData, 0u);
    break;
  case FrameFlags:
    ASSERT_NE(it.ctlData, nullptr);
    // The size is checked before the data is read as a ULONG; the cases below do the same before
    // casting to their structures.
    ASSERT_EQ(it.cbCtlData, sizeof(ULONG));
    EXPECT_EQ(*(const ULONG *)it.ctlData, e.value);
    break;
  case EntryLimit: {
    ASSERT_NE(it.ctlData, nullptr);
    ASSERT_EQ(it.cbCtlData, sizeof(ENTRYFDATA));
    const ENTRYFDATA *d = (const ENTRYFDATA *)it.ctlData;
    EXPECT_EQ(d->cb, 8);
    EXPECT_EQ(d->cchEditLimit, e.value);
    EXPECT_EQ(d->ichMinSel, 0);
    EXPECT_EQ(d->ichMaxSel, 0);
    break;
  }
  case Spin: {
    ASSERT_NE(it.ctlData, nullptr);
    ASSERT_EQ(it.cbCtlData, sizeof(SPBCDATA));
    const SPBCDATA *d = (const SPBCDATA *)it.ctlData;
    EXPECT_EQ(d->cbSize, 24u);
    // Five characters are just enough for the upper limit, 65535, the highest port number.
    EXPECT_EQ(d->ulTextLimit, 5u);
    EXPECT_EQ(d->lLowerLimit, 0);
    EXPECT_EQ(d->lUpperLimit, 65535);
    EXPECT_EQ(d->idMasterSpb, 0u);
    EXPECT_EQ(d->pHWXCtlData, nullptr);
    break;
  }
  case SpinMinutes: {
    // The refresh interval: 0 (never) to a day of minutes, as the settings file holds it.
    ASSERT_NE(it.ctlData, nullptr);
    ASSERT_EQ(it.cbCtlData, sizeof(SPBCDATA));
    const SPBCDATA *d = (const SPBCDATA *)it.ctlData;
    // A day is 1440 minutes, four digits. An upper limit above 9999 would need a longer text limit
    // too.
    EXPECT_EQ(d->ulTextLimit, 4u);
    EXPECT_EQ(d->lLowerLimit, 0);
    EXPECT_EQ(d->lUpperLimit, REFRESH_INTERVAL_MAX);
    break;
  }
  case SpinRainHours:
  case SpinPercent: {
    // The rain notice: 0 (off) to 12 hours ahead, and a chance of 1 to 100 percent.
    ASSERT_NE(it.ctlData, nullptr);
    ASSERT_EQ(it.cbCtlData, sizeof(SPBCDATA));
    const SPBCDATA *d = (const SPBCDATA *)it.ctlData;
    EXPECT_EQ(d->lLowerLimit, e.data == SpinRainHours ? 0 : 1);
    EXPECT_EQ(d->lUpperLimit, e.data == SpinRainHours ? 12 : 100);
    // Room for the widest value: 12 takes two characters and 100 takes three. More room is
    // accepted, hence GE.
    EXPECT_GE(d->ulTextLimit, e.data == SpinRainHours ? 2u : 3u);
    break;
  }
  case Mle: {
    ASSERT_NE(it.ctlData, nullptr);
    ASSERT_EQ(it.cbCtlData, sizeof(MLECTLDATA));
    const MLECTLDATA *d = (const MLECTLDATA *)it.ctlData;
    EXPECT_EQ(d->cbCtlData, 32);
    EXPECT_EQ(d->afIEFormat, MLFIE_CFTEXT);
    // The largest ULONG, not a real length; the cast keeps the comparison unsigned.
    EXPECT_EQ(d->cchText, (ULONG)-1);
    EXPECT_EQ(d->iptAnchor, 0);
    EXPECT_EQ(d->iptCursor, 0);
    EXPECT_EQ(d->cxFormat, 0);
    EXPECT_EQ(d->cyFormat, 0);
    EXPECT_EQ(d->afFormatFlags, 0u);
    EXPECT_EQ(d->pHWXCtlData, nullptr);
    break;
  }
  }
}

// The parameter is an index into Catalogue(), not a dialog id.
class Templates : public ::testing::TestWithParam<size_t> {};

TEST_P(Templates, EveryControlMatchesTheCatalogue) {
  // A copy, because Catalogue() returns a temporary: a reference to one of its elements would
  // dangle after this statement.
  const Dialog d = Catalogue()[GetParam()];
  const DLGTEMPLATE *t = Template(d.id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id, d.id);
  EXPECT_EQ(t->type, 0u);
  EXPECT_EQ(t->codepage, 850u);
  // Fatal on a mismatch, since the loop indexes the template's items by the catalogue's count.
  ASSERT_EQ(t->cItems, d.items.size());
  for (size_t i = 0; i < d.items.size(); ++i) {
    const DLGITEMTEMPLATE &it = t->items[i];
    const Ctl &e = d.items[i];
    SCOPED_TRACE("dialog " + std::to_string(d.id) + " item " + std::to_string(i) + " id " +
                 std::to_string(e.id));
    EXPECT_EQ(it.id, e.id);
    EXPECT_EQ(WC_CLASSID(it.cls), e.cls);
    // A template may hold null or "" for no text; both count as empty.
    std::string text = it.text ? it.text : "";
    if (e.check)
      e.check(text);
    else
      EXPECT_EQ(text, e.text);
    // Compared whole, so an extra style bit fails as well as a missing one; hex makes the
    // differing bit easy to find.
    EXPECT_EQ(it.style, e.style) << std::hex << it.style << " vs " << e.style;
    EXPECT_EQ(it.x, e.x);
    EXPECT_EQ(it.y, e.y);
    EXPECT_EQ(it.cx, e.cx);
    EXPECT_EQ(it.cy, e.cy);
    // Fatal, as the loop below indexes presParams by the expected count. A failure here ends the
    // test for this dialog, so its later controls go unchecked.
    ASSERT_EQ(it.cPresParams, e.pp.size());
    if (it.cPresParams) {
      ASSERT_NE(it.presParams, nullptr);
    }
    for (size_t k = 0; k < e.pp.size(); ++k) {
      const PRESPARAMTEMPLATE &p = it.presParams[k];
      EXPECT_EQ(p.id, e.pp[k].id);
      if (e.pp[k].font) {
        ASSERT_NE(p.font, nullptr);
        EXPECT_STREQ(p.font, e.pp[k].font);
      } else {
        EXPECT_EQ(p.colorIndex, e.pp[k].color);
      }
    }
    CheckControlData(it, e);
  }
}

// The end of the range is exclusive, giving 0 to 5. A dialog added to the catalogue is not tested
// until the 6 is raised, and a removed one needs it lowered.
INSTANTIATE_TEST_SUITE_P(AllSix, Templates, ::testing::Range<size_t>(0, 6),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                           // Names each case by its dialog id; gtest needs these names to be
                           // unique and made of letters, digits and underscores.
                           return "Dialog" + std::to_string(Catalogue()[info.param].id);
                         });

// The six above, and the hours of a day, the program's own.
TEST(TemplateTable, HoldsExactlyTheSevenDialogs) {
  // A set drops duplicates, so the count of 7 together with the seven distinct ids below shows
  // that no dialog is listed twice.
  std::set<ULONG> ids;
  for (ULONG i = 0; i < appDialogCount; ++i) {
    ASSERT_NE(appDialogs[i], nullptr);
    ids.insert(appDialogs[i]->id);
  }
  EXPECT_EQ(appDialogCount, 7u);
  EXPECT_EQ(ids, (std::set<ULONG>{IDD_MAIN, IDD_CONFIG, IDD_HOSTSPAGE, IDD_OPTIONSPAGE, IDD_LOGPAGE,
                                  IDD_ABOUTPAGE, IDD_DAYDETAILS}));
  EXPECT_EQ(Template(4711), nullptr);
  EXPECT_EQ(Template(IDM_POPUP), nullptr); // a menu id is not a dialog
}

TEST(TemplateTable, ControlIdsAreUniqueWithinADialog) {
  // Only statics share the "no id" value; a duplicate id would make WinWindowFromID ambiguous.
  for (ULONG i = 0; i < appDialogCount; ++i) {
    // Walks the program's own table rather than the catalogue, so the day details dialog is
    // covered too.
    const DLGTEMPLATE *t = appDialogs[i];
    std::set<USHORT> seen;
    // Starts at 1 to pass over the frame, which is the dialog itself and not one of its controls.
    for (USHORT k = 1; k < t->cItems; ++k) {
      const DLGITEMTEMPLATE &it = t->items[k];
      SCOPED_TRACE("dialog " + std::to_string(t->id) + " item " + std::to_string(k));
      if (it.id == NONE) {
        EXPECT_EQ(WC_CLASSID(it.cls), STATIC);
        continue;
      }
      // insert reports false in second when the id was already seen in this dialog; the set is new
      // for each dialog, so different dialogs may reuse an id.
      EXPECT_TRUE(seen.insert(it.id).second) << it.id;
    }
  }
}

} // namespace
