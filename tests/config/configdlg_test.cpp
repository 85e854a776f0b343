// The configuration dialog as the user meets it: opened from the main window's "~Settings",
// filled from the record, written back on OK, the Log page, and its failures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/tempdir.h"
#include "app/mainwnd.h"
#include "app/tarsel.h"
#include "app/view.h"
#include "config/config.h"
#include "core/eventlog.h"
#include "core/settings.h"
#include "core/units.h"
#include "core/settingsfile.h"
#include "tests/settingsimage.h"
#include "dos/modinit.h"
#include "app/refresh.h"
#include "pm/pmint.h"
#include "pmtest.h"
#include "pmtest_container.h"
#include "pmtest_nls.h"
#include "pmtest_notebook.h"
#include "res/resids.h"
#include "testseam.h"

namespace {

// Removed with its contents when the test program ends.
const std::string &Dir() {
  // Made on the first call and then shared by the whole run, so a file one test leaves behind is
  // still there for the next. SetUp therefore unlinks tarsel.ini before it loads the main window.
  static testtmp::TempDir dir("tarsel-config");
  return dir.path();
}
std::string IniPath() { return Dir() + "/tarsel.ini"; }

// A settings file of an earlier version, which still saved the proxy's password.
void WriteWithPassword(const SettingsContents &c, const char *password) {
  // The password is patched into the finished image instead of going through the record that is
  // passed in. The offset is taken inside SettingsRecord but applied from byte 0 of the string, so
  // this works as long as the image begins with that record.
  std::string bytes = testsettings::Bytes(c);
  // strncpy copies at most one byte less than the field holds and fills the rest of that length
  // with zeros. The field's last byte keeps what the image had there, so a zero in it ends even a
  // password that fills the field.
  strncpy(&bytes[offsetof(SettingsRecord, proxyPassword)], password,
          sizeof(SettingsRecord::proxyPassword) - 1);
  std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
}

// settingsPath gets a pointer into sysPath, not a copy, so the string is static and outlives the
// call. Each call assigns it again and then takes the pointer anew. The path is handed over with
// backslashes: /tmp/d/tarsel.ini becomes \tmp\d\tarsel.ini.
void UseSettingsFile() {
  static std::string sysPath;
  sysPath = IniPath();
  for (char &c : sysPath)
    if (c == '/') c = '\\';
  settingsPath = sysPath.data();
}

HWND Item(HWND page, ULONG id) { return WinWindowFromID(page, id); }

// Types into an entry field the way a user does: select all, delete, then key by key.
void TypeInto(HWND field, const std::string &text) {
  // `text` holds bytes of the process code page, which pm::ToQt turns into the characters that are
  // typed. The field must be a QLineEdit underneath. If it is not, the ASSERT leaves this helper
  // alone and the caller goes on, with a failure recorded.
  auto *edit = qobject_cast<QLineEdit *>(pmtest::Widget(field));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  // An empty `text` sends no keys at all, so this Delete is what empties the field for the steps
  // that type "".
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, pm::ToQt(text.c_str(), (int)text.size()));
}

// Gives the position of the first equal item, or -1 when there is none, so a caller must check the
// result before it uses it as an index.
int IndexOf(const std::vector<std::string> &items, const std::string &text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return (int)i;
  return -1;
}

// Climbs from the hosts page to the notebook and from there to the dialog. It depends on
// hwndHostsPage belonging to the dialog now open, so it may be called only once the dialog has
// made its pages, as Session does from inside the modal loop.
HWND ConfigDialog() {
  return pmtest::ParentOf(pmtest::ParentOf(hwndHostsPage));
}

HWND Notebook(HWND dlg) { return WinWindowFromID(dlg, IDC_NOTEBOOK); }

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  // The walker takes a plain function and a context pointer, so the lambda captures nothing and
  // the vector travels through ctx. push_back makes a std::string of each line, so the result
  // stays valid when the log grows later. The lines keep their own line ends, which Joined relies
  // on.
  WalkEventLog([](const char *line, void *ctx) {
    ((std::vector<std::string> *)ctx)->push_back(line);
  }, &lines);
  return lines;
}

// Gives each test a freshly loaded main window on first-start settings. The program's state is
// global: `settings`, `hwndMain`, the page handles and the event log are shared with the code
// under test, and the log is not reset between tests. A test that swaps the log or the process
// code page has to put it back itself.
class Config : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    pmtest::RecordMessageBoxes();
    // The returned boxes are dropped on purpose: one recorded during an earlier test must not be
    // counted by a test that expects an empty list.
    pmtest::TakeMessageBoxes();
    pmtest::ClearFailures();
    // The old file must go and the path must be set before WinLoadDlg, because the main window
    // reads its settings while it loads. Otherwise the file that the Fahrenheit restart test saves
    // would give a later test Fahrenheit instead of the defaults.
    unlink(IniPath().c_str());
    UseSettingsFile();
    // The main window loads the settings (first start: no file) and makes the log.
    hwndMain = main = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, NULL);
    ASSERT_NE(main, 0u);
    pmtest::RunUntilIdle();
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at its assertion, and then `main` is 0. Tests that
    // reload the main window store the new handle in `main`, so it is the current window that is
    // destroyed here.
    if (pmtest::IsHandleValid(main)) WinDestroyWindow(main);
    pmtest::RunUntilIdle();
    pmtest::ClearFailures();
  }

  // Opens the dialog with the main window's "~Settings" command and runs `body` inside its
  // modal loop. The body ends the dialog; whatever it leaves open is cancelled afterwards, so
  // a failed check cannot hang the run.
  void Session(const std::function<void(HWND)> &body) {
    bool ran = false;
    // Queued before the command is sent, because WinSendMsg does not come back until the dialog
    // has ended. The modal loop is what fires the timer, so `body` runs with the dialog open.
    // Capturing by reference is fine here, since Session is still waiting in WinSendMsg at that
    // time.
    QTimer::singleShot(0, qApp, [&] {
      ran = true;
      HWND dlg = ConfigDialog();
      pmtest::RunUntilIdle();
      body(dlg);
      // An ASSERT that fails in `body` returns from the lambda only and leaves the dialog in its
      // loop. This second timer then cancels it after three seconds. It may fire long after
      // Session has returned, so it holds the handle by value and checks that the window still
      // exists and is visible.
      QTimer::singleShot(3000, qApp, [dlg] {
        if (pmtest::IsHandleValid(dlg) && pmtest::Visible(dlg)) {
          ADD_FAILURE() << "the dialog was left open";
          WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        }
      });
    });
    WinSendMsg(main, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(2, FALSE));
    // Without this check a dialog that failed to load would skip every expectation in `body` and
    // the test would still pass.
    EXPECT_TRUE(ran) << "the dialog did not run its loop";
    pmtest::RunUntilIdle();
  }

  static void Ok(HWND dlg) { pmtest::Click(Item(dlg, DID_OK)); }
  static void Cancel(HWND dlg) { pmtest::Click(Item(dlg, DID_CANCEL)); }

  HWND main = 0;
};

// ---- filling ----------------------------------------------------------------------------

TEST_F(Config, FirstStartShowsTheDefaultsAndOkKeepsEveryByte) {
  // A copy of the whole record, compared byte by byte at the end. That also catches changes a
  // comparison of strings would miss, such as bytes behind a terminator.
  Settings before = settings;
  ASSERT_STRNE(before.url[0], "") << "first start has the default URLs";
  Session([&](HWND dlg) {
    HWND hosts = hwndHostsPage, options = hwndOptionsPage;
    EXPECT_TRUE(pmtest::Checked(Item(hosts, IDC_SOURCE0)));
    EXPECT_FALSE(pmtest::Checked(Item(hosts, IDC_SOURCE1)));
    EXPECT_FALSE(pmtest::Checked(Item(hosts, IDC_SOURCE2)));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(pmtest::WidgetText(Item(hosts, IDC_URL0 + i)), before.url[i]);
      EXPECT_EQ(std::string(before.url[i]).rfind("http://", 0), 0u);
    }
    EXPECT_EQ(pmtest::WidgetText(Item(hosts, IDC_PROXYHOST)), "");
    EXPECT_EQ(pmtest::SpinText(Item(hosts, IDC_PROXYPORT)), "8080");
    EXPECT_EQ(pmtest::WidgetText(Item(hosts, IDC_PROXYUSER)), "");
    EXPECT_EQ(pmtest::WidgetText(Item(hosts, IDC_PROXYPASSWORD)), "");
    EXPECT_FALSE(pmtest::Checked(Item(options, IDC_SHOWICON)));

    HWND charset = Item(options, IDC_CHARSET);
    std::vector<std::string> items = pmtest::ComboItems(charset);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], "");
    // The list has an empty entry at position 0, yet nothing is selected while the record holds no
    // code page. The text shown is empty in either case, so the index has to be checked as well.
    EXPECT_EQ(pmtest::ComboSelection(charset), -1) << "no code page selected";
    EXPECT_EQ(pmtest::ComboShownText(charset), "");
    // Every code page the platform offers, in its order, as "cp<n>".
    ULONG n = WinQueryCpList(WinQueryAnchorBlock(options), 0, NULL);
    // The call with a count of 0 only asks how many code pages there are. The second call fills a
    // block of that size. The dialog's list has one entry more, the empty one at the top, so code
    // page i stands at i + 1.
    std::vector<ULONG> cps(n);
    WinQueryCpList(WinQueryAnchorBlock(options), n, cps.data());
    ASSERT_EQ(items.size(), n + 1);
    for (ULONG i = 0; i < n; ++i) EXPECT_EQ(items[i + 1], "cp" + std::to_string(cps[i]));

    HWND units = Item(options, IDC_UNITS);
    // The literals are split after \xF8 because a hex escape takes in all hex digits that follow.
    // "\xF8Celsium" would read C and e as part of the number, and F of Fahrenheit would be
    // swallowed in the same way.
    EXPECT_EQ(pmtest::ComboItems(units),
              (std::vector<std::string>{"\xF8" "Celsium", "\xF8" "Fahrenheit"}));
    EXPECT_EQ(pmtest::ComboSelection(units), 0);
    // The names above are compared as bytes. The inner QComboBox holds what is drawn, so this also
    // checks the translation from byte to character.
    auto *unitBox = pmtest::Widget(units)->findChild<QComboBox *>();
    ASSERT_NE(unitBox, nullptr);
    EXPECT_EQ(unitBox->itemText(1), QString::fromUtf8("\u00B0Fahrenheit")) << "0xF8 shows as °";
    Ok(dlg);
  });
  EXPECT_EQ(memcmp(&before, &settings, sizeof(settings)), 0) << "OK without changes changed bytes";
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
}

// A source that points elsewhere than its own site is named by the host it fetches from; a
// default URL, or one without a host, keeps the source's own name. The mnemonic is the first
// letter no other does use (Alt+A is the About tab's).
TEST_F(Config, RadioButtonsNameASourceByTheHostItFetches) {
  // Expected names are Qt button texts, where '&' stands before the mnemonic letter, while PM
  // texts use '~' for that. A '~' inside the host would read as such a marker, and the we~ird case
  // expects it to be dropped from the name.
  struct Case {
    const char *url;
    const char *name; // the button text as shown; null: the template's own
  } cases[] = {
      {"http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41",
       "a&pi.open-meteo.com"},
      {"wttr.in/Moscow?format=j1", "&wttr.in"},
      {"HTTP://127.0.0.1:8080/page.html", "&127.0.0.1"},
      {"https://example.org:8443/x", "&example.org"},
      {"http://we~ird/x", "&weird"},
      {"", nullptr},
      {"http:///path", nullptr},
  };
  const char *own[] = {"&usatoday.com", "&cnn.com", "&rambler.ru"};
  for (const Case &c : cases) {
    for (int source = 0; source < 3; ++source) {
      SCOPED_TRACE(std::string(c.url) + " as source " + std::to_string(source));
      Settings before = settings;
      // Writes straight into the record before the dialog opens, so the name comes from filling
      // the page and not from typing. strcpy leaves the tail of the former URL behind the new
      // terminator, and Cancel does not undo any of it. Putting the whole record back after the
      // session does.
      strcpy(settings.url[source], c.url);
      Session([&](HWND dlg) {
        // The condition groups as (i == source && c.name) ? c.name : own[i]. A null name therefore
        // expects the template's text even on the changed source, and the two untouched sources
        // must keep theirs in every case.
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(pmtest::WidgetText(Item(hwndHostsPage, IDC_SOURCE0 + i)),
                    i == source && c.name ? c.name : own[i]);
        Cancel(dlg);
      });
      settings = before;
    }
  }
}

// The button is too narrow for the host: it draws the name cut after whole characters with
// "…", as a button given that shorter text would, and its text stays the whole name.
TEST_F(Config, ANameTooLongForItsButtonIsDrawnCutWithAnEllipsis) {
  Settings before = settings;
  strcpy(settings.url[1], "http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41");
  Session([&](HWND dlg) {
    auto *button = qobject_cast<QAbstractButton *>(pmtest::Widget(Item(hwndHostsPage, IDC_SOURCE1)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "a&pi.open-meteo.com");
    // A precondition and not the result: if the whole name fitted, nothing would be cut and the
    // picture comparison below would prove nothing.
    ASSERT_GT(button->sizeHint().width(), button->width()) << "the whole name does not fit";
    // A focused button may be drawn with a focus mark that the reference button lacks, which would
    // make the two pictures differ.
    EXPECT_FALSE(button->hasFocus());

    QStyleOptionButton option;
    option.initFrom(button);
    // The style says how much of the button is left for the label beside the round indicator.
    // Cutting to the full button width would give a longer text than the button can draw.
    QRect label = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    EXPECT_TRUE(button->rect().contains(label)) << "the label's room lies inside the button";
    QString cut = pm::ElideLabel(button->text(), button->fontMetrics(), label.width());
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    // The expected picture comes from a second radio button that is given the shortened text, with
    // the same size, font and palette. Auto-exclusion is switched off so that it does not join the
    // group of the page's own radio buttons, which have the same parent.
    auto *reference = new QRadioButton(cut, button->parentWidget());
    reference->setAutoExclusive(false);
    reference->setGeometry(button->geometry());
    reference->setFont(button->font());
    reference->setPalette(button->palette());
    reference->show();
    EXPECT_EQ(button->grab().toImage(), reference->grab().toImage())
        << "drawn as " << cut.toStdString();
    // The reference is an extra child of the page, so it is taken away before the dialog goes on.
    delete reference;
    Cancel(dlg);
  });
  settings = before;
}

// Sources that share a host read apart on the hosts page, as far as each button draws its
// name, and each mnemonic is a letter of the drawn name that no tab, no button and no other
// source takes: Alt+ that letter checks that source.
TEST_F(Config, SourcesOnOneHostReadApartWithMnemonicsOfTheirOwn) {
  struct Case {
    const char *what;
    const char *urls[3];
    const char *names[3]; // as the buttons' texts are
  } cases[] = {
      {"a place whose first letter is the Settings tab's",
       {"Sofia", nullptr, nullptr}, {"So&fia", "&cnn.com", "&rambler.ru"}},
      {"two positions on Open-Meteo",
       {"http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41",
        "http://api.open-meteo.com/v1/forecast?latitude=59.94&longitude=30.31", nullptr},
       {"&52.52, 13.41 (api.open-meteo.com)", "5&9.94, 30.31 (api.open-meteo.com)", "&rambler.ru"}},
      {"two places on wttr.in and a third source",
       {"http://wttr.in/Moscow?format=j1", "Springfield", "http://wttr.in/Sofia?format=j1"},
       {"&Moscow (wttr.in)", "S&pringfield", "So&fia (wttr.in)"}},
      {"two ports of one address",
       {"http://127.0.0.1:8080/usatoday.htm", nullptr, "http://127.0.0.1:8081/usatoday.htm"},
       {"&127.0.0.1:8080", "&cnn.com", "1&27.0.0.1:8081"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Settings before = settings;
    for (int i = 0; i < 3; ++i)
      if (c.urls[i]) strcpy(settings.url[i], c.urls[i]);
    Session([&](HWND dlg) {
      std::vector<std::string> drawn;
      for (int i = 0; i < 3; ++i) {
        auto *button =
            qobject_cast<QAbstractButton *>(pmtest::Widget(Item(hwndHostsPage, IDC_SOURCE0 + i)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), c.names[i]);
        QStyleOptionButton option;
        option.initFrom(button);
        QRect label =
            button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        // The mnemonic is looked for in the cut text, not in the full one. A letter behind the
        // ellipsis would still answer to Alt but the user could not see it.
        QString cut = pm::ElideLabel(button->text(), button->fontMetrics(), label.width());
        EXPECT_TRUE(cut.contains('&')) << "the mnemonic is drawn: " << cut.toStdString();
        drawn.push_back(cut.toStdString());
      }
      // Compares the names as drawn, since two long names can differ in their full text and still
      // look alike once they are cut. All three pairs are checked.
      EXPECT_NE(drawn[0], drawn[1]);
      EXPECT_NE(drawn[1], drawn[2]);
      EXPECT_NE(drawn[0], drawn[2]);
      // The own names keep the template's mnemonics.
      for (int i = 0; i < 3; ++i) {
        if (!c.urls[i]) continue;
        QString text = QString::fromUtf8(c.names[i]);
        // The expected mnemonic is the character right after '&' in the table's name, so the keys
        // pressed below follow the table: "So&fia" gives Alt+F.
        QChar letter = text[text.indexOf('&') + 1];
        // The focus is moved to a field outside the radio buttons first. Otherwise the focus check
        // below could pass on a button that already had the focus from the pass before.
        WinSetFocus(HWND_DESKTOP, Item(hwndHostsPage, IDC_PROXYHOST));
        // Qt's key codes for Latin letters and digits are their upper-case character codes, so the
        // converted letter serves as the key: p becomes P, and a digit stays as it is.
        pmtest::FocusKey(Qt::Key(letter.toUpper().unicode()), Qt::AltModifier);
        pmtest::RunFor(300); // a mnemonic clicks its button as a short press
        EXPECT_EQ(pmtest::FocusWindow(), Item(hwndHostsPage, IDC_SOURCE0 + i))
            << "Alt+" << letter.toLatin1();
        EXPECT_TRUE(pmtest::Checked(Item(hwndHostsPage, IDC_SOURCE0 + i)))
            << "Alt+" << letter.toLatin1();
      }
      Cancel(dlg);
    });
    settings = before;
  }
}

// Each step types into source 1's field (after clearing it) and checks the button's name at
// once, before OK; the other buttons keep their own names throughout.
TEST_F(Config, RadioButtonsFollowTheFieldsAsTheUserTypes) {
  char ownUrl[256];
  // Source 1's default URL is read from the program's string resource. Typing exactly that text
  // must bring the source's own name back, and the step keeps working if the resource text is
  // changed.
  ASSERT_TRUE(LoadStr(IDS_URL0 + 1, ownUrl));
  struct Step {
    const char *typed;
    const char *name;
  } steps[] = {
      {"Berlin", "&Berlin"},
      {"52.52, 13.41", "&52.52, 13.41"},
      {"wttr.in/Paris", "&wttr.in"},
      {ownUrl, "&cnn.com"},
      {"", "&cnn.com"},
      {"http://127.0.0.1:8000/x", "&127.0.0.1"},
  };
  // All steps share one opening, so each starts from the text the step before left in the field.
  // "&cnn.com" must come back after another name had been shown, not just be there from the start.
  Session([&](HWND dlg) {
    for (const Step &step : steps) {
      SCOPED_TRACE(step.typed);
      TypeInto(Item(hwndHostsPage, IDC_URL1), step.typed);
      EXPECT_EQ(pmtest::WidgetText(Item(hwndHostsPage, IDC_SOURCE1)), step.name);
      EXPECT_EQ(pmtest::WidgetText(Item(hwndHostsPage, IDC_SOURCE0)), "&usatoday.com");
      EXPECT_EQ(pmtest::WidgetText(Item(hwndHostsPage, IDC_SOURCE2)), "&rambler.ru");
    }
    // Cancel keeps the record; the next opening names the buttons from it again.
    Cancel(dlg);
  });
  Session([&](HWND dlg) {
    EXPECT_EQ(pmtest::WidgetText(Item(hwndHostsPage, IDC_SOURCE1)), "&cnn.com");
    Cancel(dlg);
  });
}

// ---- collecting -------------------------------------------------------------------------

struct CollectCase {
  const char *name;
  void (*prepare)(Settings &);  // the record before the dialog opens
  // Called without a null check, so each case must supply one, if only an empty lambda. `prepare`
  // and `expect` may be null: the record then stays as it is before the dialog opens, or must come
  // out of OK unchanged.
  void (*act)(HWND dlg);              // what the user does, then OK
  // Gets a copy of the prepared record and writes only what OK should change. Being plain function
  // pointers, none of the three can capture anything, so the cases reach the controls through the
  // global page handles.
  void (*expect)(Settings &);   // the record after OK, from the one before
};

// List positions run opposite to the record's flag: index 0 is Celsium, stored as celsius 1, and
// index 1 is Fahrenheit, stored as 0.
void ChooseUnit(int index) {
  EXPECT_TRUE(pmtest::ComboChoose(Item(hwndOptionsPage, IDC_UNITS), index));
}

// Picks by text because the position depends on the platform's code page list. The assertion
// returns before ComboChoose when the text is missing, so -1 is not passed on as an index.
void ChooseCodePage(const char *text) {
  HWND charset = Item(hwndOptionsPage, IDC_CHARSET);
  int i = IndexOf(pmtest::ComboItems(charset), text);
  ASSERT_GE(i, 0) << text << " is not in the list";
  EXPECT_TRUE(pmtest::ComboChoose(charset, i));
}

// The port cases rest on numbers. Typing 70000 passes through 7000, and the last 0 would go past
// 65535, so it is refused and 7000 is stored. A stored 65536 + 3128 = 68664 shows as 3128, its low
// 16 bits. Expectations that strcpy a proxy host without clearing the field first count on the
// host being empty in the starting record.
const CollectCase collectCases[] = {
    {"a damaged source checks the third radio button and stores 2",
     [](Settings &r) { r.source = 7; },
     [](HWND) {
       // These checks run before OK. The stored 7 matches no button, so the page falls back to the
       // third one, and OK then stores the index of the checked button instead of the old value.
       EXPECT_FALSE(pmtest::Checked(Item(hwndHostsPage, IDC_SOURCE0)));
       EXPECT_FALSE(pmtest::Checked(Item(hwndHostsPage, IDC_SOURCE1)));
       EXPECT_TRUE(pmtest::Checked(Item(hwndHostsPage, IDC_SOURCE2)));
     },
     [](Settings &r) { r.source = 2; }},
    {"the second source clicked stores 1", nullptr,
     [](HWND) { pmtest::Click(Item(hwndHostsPage, IDC_SOURCE1)); },
     [](Settings &r) { r.source = 1; }},
    {"an edited URL is stored, the rest of its field zero", nullptr,
     [](HWND) { TypeInto(Item(hwndHostsPage, IDC_URL1), "http://127.0.0.1:8000/x"); },
     [](Settings &r) {
       // The new URL is shorter than the default it replaces. The records are compared byte by
       // byte, so the expected field is cleared first, otherwise the tail of the old URL would be
       // left in the expectation.
       memset(r.url[1], 0, sizeof(r.url[1]));
       strcpy(r.url[1], "http://127.0.0.1:8000/x");
     }},
    {"a proxy host loses the blanks around it, keeps those inside", nullptr,
     [](HWND) { WinSetDlgItemText(hwndHostsPage, IDC_PROXYHOST, "\t proxy .example \t"); },
     [](Settings &r) { strcpy(r.proxyHost, "proxy .example"); }},
    {"a typed proxy host with spaces around it", nullptr,
     [](HWND) { TypeInto(Item(hwndHostsPage, IDC_PROXYHOST), "  localhost  "); },
     [](Settings &r) { strcpy(r.proxyHost, "localhost"); }},
    {"a host of blanks only becomes empty",
     [](Settings &r) { strcpy(r.proxyHost, "old.proxy"); },
     [](HWND) { WinSetDlgItemText(hwndHostsPage, IDC_PROXYHOST, " \t  "); },
     [](Settings &r) { memset(r.proxyHost, 0, sizeof(r.proxyHost)); }},
    {"an emptied port gives 8080", [](Settings &r) { r.proxyPort = 3128; },
     [](HWND) {
       EXPECT_EQ(pmtest::SpinText(Item(hwndHostsPage, IDC_PROXYPORT)), "3128");
       pmtest::SpinType(Item(hwndHostsPage, IDC_PROXYPORT), "");
     },
     [](Settings &r) { r.proxyPort = 8080; }},
    {"a typed port is stored", nullptr,
     [](HWND) { pmtest::SpinType(Item(hwndHostsPage, IDC_PROXYPORT), "3129"); },
     [](Settings &r) { r.proxyPort = 3129; }},
    {"a digit that takes the port past 65535 is refused as it is typed",
     [](Settings &r) { r.proxyPort = 81; },
     [](HWND) { pmtest::SpinType(Item(hwndHostsPage, IDC_PROXYPORT), "70000"); },
     [](Settings &r) { r.proxyPort = 7000; }},
    {"a port above 16 bits shows and stores its low 16 bits",
     [](Settings &r) { r.proxyPort = 65536 + 3128; }, [](HWND) {},
     [](Settings &r) { r.proxyPort = 3128; }},
    {"the check box ticked stores 1", nullptr,
     [](HWND) { pmtest::Click(Item(hwndOptionsPage, IDC_SHOWICON)); },
     [](Settings &r) { r.showIcon = 1; }},
    {"choosing cp866 stores 866", nullptr, [](HWND) { ChooseCodePage("cp866"); },
     [](Settings &r) { r.charsetCodepage = 866; }},
    {"the empty entry stores 0", [](Settings &r) { r.charsetCodepage = 866; },
     [](HWND) {
       HWND charset = Item(hwndOptionsPage, IDC_CHARSET);
       EXPECT_EQ(pmtest::ComboShownText(charset), "cp866");
       EXPECT_TRUE(pmtest::ComboChoose(charset, 0));
     },
     [](Settings &r) { r.charsetCodepage = 0; }},
    {"a code page the list lacks shows no selection and stores 0",
     [](Settings &r) { r.charsetCodepage = 12345; },
     [](HWND) { EXPECT_EQ(pmtest::ComboSelection(Item(hwndOptionsPage, IDC_CHARSET)), -1); },
     [](Settings &r) { r.charsetCodepage = 0; }},
    {"Fahrenheit stores 0", nullptr, [](HWND) { ChooseUnit(1); },
     [](Settings &r) { r.celsius = 0; }},
    {"any non-zero celsius shows Celsium and stores 1", [](Settings &r) { r.celsius = 5; },
     [](HWND) { EXPECT_EQ(pmtest::ComboSelection(Item(hwndOptionsPage, IDC_UNITS)), 0); },
     [](Settings &r) { r.celsius = 1; }},
    {"Fahrenheit in the record shows and stays", [](Settings &r) { r.celsius = 0; },
     [](HWND) { EXPECT_EQ(pmtest::ComboSelection(Item(hwndOptionsPage, IDC_UNITS)), 1); },
     nullptr},
    {"the wind and rain lists name each unit and show the record's",
     [](Settings &r) { r.windUnit = WIND_KNOTS; r.rainUnit = RAIN_INCH; },
     [](HWND) {
       HWND wind = Item(hwndOptionsPage, IDC_WINDUNIT), rain = Item(hwndOptionsPage, IDC_RAINUNIT);
       EXPECT_EQ(pmtest::ComboItems(wind),
                 (std::vector<std::string>{"km/h", "m/s", "mph", "knots", "Beaufort"}));
       EXPECT_EQ(pmtest::ComboItems(rain), (std::vector<std::string>{"mm", "inches"}));
       // The record's unit value is used directly as the list position, here and in the stored
       // result. The order of the names in each list must therefore match the order of the WIND_
       // and RAIN_ constants.
       EXPECT_EQ(pmtest::ComboSelection(wind), (int)WIND_KNOTS);
       EXPECT_EQ(pmtest::ComboSelection(rain), (int)RAIN_INCH);
     },
     nullptr},
    {"Beaufort and inches chosen are stored", nullptr,
     [](HWND) {
       EXPECT_TRUE(pmtest::ComboChoose(Item(hwndOptionsPage, IDC_WINDUNIT), 4));
       EXPECT_TRUE(pmtest::ComboChoose(Item(hwndOptionsPage, IDC_RAINUNIT), 1));
     },
     [](Settings &r) { r.windUnit = WIND_BEAUFORT; r.rainUnit = RAIN_INCH; }},
    {"a unit out of range shows the default and stores it",
     [](Settings &r) { r.windUnit = 77; r.rainUnit = 9; },
     [](HWND) {
       // 77 and 9 lie past the end of their lists, so both show entry 0, which is km/h and mm. OK
       // then stores what is shown, so the damaged values do not survive it.
       EXPECT_EQ(pmtest::ComboSelection(Item(hwndOptionsPage, IDC_WINDUNIT)), 0);
       EXPECT_EQ(pmtest::ComboSelection(Item(hwndOptionsPage, IDC_RAINUNIT)), 0);
     },
     [](Settings &r) { r.windUnit = WIND_KMH; r.rainUnit = RAIN_MM; }},
    {"text typed into Refresh: and Hint: goes nowhere", nullptr,
     [](HWND) {
       TypeInto(Item(hwndOptionsPage, IDC_REFRESHTIME), "15");
       TypeInto(Item(hwndOptionsPage, IDC_HINT), "a note");
     },
     nullptr},
};

TEST_F(Config, OkCollectsThePages) {
  Settings base = settings;
  for (const CollectCase &c : collectCases) {
    SCOPED_TRACE(c.name);
    // The previous case's OK has written into the global record, so each case starts again from
    // the same base. `expected` is copied after `prepare`, which makes it the record as the dialog
    // sees it.
    settings = base;
    if (c.prepare) c.prepare(settings);
    Settings expected = settings;
    if (c.expect) c.expect(expected);
    Session([&](HWND dlg) {
      c.act(dlg);
      Ok(dlg);
    });
    // Compares every byte of the record, so a change in a field the case does not mention fails
    // too. It stops at the first difference, and the offset tells which member of Settings it lies
    // in.
    for (size_t i = 0; i < sizeof(settings); ++i)
      if (((unsigned char *)&settings)[i] != ((unsigned char *)&expected)[i]) {
        ADD_FAILURE() << "first differing byte at offset " << i;
        break;
      }
  }
}

// An entry field takes only what the process code page holds: a letter it lacks is refused
// as it is typed, with a beep, and a paste that holds one is refused whole, so OK never
// stores a '?' in its place.
TEST_F(Config, EntryFieldsTakeOnlyLettersOfTheCodePage) {
  struct Case {
    ULONG cp;
    bool paste;
    const char *utf8; // appended to "http://wttr.in/"
    const char *stored; // what OK stores after the prefix
    int beeps;
  } cases[] = {
      {866, false, "\u041c\u043e\u0441\u043a\u0432\u0430", "\x8c\xae\xe1\xaa\xa2\xa0", 0},
      {866, true, "\u041c\u043e\u0441\u043a\u0432\u0430", "\x8c\xae\xe1\xaa\xa2\xa0", 0},
      {850, false, "Z\u00fcrich", "Z\x81rich", 0},
      {850, true, "Z\u00fcrich", "Z\x81rich", 0},
      // Each Cyrillic key is refused by itself; the Latin ones still go in.
      {850, false, "Mo\u0441kva", "Mokva", 1},
      {850, false, "\u041c\u043e\u0441\u043a\u0432\u0430", "", 6},
      {850, true, "Mo\u0441kva", "", 1},
      {866, false, "Z\u00fcrich", "Zrich", 1},
      {866, true, "Z\u00fcrich", "", 1},
      {866, true, "\u20ac", "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.cp) + (c.paste ? " paste " : " typed ") + c.utf8);
    ASSERT_TRUE(pmtest::SetProcessCodePage(c.cp));
    Session([&](HWND dlg) {
      HWND field = Item(hwndHostsPage, IDC_URL0);
      // The prefix is typed anew in each case because the record still holds what the case before
      // stored. Its letters are plain ASCII, which both code pages hold, and it goes in before
      // beeps are counted.
      TypeInto(field, "http://wttr.in/");
      auto *edit = qobject_cast<QLineEdit *>(pmtest::Widget(field));
      int before = pm::BeepCount();
      if (c.paste) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.utf8));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
      } else {
        // Key by key, each carrying its letter, as a keyboard layout of that language sends it.
        for (QChar ch : QString::fromUtf8(c.utf8)) {
          // The letter is carried as the event's text with no known key code, since
          // QTest::keyClicks is built around characters that have a Latin key. The field has to
          // judge the text and not the key.
          QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
          QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
          QApplication::sendEvent(edit, &press);
          QApplication::sendEvent(edit, &release);
        }
      }
      EXPECT_EQ(pm::BeepCount() - before, c.beeps);
      Ok(dlg);
    });
    EXPECT_EQ(std::string(settings.url[0]), std::string("http://wttr.in/") + c.stored);
  }
  // Ends the override, so the tests that follow do not run under the last case's 866.
  pmtest::SetProcessCodePage(0);
}

// The Hosts and Proxy group boxes draw their top edge through the middle of their title,
// above the first row of controls inside them, not through that row.
TEST_F(Config, GroupBoxesEncloseTheirFirstRow) {
  Session([&](HWND dlg) {
    QWidget *page = pmtest::Widget(hwndHostsPage);
    ASSERT_NE(page, nullptr);
    QList<QGroupBox *> boxes = page->findChildren<QGroupBox *>();
    ASSERT_EQ(boxes.size(), 2);
    for (QGroupBox *box : boxes) {
      SCOPED_TRACE(box->title().toStdString());
      // The box's full height stands for "no row found", which the assertion after the loop
      // checks. The controls are siblings of the group box and not its children, so those that
      // belong to it are found by their position: visible and wholly inside its rectangle. The row
      // is measured from the top of the box.
      int firstRow = box->height();
      for (QWidget *sibling : box->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (sibling != box && sibling->isVisible() && box->geometry().contains(sibling->geometry()))
          firstRow = std::min(firstRow, sibling->y() - box->y());
      ASSERT_LT(firstRow, box->height()) << "no control inside the box";
      // The top edge: the first row of the box's own picture that is drawn across most of it.
      QImage picture = box->grab().toImage();
      // The corner above the frame's right end shows what lies behind the box.
      QRgb blank = picture.pixel(picture.width() - 1, 0);
      int edge = -1;
      for (int y = 0; y < picture.height() && edge < 0; ++y) {
        int drawn = 0;
        for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != blank;
        // A row counts as the edge when more than half of its pixels differ from the background.
        // In a box 300 pixels wide that takes at least 151, more than a short title's letters
        // cover, so the title's upper rows are not taken for the frame.
        if (drawn * 2 > picture.width()) edge = y;
      }
      ASSERT_GE(edge, 0) << "the box has no top edge";
      EXPECT_LT(edge, firstRow) << "the top edge runs through the first row";
      QFontMetrics fm(box->font());
      EXPECT_LE(edge, fm.height()) << "the title is not set into the top edge";
    }
    Cancel(dlg);
  });
}

TEST_F(Config, CancelChangesNothing) {
  // A value other than the default matters here: the body empties the port field, which OK would
  // store as 8080. With 8080 in the record already, a wrongly collected page would go unnoticed.
  settings.proxyPort = 3128;
  Settings before = settings;
  Session([&](HWND dlg) {
    pmtest::Click(Item(hwndHostsPage, IDC_SOURCE2));
    TypeInto(Item(hwndHostsPage, IDC_PROXYHOST), "proxy");
    pmtest::SpinType(Item(hwndHostsPage, IDC_PROXYPORT), "");
    ChooseUnit(1);
    Cancel(dlg);
  });
  EXPECT_EQ(memcmp(&before, &settings, sizeof(settings)), 0);
}

TEST_F(Config, RefreshAndHintAreEmptyAtTheNextOpening) {
  // The first opening ends with OK and not with Cancel, so the page has been collected when the
  // second one shows that neither text was kept.
  Session([&](HWND dlg) {
    TypeInto(Item(hwndOptionsPage, IDC_REFRESHTIME), "15");
    TypeInto(Item(hwndOptionsPage, IDC_HINT), "a note");
    Ok(dlg);
  });
  Session([&](HWND dlg) {
    EXPECT_EQ(pmtest::WidgetText(Item(hwndOptionsPage, IDC_REFRESHTIME)), "");
    EXPECT_EQ(pmtest::WidgetText(Item(hwndOptionsPage, IDC_HINT)), "");
    Cancel(dlg);
  });
}

// The refresh interval: shown as stored, written back on OK when it is a number of minutes
// from 0 to a day, left as it was otherwise or on Cancel. The field never shows what OK would
// not keep: a digit that would pass a day is refused as it is typed, and the arrows stop at
// never and at a day.
TEST_F(Config, RefreshIntervalOnTheOptionsPage) {
  enum Arrow { NONE, UP, DOWN };
  struct Case {
    const char *what;
    uint32_t stored;
    // Null and "" are different steps: null leaves the field as it was filled, while "" empties
    // it. An empty field is not a number, so OK keeps the stored 45.
    const char *typed; // null: nothing typed
    Arrow arrow;
    const char *shown; // before OK or Cancel
    bool ok;
    uint32_t expected;
  } cases[] = {
      {"the stored interval shows and stays", 15, nullptr, NONE, "15", true, 15},
      {"one minute", 0, "1", NONE, "1", true, 1},
      {"back to never", 30, "0", NONE, "0", true, 0},
      {"a whole day", 0, "1440", NONE, "1440", true, 1440},
      {"the digit past a day is refused", 45, "1441", NONE, "144", true, 144},
      {"four nines are three", 45, "9999", NONE, "999", true, 999},
      {"up at a day stays a day", 1440, nullptr, UP, "1440", true, 1440},
      {"down at never stays never", 0, nullptr, DOWN, "0", true, 0},
      {"up from a typed number", 0, "1439", UP, "1440", true, 1440},
      {"an empty field is refused", 45, "", NONE, "", true, 45},
      {"Cancel keeps it", 45, "5", NONE, "5", false, 45},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A refresh on the worker reads this record as well, so the test takes the same lock for its
    // own reads and writes. It is released before the dialog opens, because OK needs it.
    LockSettings();
    settings.refreshInterval = c.stored;
    UnlockSettings();
    Session([&](HWND dlg) {
      HWND spin = Item(hwndOptionsPage, IDC_REFRESHEVERY);
      EXPECT_EQ(pmtest::WidgetText(spin), std::to_string(c.stored));
      // Typing comes before the arrow, so a case can combine them: 1439 and one step up gives
      // 1440. Digits are judged one by one: of 1441 the keys 1, 4, 4 are taken, the last would
      // pass 1440 and is refused, and 144 remains.
      if (c.typed) pmtest::SpinType(spin, c.typed);
      if (c.arrow != NONE) pmtest::SpinArrow(spin, c.arrow == UP);
      EXPECT_EQ(pmtest::WidgetText(spin), c.shown);
      if (c.ok)
        Ok(dlg);
      else
        Cancel(dlg);
    });
    LockSettings();
    EXPECT_EQ(settings.refreshInterval, c.expected);
    settings.refreshInterval = 0;
    UnlockSettings();
  }
}

// A refresh reads these fields on the worker; OK must not write them while it holds the
// record's lock.
TEST_F(Config, OkWaitsForTheRecordLock) {
  settings.proxyPort = 3128;
  // Atomic because two threads use it at the same time. portSeenUnderLock can be a plain variable:
  // the holder writes it and the test reads it after join.
  std::atomic<bool> locked{false};
  ULONG portSeenUnderLock = 0;
  std::thread holder;
  Session([&](HWND dlg) {
    pmtest::SpinType(Item(hwndHostsPage, IDC_PROXYPORT), "4444");
    // The holder takes the lock, sleeps 300 ms while this thread clicks OK, and then reads the
    // port. An OK that did not wait would have stored 4444 by then. The body waits for `locked`
    // before it clicks, so the lock is surely held when OK starts.
    holder = std::thread([&] {
      LockSettings();
      locked = true;
      usleep(300 * 1000);
      portSeenUnderLock = settings.proxyPort;
      UnlockSettings();
    });
    while (!locked) usleep(1000);
    Ok(dlg);
  });
  // Must come before the checks: it makes the holder's result visible here and ends the thread
  // while the variables it refers to still exist.
  holder.join();
  EXPECT_EQ(portSeenUnderLock, 3128u) << "OK wrote the port while another thread held the lock";
  // The plus makes a temporary copy of the value. EXPECT_EQ takes its arguments by reference, and
  // this way the reference binds to the copy and not to the record's field.
  EXPECT_EQ(+settings.proxyPort, 4444u);
}

TEST_F(Config, AFailedCodePageListShowsOnlyTheEmptyEntry) {
  struct Case {
    const ULONG *list; // null: the block could not be allocated
    ULONG count;
    std::vector<std::string> items;
    int selection;
  };
  static const ULONG some[] = {437, 866};
  const Case cases[] = {
      {nullptr, 5, {""}, -1},
      {some, 2, {"", "cp437", "cp866"}, 2},
      {some, 0, {""}, -1},
  };
  for (const Case &c : cases) {
    PVOID tmpl = nullptr;
    // The page is made on its own from its template, without the dialog or the notebook, so that
    // FillCodePageList can be called with a list of the test's choosing. The template is freed
    // once the window has been created from it.
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_DIALOG, IDD_OPTIONSPAGE, &tmpl), NO_ERROR);
    HWND page = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, PageDlgProc, (PDLGTEMPLATE)tmpl, NULL);
    DosFreeResource(tmpl);
    ASSERT_NE(page, 0u);
    // 866 is the code page to select. In {437, 866} it is the second entry, and the empty entry at
    // the top moves it to index 2. With a null list the count of 5 must be ignored, and nothing is
    // selected.
    FillCodePageList(page, c.list, c.count, 866);
    EXPECT_EQ(pmtest::ComboItems(Item(page, IDC_CHARSET)), c.items);
    EXPECT_EQ(pmtest::ComboSelection(Item(page, IDC_CHARSET)), c.selection);
    WinDestroyWindow(page);
  }
}

// ---- the notebook -----------------------------------------------------------------------

TEST_F(Config, NotebookHasFourPagesUnderThreeTabs) {
  Session([&](HWND dlg) {
    HWND book = Notebook(dlg);
    EXPECT_EQ(pmtest::NotebookTabs(book),
              (std::vector<std::string>{"~Settings", "~Log", "~About"}));
    auto pages = pmtest::NotebookPages(book);
    // An assertion and not an expectation, because the loop below indexes four pages. The hosts
    // and options pages share tab 0, which is why four pages stand under three tabs.
    ASSERT_EQ(pages.size(), 4u);
    const HWND windows[] = {hwndHostsPage, hwndOptionsPage, hwndLogPage, hwndAboutPage};
    const char *status[] = {"Page 1 of 2", "Page 2 of 2", "", ""};
    const int tab[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NE(windows[i], 0u);
      EXPECT_EQ(pages[i].window, windows[i]);
      EXPECT_EQ(pages[i].statusText, status[i]);
      EXPECT_TRUE(pages[i].statusOn);
      EXPECT_EQ(pages[i].tab, tab[i]);
      // ConfigDialog depends on this relation: it climbs from a page to the notebook and then to
      // the dialog.
      EXPECT_EQ(pmtest::ParentOf(windows[i]), book);
    }
    // Turned to one by one, each page shows its own status line.
    EXPECT_EQ(pmtest::NotebookStatusText(book), "Page 1 of 2");
    // The second page has no tab of its own, so the arrow is the way to reach it. Log and About
    // are reached by their tabs.
    EXPECT_TRUE(pmtest::NotebookClickArrow(book, true));
    EXPECT_EQ(pmtest::NotebookCurrentPage(book), pages[1].id);
    EXPECT_EQ(pmtest::NotebookStatusText(book), "Page 2 of 2");
    EXPECT_TRUE(pmtest::NotebookClickTab(book, 1));
    EXPECT_EQ(pmtest::NotebookStatusText(book), "");
    EXPECT_TRUE(pmtest::NotebookClickTab(book, 2));
    EXPECT_EQ(pmtest::NotebookStatusText(book), "");

    LONG color = 0;
    EXPECT_TRUE(pmtest::NotebookPageColor(book, &color));
    EXPECT_EQ(color, SYSCLR_DIALOGBACKGROUND);
    EXPECT_TRUE(pmtest::NotebookMajorTabColor(book, &color));
    EXPECT_EQ(color, SYSCLR_DIALOGBACKGROUND);
    // The icon is compared only when the program has loaded one, since there is nothing to compare
    // with otherwise.
    if (conditionIcons[0]) {
      EXPECT_EQ(LONGFROMMR(WinSendMsg(dlg, WM_QUERYICON, 0, 0)), conditionIcons[0]);
    }
    Cancel(dlg);
  });
}

TEST_F(Config, EveryTabHasTheSizeMeasuredForSettings) {
  Session([&](HWND dlg) {
    HPS hps = WinGetPS(dlg);
    FONTMETRICS fm;
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof(fm), &fm));
    RECTL r = {0, 0, 1024, 1024};
    // DT_QUERYEXTENT measures and does not draw: it shrinks the rectangle to the text's extent.
    // PM's y axis points up, so the height below is yTop minus yBottom. One full line height of
    // the font is added to it as room around the label.
    WinDrawText(hps, -1, "~Settings", &r, CLR_BLACK, CLR_BLACK, DT_QUERYEXTENT | DT_BOTTOM);
    WinReleasePS(hps);
    LONG width = r.xRight - r.xLeft, height = (r.yTop - r.yBottom) + fm.lMaxBaselineExt;
    HWND book = Notebook(dlg);
    SIZEL set = pmtest::NotebookTabDimensions(book);
    EXPECT_EQ(set.cx, width);
    EXPECT_EQ(set.cy, height);
    // The labels are measured here without the '~', as they appear on the tab. The size was taken
    // from one label and is used for all three, so each label has to be checked for fitting it.
    QFontMetrics tabFont(pmtest::Widget(book)->font());
    const char *labels[] = {"Settings", "Log", "About"};
    for (int t = 0; t < 3; ++t) {
      SIZEL s = pmtest::NotebookTabSize(book, t);
      EXPECT_EQ(s.cx, width) << labels[t];
      EXPECT_EQ(s.cy, height) << labels[t];
      EXPECT_LE(tabFont.horizontalAdvance(labels[t]), s.cx) << labels[t] << " fits its tab";
    }
    Cancel(dlg);
  });
}

TEST_F(Config, UserIdAndPasswordAreDisabledAtEveryOpening) {
  // The second opening matters because OK has run in between: the fields must be disabled again
  // when a new dialog is made, not just on the first one. They also have to stay visible, so
  // hiding them would not pass.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    Session([&](HWND dlg) {
      for (ULONG id : {IDC_PROXYUSER, IDC_PROXYPASSWORD}) {
        HWND field = Item(hwndHostsPage, id);
        EXPECT_NE(field, 0u);
        EXPECT_FALSE(pmtest::Enabled(field)) << id;
        EXPECT_TRUE(pmtest::Visible(field)) << id;
      }
      // The others are usable.
      EXPECT_TRUE(pmtest::Enabled(Item(hwndHostsPage, IDC_PROXYHOST)));
      Ok(dlg);
    });
  }
}

TEST_F(Config, APasswordFromTheFileShowsMaskedAndIsNeverLogged) {
  // A settings file of an earlier version that still holds a user and password.
  SettingsContents rec = testsettings::Zero();
  // Starts from the settings in use, so the file differs from a first start in just the user and
  // the password.
  rec.settings = settings;
  strcpy(rec.settings.proxyUser, "alice");
  WriteWithPassword(rec, "s3cret-pw");
  // Settings are read while the main window loads, so the window has to be made again before the
  // new file counts. The ASSERT on the password after that makes sure the searches below look for
  // something that is really in the record.
  WinDestroyWindow(main);
  hwndMain = main = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, NULL);
  pmtest::RunUntilIdle();
  ASSERT_STREQ(settings.proxyPassword, "s3cret-pw");
  // Puts at least one line into the log, so that the searches of the Log page and of the log
  // itself do not pass on empty text.
  LogEvent("a line before the dialog");

  for (int opening = 0; opening < 2; ++opening) {
    Session([&](HWND dlg) {
      HWND field = Item(hwndHostsPage, IDC_PROXYPASSWORD);
      auto *edit = qobject_cast<QLineEdit *>(pmtest::Widget(field));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      // The field holds the real password and masks just the display. It has to, because OK writes
      // the field's text back to the record: asterisks as its text would replace the password.
      EXPECT_EQ(pm::FromQt(edit->text()), "s3cret-pw") << "it holds what the record holds";
      EXPECT_FALSE(edit->displayText().contains("s3cret")) << "but shows it masked";
      EXPECT_EQ(pmtest::WidgetText(Item(hwndHostsPage, IDC_PROXYUSER)), "alice");
      EXPECT_EQ(pmtest::MleText(Item(hwndLogPage, IDC_LOG)).find("s3cret"), std::string::npos);
      Ok(dlg);
    });
  }
  EXPECT_STREQ(settings.proxyPassword, "s3cret-pw") << "OK gives back what it showed";
  EXPECT_STREQ(settings.proxyUser, "alice");
  for (const std::string &line : LogLines())
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  for (const pmtest::MessageBox &box : pmtest::TakeMessageBoxes())
    EXPECT_EQ(box.text.find("s3cret"), std::string::npos) << box.text;
}

// ---- results and failures ---------------------------------------------------------------

struct ResultCase {
  const char *how;
  void (*close)(HWND dlg);
  ULONG result;
};
// The last two cases press the key in a field of a page. The key must travel from the page through
// the notebook to the dialog, which is a longer way than for the dialog's own buttons. Command 77
// shows that a command other than OK and Cancel ends the dialog with its own number.
const ResultCase resultCases[] = {
    {"OK", [](HWND dlg) { pmtest::Click(Item(dlg, DID_OK)); }, DID_OK},
    {"Cancel", [](HWND dlg) { pmtest::Click(Item(dlg, DID_CANCEL)); }, DID_CANCEL},
    {"Escape", [](HWND dlg) { pmtest::Key(Item(dlg, DID_CANCEL), Qt::Key_Escape); }, DID_CANCEL},
    {"the close button", [](HWND dlg) { pmtest::CloseWindow(dlg); }, DID_CANCEL},
    {"another command", [](HWND dlg) { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(77), 0); }, 77},
    {"Return in a page field presses OK",
     [](HWND dlg) { pmtest::Key(Item(hwndHostsPage, IDC_URL0), Qt::Key_Return); }, DID_OK},
    {"Escape in a page field cancels",
     [](HWND dlg) { pmtest::Key(Item(hwndHostsPage, IDC_URL0), Qt::Key_Escape); }, DID_CANCEL},
};

TEST_F(Config, TheDialogResultSaysHowItEnded) {
  for (const ResultCase &c : resultCases) {
    SCOPED_TRACE(c.how);
    // Loads the dialog directly and not through Session, because the value under test is what
    // WinProcessDlg returns, and the menu command does not hand that back.
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main, ConfigDlgProc, NULLHANDLE, IDD_CONFIG, NULL);
    ASSERT_NE(dlg, 0u);
    QTimer::singleShot(0, qApp, [&] { c.close(dlg); });
    QTimer guard;
    guard.setSingleShot(true);
    // If a case fails to end the dialog, the guard dismisses it after five seconds. 9999 equals
    // none of the expected results, so that shows as a failed check and not as a hanging run. The
    // timer is local to the pass and cannot reach the next case's dialog.
    QObject::connect(&guard, &QTimer::timeout, [dlg] { WinDismissDlg(dlg, 9999); });
    guard.start(5000);
    EXPECT_EQ(WinProcessDlg(dlg), c.result);
    WinDestroyWindow(dlg);
    pmtest::RunUntilIdle();
  }
}

TEST_F(Config, AMissingPageTemplateEndsTheDialogWithZeroAtOnce) {
  // One opening first, so the page handles hold windows of an earlier opening.
  Session([&](HWND dlg) { Cancel(dlg); });
  struct Case {
    ULONG templateId;
    int pagesMade; // pages before the missing one
  };
  const Case cases[] = {{IDD_HOSTSPAGE, 0}, {IDD_OPTIONSPAGE, 1}, {IDD_LOGPAGE, 2},
                        {IDD_ABOUTPAGE, 3}};
  settings.proxyPort = 3128;
  Settings before = settings;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.templateId);
    // The resource number is part of the failure's name, so just this one template is refused and
    // the pages before it are still made.
    pmtest::FailNext(("DosGetResource:" + std::to_string(c.templateId)).c_str(),
                     ERROR_RESOURCE_NOT_FOUND);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main, ConfigDlgProc, NULLHANDLE, IDD_CONFIG, NULL);
    ASSERT_NE(dlg, 0u);
    bool ranLoop = false;
    // Serves as a probe: it can set ranLoop during WinProcessDlg only if that call handles events.
    // If it returns at once, the timer is still pending and fires in RunUntilIdle at the end of
    // the pass, while ranLoop is still in scope, so that call has to stay inside the loop. Should
    // the loop run after all, the posted OK ends it.
    QTimer::singleShot(0, qApp, [&] {
      ranLoop = true;
      WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
    });
    EXPECT_EQ(WinProcessDlg(dlg), 0u);
    EXPECT_FALSE(ranLoop) << "WinProcessDlg must return at once";
    EXPECT_FALSE(pmtest::Visible(dlg));
    // Pages after the missing one were never inserted, and no handle of the earlier
    // opening stands in for them.
    HWND book = Notebook(dlg);
    // One more than the pages made, because the notebook already has an entry for the page whose
    // template is missing. With the log template missing, pagesMade is 2 and the notebook holds
    // three entries, the third without a window.
    EXPECT_EQ(pmtest::NotebookPages(book).size(), (size_t)c.pagesMade + 1);
    const HWND handles[] = {hwndHostsPage, hwndOptionsPage, hwndLogPage, hwndAboutPage};
    for (int i = 0; i < 4; ++i) {
      if (i < c.pagesMade)
        EXPECT_EQ(pmtest::ParentOf(handles[i]), book) << "page " << i;
      else
        EXPECT_EQ(handles[i], 0u) << "page " << i;
    }
    WinDestroyWindow(dlg);
    pmtest::RunUntilIdle();
  }
  EXPECT_EQ(memcmp(&before, &settings, sizeof(settings)), 0);
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty()) << "no message is shown";

  // Through the menu command the same failure changes nothing either.
  pmtest::FailNext("DosGetResource:270", ERROR_RESOURCE_NOT_FOUND);
  WinSendMsg(main, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(2, FALSE));
  pmtest::RunUntilIdle();
  EXPECT_EQ(memcmp(&before, &settings, sizeof(settings)), 0);
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
  // A modal dialog disables its owner while it runs. The path where it ends at once has to enable
  // the owner again, or the program would no longer take input.
  EXPECT_TRUE(pmtest::Enabled(main)) << "the main window is usable again";
}

TEST_F(Config, ADialogTemplateThatFailsShowsBox4) {
  Settings before = settings;
  pmtest::FailNext("WinLoadDlg:256", 0);
  // Sent directly and not through Session, which treats a dialog that does not run as a failure.
  // The injected result 0 is a null window handle, so the command takes its error path and shows
  // the box.
  WinSendMsg(main, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(2, FALSE));
  pmtest::RunUntilIdle();
  auto boxes = pmtest::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Could Not Create Config Window");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(memcmp(&before, &settings, sizeof(settings)), 0);
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->windowTitle() == "Tarsel Configuration");
}

TEST_F(Config, ALostPageGivesNothingBack) {
  // A page window that could not be made has no fields to collect: OK must not empty the
  // record's fields of that page.
  settings.proxyPort = 3128;
  strcpy(settings.proxyHost, "keep.me");
  settings.celsius = 0;
  Settings before = settings;
  // Clears the handles by hand and calls CollectPages without a dialog. The values set above are
  // ones a collected empty page would change: an emptied port is stored as 8080 and an emptied
  // host as "".
  hwndHostsPage = NULLHANDLE;
  hwndOptionsPage = NULLHANDLE;
  CollectPages();
  EXPECT_EQ(memcmp(&before, &settings, sizeof(settings)), 0);
}

TEST(TrimBlanks, OnlySpacesAndTabsAtTheEnds) {
  struct Case {
    const char *in, *out;
  };
  const Case cases[] = {
      {"proxy", "proxy"},           {"  proxy", "proxy"},       {"proxy \t", "proxy"},
      {"\t a b \t", "a b"},         {"   ", ""},                {"", ""},
      {"\r\nhost\n", "\r\nhost\n"}, {" \nhost", "\nhost"},      {"host\t\r ", "host\t\r"},
  };
  for (const Case &c : cases) {
    // TrimBlanks changes the text in place, so each literal is copied into a writable buffer
    // first. Trimming stops at the first character that is neither space nor tab: of "host\t\r "
    // only the last space goes, and the tab before \r stays.
    char buf[64];
    strcpy(buf, c.in);
    TrimBlanks(buf);
    EXPECT_STREQ(buf, c.out) << "'" << c.in << "'";
  }
}

// ---- the Log page -----------------------------------------------------------------------

std::string Joined(const std::vector<std::string> &lines) {
  // Adds nothing between the lines, because each one already ends with its own line end. The
  // result can be compared directly with the text of the Log page.
  std::string all;
  for (const std::string &l : lines) all += l;
  return all;
}

// The log lives for the whole run, so each test looks at the lines it added, at the end.
TEST_F(Config, TheLogPageShowsTheLinesOldestOnTop) {
  // The number of lines already there is also the index of the first line this test adds. The
  // check for exactly three more keeps the indexing below in range.
  size_t earlier = LogLines().size();
  LogEvent("GET http://first.example/a");
  LogEvent("connect() error: rc = 61");
  LogEvent("GET http://third.example/c");
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), earlier + 3);
  Session([&](HWND dlg) {
    HWND mle = Item(hwndLogPage, IDC_LOG);
    std::string shown = pmtest::MleText(mle);
    EXPECT_EQ(shown, Joined(lines));
    std::string tail = lines[earlier] + lines[earlier + 1] + lines[earlier + 2];
    // Keeps the subtraction in the next line from going below zero, which would make substr throw.
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << "the newest at the bottom";
    EXPECT_NE(tail.find("first.example/a\n"), std::string::npos);
    EXPECT_EQ(pmtest::MleLineCount(mle), (int)lines.size() + 1)
        << "each line on its own, and the empty one after the last line end";
    EXPECT_FALSE(pmtest::MleWraps(mle));
    EXPECT_TRUE(pmtest::MleReadOnly(mle));
    pmtest::MleType(mle, "typed");
    EXPECT_EQ(pmtest::MleText(mle), shown) << "the user cannot change the text";
    Cancel(dlg);
  });
}

TEST_F(Config, ALongLogLineScrollsInsteadOfWrapping) {
  LogEvent(std::string(200, 'x').c_str());
  size_t count = LogLines().size();
  Session([&](HWND dlg) {
    // This test asks for a scroll range and not just for text, so it turns to the Log page and
    // lets the layout settle before it looks.
    EXPECT_TRUE(pmtest::NotebookClickTab(Notebook(dlg), 1));
    pmtest::RunUntilIdle();
    HWND mle = Item(hwndLogPage, IDC_LOG);
    EXPECT_EQ(pmtest::MleLineCount(mle), (int)count + 1) << "the long line is not wrapped";
    EXPECT_GT(pmtest::MleHorizontalScrollRange(mle), 0);
    Cancel(dlg);
  });
}

TEST_F(Config, ALineLoggedWhileTheDialogIsOpenShowsAtTheNextOpening) {
  LogEvent("GET http://before.example/");
  std::string atOpening = Joined(LogLines());
  Session([&](HWND dlg) {
    // The end of a refresh that was running: the worker logs its line.
    std::thread worker([] { LogEvent("GET http://during.example/"); });
    // Joined at once, so the line is surely in the log before the page is compared. An unchanged
    // page then means that it was filled at opening, not that the line had yet to arrive.
    worker.join();
    pmtest::RunUntilIdle();
    EXPECT_EQ(pmtest::MleText(Item(hwndLogPage, IDC_LOG)), atOpening);
    Cancel(dlg);
  });
  std::string now = Joined(LogLines());
  EXPECT_NE(now.find("during.example"), std::string::npos);
  Session([&](HWND dlg) {
    EXPECT_EQ(pmtest::MleText(Item(hwndLogPage, IDC_LOG)), now);
    Cancel(dlg);
  });
}

TEST_F(Config, WithoutALogTheMleStaysEmpty) {
  // Logged before the log is taken away, so an empty page comes from the null pointer and not from
  // a log without lines.
  LogEvent("GET http://somewhere.example/");
  PtrArray *saved = eventLog;
  eventLog = nullptr;
  Session([&](HWND dlg) {
    EXPECT_EQ(pmtest::MleText(Item(hwndLogPage, IDC_LOG)), "");
    Cancel(dlg);
  });
  // Put back once the dialog is gone, because later tests count lines in the same log.
  eventLog = saved;
}

} // namespace

// ---- the view after OK ------------------------------------------------------------------

namespace {

// The label of the first day as the forecast view shows it.
std::string FirstDayShown() {
  // Reads the container of the current hwndMain, so it also works after a test has loaded a new
  // main window. Without records it gives an empty string, which fails the searches made on it
  // instead of reading past the list.
  auto records = pmtest::ContainerRecords(WinWindowFromID(hwndMain, IDC_CONTAINER));
  return records.empty() ? std::string() : records[0].nameText;
}

// Fills the shared forecast under the lock the worker uses, then posts the message that makes the
// view show it. The message is handled in RunUntilIdle, so the view is up to date on return. The
// high of 20.0 is chosen to convert to a whole number: 20 * 9 / 5 + 32 = 68 in Fahrenheit.
void OneDayForecast() {
  LockSettings();
  ClearForecast(&forecast);
  strcpy(forecast.days[0].label, "Mon");
  strcpy(forecast.days[0].condition, "Sunny");
  forecast.days[0].high = 20.0f;
  forecast.days[0].low = 10.0f;
  forecast.dayCount = 1;
  UnlockSettings();
  WinPostMsg(hwndMain, UM_SHOW_FORECAST, 0, 0);
  pmtest::RunUntilIdle();
}

} // namespace

// The program's own literal texts are code page 850 bytes: under a code page whose 0xF8 is
// another letter (1251's is a Cyrillic one) they are translated, so the degree sign stays.
TEST_F(Config, TheProgramsOwnTextsKeepTheirDegreeSignUnderEveryCodePage) {
  for (ULONG cp : {850u, 866u, 1251u}) {
    SCOPED_TRACE(cp);
    ASSERT_TRUE(pmtest::SetProcessCodePage(cp));
    // The forecast is shown again after each switch, because the record's text is built in the
    // code page in force at that moment.
    OneDayForecast();
    auto records = pmtest::ContainerRecords(WinWindowFromID(hwndMain, IDC_CONTAINER));
    ASSERT_EQ(records.size(), 1u);
    // nameText holds bytes of the process code page. Converting it back to characters lets one
    // expected text serve all three code pages, although the degree sign's byte is not the same in
    // each.
    EXPECT_EQ(pm::ToQt(records[0].nameText.c_str()), QString::fromUtf8("Mon: 20.0\u00b0C ... 10.0\u00b0C"));
    Session([&](HWND dlg) {
      auto *unitBox = pmtest::Widget(Item(hwndOptionsPage, IDC_UNITS))->findChild<QComboBox *>();
      ASSERT_NE(unitBox, nullptr);
      EXPECT_EQ(unitBox->itemText(0), QString::fromUtf8("\u00b0Celsium"));
      EXPECT_EQ(unitBox->itemText(1), QString::fromUtf8("\u00b0Fahrenheit"));
      Cancel(dlg);
    });
  }
  pmtest::SetProcessCodePage(0);
}

TEST_F(Config, FahrenheitShowsAtOnceAfterOkAndSurvivesARestart) {
  OneDayForecast();
  ASSERT_NE(FirstDayShown().find("20.0\xF8" "C"), std::string::npos) << FirstDayShown();
  Session([&](HWND dlg) {
    ChooseUnit(1);
    Ok(dlg);
  });
  EXPECT_EQ(+settings.celsius, 0);
  EXPECT_NE(FirstDayShown().find("68.0\xF8" "F"), std::string::npos) << FirstDayShown();

  // Closing the main window writes the file; the next start shows Fahrenheit again.
  pmtest::CloseWindow(main);
  pmtest::RunUntilIdle();
  WinDestroyWindow(main);
  // Wipes the record so that nothing of it is carried over in memory to the new main window, which
  // has to fill it while it loads.
  memset(&settings, 0, sizeof(settings));
  hwndMain = main = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, NULL);
  ASSERT_NE(main, 0u);
  pmtest::RunUntilIdle();
  EXPECT_EQ(+settings.celsius, 0);
  EXPECT_NE(FirstDayShown().find("68.0\xF8" "F"), std::string::npos) << FirstDayShown();
  Session([&](HWND dlg) {
    EXPECT_EQ(pmtest::ComboSelection(Item(hwndOptionsPage, IDC_UNITS)), 1);
    Cancel(dlg);
  });
}

TEST_F(Config, CancelDoesNotRebuildTheView) {
  OneDayForecast();
  // The record says Fahrenheit, the view still shows Celsius: only a rebuild would change it.
  settings.celsius = 0;
  Session([&](HWND dlg) { Cancel(dlg); });
  EXPECT_NE(FirstDayShown().find("20.0\xF8" "C"), std::string::npos) << FirstDayShown();
  // The counterpart of the check above: the same untouched dialog ended with OK does rebuild the
  // view. It shows that the Celsius text had stayed because of Cancel and not because the view
  // ignores the record.
  Session([&](HWND dlg) { Ok(dlg); });
  EXPECT_NE(FirstDayShown().find("68.0\xF8" "F"), std::string::npos) << FirstDayShown();
}

TEST_F(Config, ARefreshAfterOkLogsNoPassword) {
  // The password comes from a settings file; the proxy is a local port nobody listens on.
  SettingsContents rec = testsettings::Zero();
  rec.settings = settings;
  WriteWithPassword(rec, "s3cret-pw");
  WinDestroyWindow(main);
  hwndMain = main = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, NULL);
  pmtest::RunUntilIdle();
  ASSERT_STREQ(settings.proxyPassword, "s3cret-pw");

  // Finds a port with no listener. Binding to port 0, which addr{} leaves in place, lets the
  // system choose a free one, getsockname reads it back in network byte order, and closing the
  // socket gives it up. A connection to it is then refused at once, so the refresh fails without
  // any outside network.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  ASSERT_EQ(bind(s, (sockaddr *)&addr, sizeof(addr)), 0);
  getsockname(s, (sockaddr *)&addr, &len);
  close(s);
  std::string port = std::to_string(ntohs(addr.sin_port));

  Session([&](HWND dlg) {
    TypeInto(Item(hwndHostsPage, IDC_PROXYHOST), "127.0.0.1");
    pmtest::SpinType(Item(hwndHostsPage, IDC_PROXYPORT), port);
    Ok(dlg);
  });
  ASSERT_STREQ(settings.proxyHost, "127.0.0.1");
  const char *bin = getenv("TARSEL_BIN");
  dos::SetModuleDirectory(bin ? bin : "../bin");
  size_t before = LogLines().size();
  StartRefresh(main, 0);
  // The refresh runs on a worker while this loop keeps handling window messages, with a limit so
  // that a stuck worker cannot hang the run. RunUntilIdle after it handles what the worker posted
  // at its end, before the module directory is reset.
  pmtest::RunUntil([](void *) { return !RefreshRunning(); }, nullptr, 10000);
  pmtest::RunUntilIdle();
  dos::SetModuleDirectory(nullptr);
  std::vector<std::string> lines = LogLines();
  // Exactly one line means that the refresh stopped at the failed connection. An assertion, so
  // that lines.back() below is surely the line of this refresh.
  ASSERT_EQ(lines.size(), before + 1) << "the refresh logs one line";
  EXPECT_NE(lines.back().find("connect() error"), std::string::npos)
      << "the refresh went to the proxy: " << lines.back();
  for (const std::string &line : lines)
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  Session([&](HWND dlg) {
    std::string shown = pmtest::MleText(Item(hwndLogPage, IDC_LOG));
    EXPECT_NE(shown.find(lines.back()), std::string::npos);
    EXPECT_EQ(shown.find("s3cret"), std::string::npos);
    Cancel(dlg);
  });
}

// ---- how it looks -----------------------------------------------------------------------

namespace {

// Every control inside its page, and every text readable in full at the size the template
// gives it.
void ExpectNothingCutOff(HWND page, const char *name) {
  QWidget *pw = pmtest::Widget(page);
  ASSERT_NE(pw, nullptr);
  // The page's rectangle in its own coordinates, which are also those of its children's geometry,
  // so the two can be compared directly.
  QRect inside(QPoint(0, 0), pw->size());
  for (HWND child : pmtest::Children(page)) {
    QWidget *w = pmtest::Widget(child);
    if (!w || !w->isVisible()) continue;
    std::string what = std::string(name) + " control " + std::to_string(pmtest::IdOf(child)) +
                       " '" + pmtest::WidgetText(child) + "'";
    EXPECT_TRUE(inside.contains(w->geometry())) << what << " leaves its page";
    // A label that wraps is checked by the height it needs at its given width, since a text too
    // long for it shows as lines cut off at the bottom. A label on one line is checked by width.
    // Empty labels have nothing to cut and are skipped.
    if (auto *label = qobject_cast<QLabel *>(w)) {
      if (label->text().isEmpty()) continue;
      if (label->wordWrap())
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << what;
      else
        EXPECT_LE(label->sizeHint().width(), label->width()) << what;
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
      EXPECT_LE(button->sizeHint().width(), button->width()) << what;
    }
  }
}

} // namespace

TEST_F(Config, OptionsPageFieldsLineUp) {
  // The fields of the options page's left column start at one edge, the refresh interval's
  // as well, and its label and its unit keep clear of it.
  Session([&](HWND dlg) {
    HWND book = Notebook(dlg);
    EXPECT_TRUE(pmtest::NotebookClickArrow(book, true));
    pmtest::RunUntilIdle();
    RECTL spin = pmtest::Geometry(Item(hwndOptionsPage, IDC_REFRESHEVERY));
    struct Field {
      const char *what;
      RECTL at;
    } fields[] = {
        {"Charset", pmtest::ComboFieldGeometry(Item(hwndOptionsPage, IDC_CHARSET))},
        {"Refresh:", pmtest::Geometry(Item(hwndOptionsPage, IDC_REFRESHTIME))},
        {"Hint", pmtest::Geometry(Item(hwndOptionsPage, IDC_HINT))},
    };
    // A difference of one pixel is allowed, as dialog units are rounded when they are turned into
    // pixels. The combo box is measured by its field and not by its whole window.
    for (const Field &f : fields)
      EXPECT_NEAR(spin.xLeft, f.at.xLeft, 1) << "Refresh every and " << f.what;
    std::vector<RECTL> labels;
    for (HWND child : pmtest::Children(hwndOptionsPage)) {
      std::string text = pmtest::Text(child);
      if (text == "Refresh ~every" || text == "minutes") {
        RECTL r = pmtest::Geometry(child);
        // Two rectangles are apart when one lies wholly left, right, below or above the other. y
        // grows upwards here, so yTop <= spin.yBottom means below.
        bool apart = r.xRight <= spin.xLeft || r.xLeft >= spin.xRight ||
                     r.yTop <= spin.yBottom || r.yBottom >= spin.yTop;
        EXPECT_TRUE(apart) << "'" << text << "' overlaps the field";
        labels.push_back(r);
      }
    }
    // Both texts must have been found. If a label were renamed in the template, the loop would
    // check nothing and the overlap test would pass unseen.
    EXPECT_EQ(labels.size(), 2u);
    Cancel(dlg);
  });
}

TEST_F(Config, ScreenshotsOfTheFourPages) {
  // A log of its own, so the picture shows these lines and not those of earlier tests.
  PtrArray *earlierLog = eventLog;
  // The pointer is cleared first so that CreateEventLog makes a new log, while the shared one is
  // kept in earlierLog and put back at the end for the tests that count its lines.
  eventLog = nullptr;
  CreateEventLog();
  ASSERT_NE(eventLog, nullptr);
  LogEvent("GET http://www.usatoday.com/weather/basemaps/europe/nw260630.htm");
  LogEvent("Bad host lookup: rc = 1");
  LogEvent("GET http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html");
  LogEvent("connect() error: rc = 61");
  LogEvent("GET http://weather.rambler.ru/db/weather/index.html?id=248");
  Session([&](HWND dlg) {
    HWND book = Notebook(dlg);
    struct Shot {
      const char *name;
      int tab;       // -1: the forward arrow from the page before
      HWND *page;
    };
    const Shot shots[] = {
        {"config-1-hosts", 0, &hwndHostsPage},
        {"config-2-options", -1, &hwndOptionsPage},
        {"config-3-log", 1, &hwndLogPage},
        {"config-4-about", 2, &hwndAboutPage},
    };
    for (const Shot &s : shots) {
      if (s.tab >= 0) {
        EXPECT_TRUE(pmtest::NotebookClickTab(book, s.tab)) << s.name;
      } else {
        // Moves on from the page of the shot before, so the order of the table matters: the
        // options entry has to follow the hosts entry.
        EXPECT_TRUE(pmtest::NotebookClickArrow(book, true)) << s.name;
      }
      pmtest::RunUntilIdle();
      EXPECT_TRUE(pmtest::Visible(*s.page)) << s.name;
      ExpectNothingCutOff(*s.page, s.name);
      // Screenshot answers with an empty string when it could not make the picture.
      EXPECT_NE(pmtest::Screenshot(dlg, s.name), "") << s.name;
    }
    Cancel(dlg);
  });
  eventLog = earlierLog;
}
