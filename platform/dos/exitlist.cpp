// DosExitList: routines that run when the process ends through the C library's exit.
#include <algorithm>
#include <mutex>
#include <stdlib.h>
#include <vector>

#include "os2.h"

namespace {

struct ExitRoutine {
  PFNEXITLIST pfn;
  unsigned order;
};

std::mutex listMutex;
std::vector<ExitRoutine> routines; // in the order they were added
bool hooked = false;
bool running = false;

void RunExitList() {
  std::vector<ExitRoutine> list;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    running = true;
    list = routines;
    routines.clear();
  }
  // Highest order first; within one order, first added first.
  std::stable_sort(list.begin(), list.end(),
                   [](const ExitRoutine &a, const ExitRoutine &b) { return a.order > b.order; });
  for (const ExitRoutine &r : list) r.pfn(TC_EXIT);
}

} // namespace

extern "C" APIRET APIENTRY DosExitList(ULONG ordercode, PFNEXITLIST pfn) {
  ULONG function = ordercode & 0xFF;
  unsigned order = (ordercode >> 8) & 0xFF;
  std::lock_guard<std::mutex> lock(listMutex);
  switch (function) {
  case EXLST_ADD:
    if (!pfn || running) return ERROR_INVALID_PARAMETER;
    if (!hooked) {
      if (atexit(RunExitList) != 0) return ERROR_NOT_ENOUGH_MEMORY;
      hooked = true;
    }
    // A routine is in the list once; adding it again gives it its new order.
    routines.erase(std::remove_if(routines.begin(), routines.end(),
                                  [&](const ExitRoutine &r) { return r.pfn == pfn; }),
                   routines.end());
    routines.push_back({pfn, order});
    return NO_ERROR;
  case EXLST_REMOVE: {
    auto it = std::find_if(routines.begin(), routines.end(),
                           [&](const ExitRoutine &r) { return r.pfn == pfn; });
    if (it == routines.end()) return ERROR_INVALID_PARAMETER;
    routines.erase(it);
    return NO_ERROR;
  }
  case EXLST_EXIT:
    // Only a routine that runs at the end says it is done; the next one then runs.
    return running ? NO_ERROR : ERROR_INVALID_FUNCTION;
  default:
    return ERROR_INVALID_FUNCTION;
  }
}
