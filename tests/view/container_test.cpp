// The container's record and column calls on their own: allocation, chains, order, removal,
// and the pointers that must be refused instead of used.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "pmres.h"
#include "pmtest.h"
#include "pmtest_container.h"

namespace {

// Drives a container control through its window messages alone, in a small dialog built from a
// template in memory. Each test starts with one string column in place, allocates records from the
// container, points their text at buffers of its own and inserts them, then reads back through
// pmtest what the container holds. The message results are running totals, so a test can tell a
// refused call from one that took effect. Where the error code matters, it is read once
// beforehand, because reading it also resets it.
const ULONG frameFlags = FCF_TITLEBAR;
const DLGITEMTEMPLATE items[] = {
    {900, WC_FRAME, "Records", WS_CLIPSIBLINGS, 0, 0, 160, 100, nullptr, 0, &frameFlags,
     sizeof(frameFlags)},
    {901, WC_CONTAINER, nullptr, WS_VISIBLE | CCS_SINGLESEL | CCS_READONLY, 2, 2, 150, 90, nullptr, 0,
     nullptr, 0},
};
DLGTEMPLATE probe = {900, 0, 850, items, 2};

// The core must stay the first member: the code casts freely between a record and its RECORDCORE,
// for instance when it follows preccNextRecord. The text is a pointer, not a buffer, so the string
// behind it must outlive the time the record is shown.
struct Rec {
  RECORDCORE core;
  PSZ text;
};

MRESULT EXPENTRY Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Container : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    dlg = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, Proc, &probe, nullptr);
    ASSERT_NE(dlg, 0u);
    cnr = WinWindowFromID(dlg, 901);
    ASSERT_NE(cnr, 0u);
    PFIELDINFO f = (PFIELDINFO)WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(1), 0);
    ASSERT_NE(f, nullptr);
    f->flData = CFA_STRING;
    f->pTitleData = (PVOID) "Text";
    // The offset counts from the start of the whole record, core included, and the column expects
    // a PSZ there.
    f->offStruct = offsetof(Rec, text);
    FIELDINFOINSERT fi = {sizeof(FIELDINFOINSERT), (PFIELDINFO)CMA_FIRST, TRUE, 1};
    ASSERT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, f, &fi)), 1u);
  }
  void TearDown() override {
    // A test may destroy the dialog itself, as the last one does, so the handle is checked first.
    if (pmtest::IsHandleValid(dlg)) WinDestroyWindow(dlg);
    pmtest::RunUntilIdle();
  }
  // Asks only for the bytes beyond RECORDCORE, since the message adds the core itself. With a
  // count above one, the result is the head of a chain linked by preccNextRecord.
  Rec *Alloc(ULONG count = 1) {
    return (Rec *)WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(sizeof(Rec) - sizeof(RECORDCORE)),
                             MPFROMSHORT(count));
  }
  // Returns the number of records in the container afterwards, or 0 when refused. The order is
  // CMA_FIRST, CMA_END or the record to insert behind, and count must match the length of the
  // chain that starts at first.
  LONG Insert(void *first, PRECORDCORE order, ULONG count = 1) {
    RECORDINSERT ri = {sizeof(RECORDINSERT), order, nullptr, TRUE, CMA_TOP, count};
    return (LONG)LONGFROMMR(WinSendMsg(cnr, CM_INSERTRECORD, first, &ri));
  }
  // Returns how many records are left, or -1 on failure. An empty list is sent as a null array
  // with count 0, which the container takes as a request to remove everything.
  LONG Remove(std::vector<void *> recs, USHORT flags) {
    return (LONG)LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, recs.empty() ? nullptr : recs.data(),
                                       MPFROM2SHORT(recs.size(), flags)));
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (auto &r : pmtest::ContainerRecords(cnr)) out.push_back(r.fields.at(0));
    return out;
  }
  HWND dlg = 0, cnr = 0;
};

TEST_F(Container, AllocatesZeroedChainedRecords) {
  Rec *r = Alloc(3);
  ASSERT_NE(r, nullptr);
  Rec *all[3] = {r, (Rec *)r->core.preccNextRecord, nullptr};
  ASSERT_NE(all[1], nullptr);
  all[2] = (Rec *)all[1]->core.preccNextRecord;
  ASSERT_NE(all[2], nullptr);
  EXPECT_EQ(all[2]->core.preccNextRecord, nullptr);
  for (Rec *x : all) {
    // The size field covers the core only, even though the text follows it in the same allocation.
    EXPECT_EQ(x->core.cb, sizeof(RECORDCORE));
    EXPECT_EQ(x->core.pszIcon, nullptr);
    EXPECT_EQ(x->core.hptrIcon, 0u);
    EXPECT_EQ(x->text, nullptr);
  }
  char a[] = "a", b[] = "b", c[] = "c";
  all[0]->text = a, all[1]->text = b, all[2]->text = c;
  // One call takes the whole chain from its head.
  EXPECT_EQ(Insert(r, (PRECORDCORE)CMA_END, 3), 3);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
  // The view reads through the pointer: a change shows without any copy to refresh.
  a[0] = 'z';
  EXPECT_EQ(Texts()[0], "z");
}

TEST_F(Container, InsertsWhereAsked) {
  char t[4][2] = {"0", "1", "2", "3"};
  Rec *r[4];
  for (int i = 0; i < 4; ++i) {
    r[i] = Alloc();
    ASSERT_NE(r[i], nullptr);
    r[i]->text = t[i];
  }
  EXPECT_EQ(Insert(r[1], (PRECORDCORE)CMA_END), 1);
  EXPECT_EQ(Insert(r[3], (PRECORDCORE)CMA_END), 2);
  EXPECT_EQ(Insert(r[0], (PRECORDCORE)CMA_FIRST), 3);
  // The first three inserts leave 0, 1, 3, so placing this one behind record 1 completes the
  // sequence.
  EXPECT_EQ(Insert(r[2], &r[1]->core), 4); // after record 1
  EXPECT_EQ(Texts(), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(Container, RefusesRecordsItDidNotHandOutOrAlreadyShows) {
  Rec *mine = Alloc();
  ASSERT_NE(mine, nullptr);
  char x[] = "x";
  mine->text = x;
  ASSERT_EQ(Insert(mine, (PRECORDCORE)CMA_END), 1);
  // A block of the right size that the container never handed out. The test owns it and frees it
  // at the end.
  Rec *foreign = (Rec *)calloc(1, sizeof(Rec));
  Rec *loose = Alloc();
  // In the third case the record itself is good and the place is bad: it is to go behind the
  // foreign one.
  struct Case {
    const char *what;
    void *first;
    PRECORDCORE order;
  } cases[] = {
      {"a record from elsewhere", foreign, (PRECORDCORE)CMA_END},
      {"a record already inserted", mine, (PRECORDCORE)CMA_END},
      {"after a record that is not inserted", loose, (PRECORDCORE)&foreign->core},
      {"no record", nullptr, (PRECORDCORE)CMA_END},
  };
  for (const Case &c : cases) {
    WinGetLastError(0);
    EXPECT_EQ(Insert(c.first, c.order), 0) << c.what;
    EXPECT_EQ(WinGetLastError(0), (ULONG)PMERR_INVALID_PARAMETER) << c.what;
  }
  EXPECT_EQ(Texts(), std::vector<std::string>{"x"});
  // Removing what is not shown fails and changes nothing.
  EXPECT_EQ(Remove({foreign}, CMA_FREE), -1);
  EXPECT_EQ(Remove({loose}, CMA_FREE), -1);
  // Naming one record twice fails the whole call, so the record is still shown afterwards.
  EXPECT_EQ(Remove({mine, mine}, 0), -1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"x"});
  free(foreign);
}

TEST_F(Container, RemovesSomeOrAllAndFreesOnlyWhenAsked) {
  char t[3][2] = {"a", "b", "c"};
  Rec *r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = Alloc();
    r[i]->text = t[i];
    Insert(r[i], (PRECORDCORE)CMA_END);
  }
  // Three records less one leaves two.
  EXPECT_EQ(Remove({r[1]}, CMA_INVALIDATE), 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "c"}));
  // Removed without CMA_FREE, it is still the container's and can come back.
  EXPECT_EQ(Insert(r[1], &r[0]->core), 3);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Remove({}, CMA_FREE | CMA_INVALIDATE), 0); // null and 0: all of them
  EXPECT_TRUE(Texts().empty());
  // Freed records are no longer accepted.
  EXPECT_EQ(Insert(r[0], (PRECORDCORE)CMA_END), 0);
  // A null array with a count is a mistake, not "all".
  EXPECT_EQ((LONG)LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, nullptr, MPFROM2SHORT(2, CMA_FREE))), -1);
}

TEST_F(Container, FieldsOutsideTheRecordShowNothing) {
  PFIELDINFO f = (PFIELDINFO)WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(1), 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->cb, sizeof(FIELDINFO));
  f->flData = CFA_STRING;
  // A pointer read at this offset would come from beyond the allocation, so the column has to stay
  // blank.
  f->offStruct = sizeof(Rec); // just past the record's own bytes
  FIELDINFOINSERT fi = {sizeof(FIELDINFOINSERT), (PFIELDINFO)CMA_END, TRUE, 1};
  // The total is two because the fixture has already inserted one column.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, f, &fi)), 2u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, f, &fi)), 0u) << "inserted twice";
  // This one lives on the stack and did not come from CM_ALLOCDETAILFIELDINFO.
  FIELDINFO foreign = {};
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, &foreign, &fi)), 0u);
  Rec *r = Alloc();
  char x[] = "x";
  r->text = x;
  Insert(r, (PRECORDCORE)CMA_END);
  auto recs = pmtest::ContainerRecords(cnr);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].fields, (std::vector<std::string>{"x", ""}));
}

TEST_F(Container, BadRequestsAndStaleHandlesFail) {
  // One request asks for no records at all, the other for a gigabyte of extra bytes.
  struct Case {
    ULONG extra, count;
  } cases[] = {{4, 0}, {1u << 30, 1}};
  for (const Case &c : cases) {
    WinGetLastError(0);
    EXPECT_EQ(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(c.extra), MPFROMSHORT(c.count)), nullptr);
    EXPECT_EQ(WinGetLastError(0), (ULONG)PMERR_INVALID_PARAMETER);
  }
  // The injected code is an arbitrary one, so finding it below shows that it came from this
  // failure.
  pmtest::FailNext("CM_ALLOCRECORD", 0x1234);
  EXPECT_EQ(Alloc(), nullptr);
  EXPECT_EQ(WinGetLastError(0), 0x1234u);
  EXPECT_NE(Alloc(), nullptr) << "the failure is for one call";

  // Records still in a destroyed container go with it; its handle then answers nothing.
  Rec *r = Alloc();
  Insert(r, (PRECORDCORE)CMA_END);
  WinDestroyWindow(dlg);
  // Pending messages are run first, so that the calls below meet a window that is completely gone.
  pmtest::RunUntilIdle();
  EXPECT_EQ(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(4), MPFROMSHORT(1)), nullptr);
  EXPECT_EQ(WinGetLastError(0), (ULONG)PMERR_INVALID_HWND);
  EXPECT_TRUE(pmtest::ContainerRecords(cnr).empty());
}

} // namespace
