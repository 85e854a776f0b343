// Mutex semaphores. The owner may request one again without blocking; it must release it as
// often as it requested it. Handles are checked: an unknown or closed handle gives
// ERROR_INVALID_HANDLE, never a crash, even when it is closed while another thread waits.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "os2.h"

namespace {

struct MutexSem {
  std::mutex m;
  std::condition_variable cv;
  bool owned = false;
  std::thread::id owner;
  ULONG count = 0;
  bool closed = false;
};

std::mutex tableMutex;
std::map<HMTX, std::shared_ptr<MutexSem>> &Table() {
  static auto *table = new std::map<HMTX, std::shared_ptr<MutexSem>>;
  return *table;
}
HMTX nextHandle = 0x4D000001;

std::shared_ptr<MutexSem> Find(HMTX h) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto it = Table().find(h);
  return it == Table().end() ? nullptr : it->second;
}

} // namespace

extern "C" APIRET APIENTRY DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG, BOOL fState) {
  if (!phmtx) return ERROR_INVALID_PARAMETER;
  // Named semaphores are shared between processes on the original system; nothing here
  // asks for that, so a name is refused rather than silently made private.
  if (pszName && *pszName) return ERROR_INVALID_NAME;
  auto sem = std::make_shared<MutexSem>();
  if (fState) {
    sem->owned = true;
    sem->owner = std::this_thread::get_id();
    sem->count = 1;
  }
  std::lock_guard<std::mutex> lock(tableMutex);
  HMTX h = nextHandle++;
  Table()[h] = std::move(sem);
  *phmtx = h;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
  auto sem = Find(hmtx);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::unique_lock<std::mutex> lock(sem->m);
  auto self = std::this_thread::get_id();
  if (sem->owned && sem->owner == self) {
    ++sem->count;
    return NO_ERROR;
  }
  auto free = [&] { return !sem->owned || sem->closed; };
  if (ulTimeout == SEM_INDEFINITE_WAIT) {
    sem->cv.wait(lock, free);
  } else if (!sem->cv.wait_for(lock, std::chrono::milliseconds(ulTimeout), free)) {
    return ERROR_TIMEOUT;
  }
  if (sem->closed) return ERROR_INVALID_HANDLE;
  sem->owned = true;
  sem->owner = self;
  sem->count = 1;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosReleaseMutexSem(HMTX hmtx) {
  auto sem = Find(hmtx);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> lock(sem->m);
  if (!sem->owned || sem->owner != std::this_thread::get_id()) return ERROR_NOT_OWNER;
  if (--sem->count == 0) {
    sem->owned = false;
    sem->cv.notify_one();
  }
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosCloseMutexSem(HMTX hmtx) {
  std::shared_ptr<MutexSem> sem;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = Table().find(hmtx);
    if (it == Table().end()) return ERROR_INVALID_HANDLE;
    sem = it->second;
    std::lock_guard<std::mutex> semLock(sem->m);
    // A semaphore that another thread holds stays open; its owner is still using it.
    if (sem->owned && sem->owner != std::this_thread::get_id()) return ERROR_SEM_BUSY;
    Table().erase(it);
    sem->closed = true;
  }
  sem->cv.notify_all();
  return NO_ERROR;
}
