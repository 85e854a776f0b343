// Failure injection: tests name a call that is to fail once, with a code of their choosing.
#include <map>
#include <mutex>
#include <string>

#include "pmint.h"
#include "testseam.h"

namespace pm {
namespace {
std::mutex injectMutex;
std::map<std::string, ULONG> &Pending() {
  static std::map<std::string, ULONG> pending;
  return pending;
}
} // namespace

bool InjectedFailure(const char *call, ULONG *code) {
  std::lock_guard<std::mutex> lock(injectMutex);
  auto &pending = Pending();
  if (pending.empty()) return false;
  auto it = pending.find(call);
  if (it == pending.end()) return false;
  if (code) *code = it->second;
  pending.erase(it);
  return true;
}

bool InjectedFailure(const char *call, ULONG id, ULONG *code) {
  std::string key = std::string(call) + ":" + std::to_string(id);
  return InjectedFailure(key.c_str(), code) || InjectedFailure(call, code);
}

void InjectFailure(const char *call, ULONG code) {
  std::lock_guard<std::mutex> lock(injectMutex);
  Pending()[call] = code;
}

void ClearInjectedFailures() {
  std::lock_guard<std::mutex> lock(injectMutex);
  Pending().clear();
}
} // namespace pm
