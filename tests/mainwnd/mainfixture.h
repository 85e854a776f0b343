// The main window as start-up makes it: dialog 250 with MainDlgProc over a settings file
// written for the test, shown where the settings say.
#pragma once
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/mainwnd.h"
#include "app/tarsel.h"
#include "core/settings.h"
#include "tests/settingsimage.h"
#include "pmtest.h"
#include "pmtest_container.h"
#include "res/resids.h"

inline std::string ExeDir() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  path[n > 0 ? n : 0] = '\0';
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

struct DayData {
  const char *name, *condition;
  int cls;
  float high, low;
};

// Ten days as the parsers leave them: Celsius, some converted from Fahrenheit pages.
inline const std::vector<DayData> &TenDays() {
  static const std::vector<DayData> days = {
      {"Monday", "Sunny", 0, 21.6f, 11.1f},      {"Tuesday", "Partly Cloudy", 1, 19.4f, 10.0f},
      {"Wednesday", "Rain", 2, 15.0f, 8.9f},     {"Thursday", "Showers", 3, 13.3f, 7.2f},
      {"Friday", "T-Storms", 4, 17.8f, 12.2f},   {"Saturday", "Snow Showers", 5, -1.1f, -6.7f},
      {"Sunday", "Haze", 6, 11.7f, 3.3f},        {"Mon", "Mostly Sunny", 0, 22.8f, 12.8f},
      {"Tue", "Cloudy", 1, 18.3f, 9.4f},         {"Wed", "Light Rain", 2, 14.4f, 8.3f},
  };
  return days;
}

// The settings file's contents: the settings in `settings`, the days in `forecast`.
inline SettingsContents MakeRecord(int days, uint32_t viewCommand, uint16_t source, int32_t celsius) {
  SettingsContents c = testsettings::Zero();
  Settings &s = c.settings;
  s.source = source;
  s.celsius = celsius;
  s.viewCommand = viewCommand;
  s.windowX = 40;
  s.windowY = 60;
  strcpy(c.status.text, "Done.");
  // Nothing in these tests may reach a network: every address is a closed loopback port.
  for (auto &u : s.url) strcpy(u, "http://127.0.0.1:9/none");
  strcpy(s.proxyHost, "127.0.0.1");
  s.proxyPort = 9;
  for (int i = 0; i < days && i < 10; ++i) {
    const DayData &d = TenDays()[i];
    Day &f = c.forecast.days[i];
    strncpy(f.label, d.name, sizeof(f.label) - 1);
    strncpy(f.condition, d.condition, sizeof(f.condition) - 1);
    f.conditionClass = d.cls;
    f.high = d.high;
    f.low = d.low;
  }
  c.forecast.dayCount = days;
  return c;
}

inline bool WriteFile(const std::string &path, const void *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && ok;
}

class MainWindow : public ::testing::Test {
protected:
  void SetUp() override {
    hab = pmtest::Init();
    pmtest::RecordMessageBoxes();
    pmtest::TakeMessageBoxes();
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = ExeDir() + "/" + info->test_suite_name() + "_" + info->name() + ".ini";
    unlink(path.c_str());
    free(settingsPath);
    settingsPath = strdup(path.c_str());
  }
  void TearDown() override {
    pmtest::CapturePopups(false);
    pmtest::ReleasePointerPos();
    Close();
    pmtest::ClearFailures();
    unlink(path.c_str());
    free(settingsPath);
    settingsPath = nullptr;
  }

  // Creates the window as start-up does, without running the posted messages yet.
  void Create(const SettingsContents &rec) {
    ASSERT_TRUE(testsettings::Write(path, rec));
    hwndMain = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
    ASSERT_NE(hwndMain, 0u);
    cnr = WinWindowFromID(hwndMain, IDC_CONTAINER);
    status = WinWindowFromID(hwndMain, IDC_STATUS);
    ASSERT_NE(cnr, 0u);
    ASSERT_NE(status, 0u);
    WinSetWindowPos(hwndMain, HWND_TOP, settings.windowX, settings.windowY, 0, 0,
                    SWP_MOVE | SWP_ZORDER | SWP_SHOW);
  }
  void Open(const SettingsContents &rec) {
    Create(rec);
    pmtest::RunUntilIdle();
  }
  void Close() {
    if (hwndMain && pmtest::IsHandleValid(hwndMain)) WinDestroyWindow(hwndMain);
    hwndMain = NULLHANDLE;
    pmtest::RunUntilIdle();
  }

  // Pins the pointer at (x, y) of the container's own coordinates.
  void PointerAt(LONG x, LONG y) {
    POINTL p = {x, y};
    ASSERT_TRUE(WinMapWindowPoints(cnr, HWND_DESKTOP, &p, 1));
    pmtest::SetPointerPos(p.x, p.y);
  }
  RECTL ContainerRect() {
    RECTL r;
    WinQueryWindowRect(cnr, &r);
    return r;
  }
  void PointerOverContainer() {
    RECTL r = ContainerRect();
    PointerAt(r.xRight / 2, r.yTop / 2);
  }
  void Command(USHORT id) {
    WinPostMsg(hwndMain, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    pmtest::RunUntilIdle();
  }
  // Asks for the popup menu as a right click does, with the popups captured.
  std::vector<pmtest::PopupCall> RequestPopup() {
    pmtest::CapturePopups(true);
    pmtest::TakePopups();
    pmtest::ContainerRightClick(cnr, -1);
    pmtest::RunUntilIdle();
    return pmtest::TakePopups();
  }

  std::string path;
  HWND cnr = 0, status = 0;
};

// The ids of the items that carry a check mark, in menu order.
inline std::vector<USHORT> CheckedItems(HWND menu) {
  std::vector<USHORT> out;
  for (const auto &item : pmtest::MenuItems(menu))
    if (item.attr & MIA_CHECKED) out.push_back(item.id);
  return out;
}

inline HWND SubmenuOf(HWND menu, USHORT id) {
  MENUITEM item;
  memset(&item, 0, sizeof(item));
  if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&item))) return NULLHANDLE;
  return item.hwndSubMenu;
}

inline USHORT SourceItem(int source) {
  return source == 0 ? IDM_SOURCE0 : source == 1 ? IDM_SOURCE1 : IDM_SOURCE2;
}
