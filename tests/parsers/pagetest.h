// Helpers for the parser tests: pages from bytes, the parsers by source, the expected days.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "core/forecast.h"
#include "parsers/parsers.h"

// A page as the worker hands it over: a real file, open for reading, at its first byte.
struct PageFile {
  FILE *file;
  explicit PageFile(const std::string &bytes) {
    file = tmpfile();
    if (file) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      rewind(file);
    }
  }
  ~PageFile() {
    if (file) fclose(file);
  }
};

struct Parsed {
  int16_t count = -1;
  ParseOutcome outcome;
  Day days[10];
  long positionAfter = -1;
};

inline ParseOutcome ParseBySource(int source, FILE *page, Day *days) {
  switch (source) {
  case 0: return ParseSource0Page(page, days);
  case 1: return ParseSource1Page(page, days);
  default: return ParseSource2Page(page, days);
  }
}

inline Parsed ParsePage(int source, const std::string &bytes) {
  Parsed p;
  for (Day &d : p.days) EmptyDay(&d);
  PageFile page(bytes);
  if (!page.file) return p;
  p.outcome = ParseBySource(source, page.file, p.days);
  p.count = p.outcome.dayCount;
  p.positionAfter = ftell(page.file);
  return p;
}

struct ExpectedDay {
  std::string name;
  std::string condition;
  float high;
  float low;
};

// One row of a layout's table of edge cases: a page, and the days it must give.
struct PageCase {
  const char *name;
  std::string page;
  int count;
  std::vector<ExpectedDay> days;
};

// The listed days in order, exactly, without a date or a weather code (a page names weekdays
// alone, in words); every entry after them untouched (empty).
inline void ExpectDays(const Parsed &p, int count, const std::vector<ExpectedDay> &expected) {
  EXPECT_EQ(p.count, count);
  for (size_t i = 0; i < 10; ++i) {
    const Day &d = p.days[i];
    SCOPED_TRACE("day " + std::to_string(i));
    EXPECT_EQ(d.label[15], '\0');
    EXPECT_EQ(d.condition[20], '\0');
    EXPECT_EQ(+d.conditionClass, 0) << "a parser never classifies";
    EXPECT_EQ(d.date, 0u);
    EXPECT_EQ(d.weatherCode, WEATHER_CODE_NONE);
    if (i < expected.size()) {
      EXPECT_EQ(std::string(d.label), expected[i].name);
      EXPECT_EQ(std::string(d.condition), expected[i].condition);
      EXPECT_EQ(+d.high, +expected[i].high);
      EXPECT_EQ(+d.low, +expected[i].low);
    } else {
      Day empty;
      EmptyDay(&empty);
      EXPECT_EQ(memcmp(&d, &empty, sizeof d), 0) << "entry was written";
    }
  }
}

inline std::string Fixture(const std::string &name) {
  std::string path = std::string(TARSEL_PAGE_FIXTURES) + "/" + name;
  std::string bytes;
  if (FILE *f = fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    fclose(f);
  } else {
    ADD_FAILURE() << "missing fixture " << path;
  }
  return bytes;
}
