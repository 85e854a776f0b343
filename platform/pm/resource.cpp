// Strings and templates from the executable's resource table.
#include <string.h>

#include "catalog.h"
#include "pmint.h"
#include "testseam.h"

using namespace pm;

extern "C" LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax,
                                       PSZ pchBuffer) {
  if (!pchBuffer || cchMax <= 0) return 0;
  if (InjectedFailure("WinLoadString", id, nullptr)) return 0;
  if (hmod != NULLHANDLE) return 0; // only the executable's own resources exist
  for (ULONG i = 0; i < appResources.cStrings; ++i) {
    const STRINGRESOURCE &s = appResources.strings[i];
    if (s.id != id) continue;
    // The user's language where its catalog has the text, else the English of the table.
    std::string own;
    if (!cat::Translate(cat::StringContext(id), s.text, s.length, &own))
      own = OwnText(std::string(s.text, s.length).c_str());
    LONG n = (LONG)own.size();
    if (n > cchMax - 1) n = cchMax - 1;
    memcpy(pchBuffer, own.data(), (size_t)n);
    pchBuffer[n] = '\0';
    return n;
  }
  return 0;
}

extern "C" APIRET APIENTRY DosGetResource(HMODULE hmod, ULONG idType, ULONG idName,
                                          PPVOID ppb) {
  if (!ppb) return ERROR_INVALID_PARAMETER;
  *ppb = nullptr;
  ULONG code = ERROR_RESOURCE_NOT_FOUND;
  if (InjectedFailure("DosGetResource", idName, &code)) return code;
  if (hmod != NULLHANDLE) return ERROR_INVALID_HANDLE;
  switch (idType) {
  case RT_DIALOG:
    for (ULONG i = 0; i < appResources.cDialogs; ++i)
      if (appResources.dialogs[i] && appResources.dialogs[i]->id == idName) {
        *ppb = (PVOID)appResources.dialogs[i];
        return NO_ERROR;
      }
    break;
  case RT_MENU:
    for (ULONG i = 0; i < appResources.cMenus; ++i)
      if (appResources.menus[i] && appResources.menus[i]->id == idName) {
        *ppb = (PVOID)appResources.menus[i];
        return NO_ERROR;
      }
    break;
  case RT_POINTER:
    for (ULONG i = 0; i < appResources.cPointers; ++i)
      if (appResources.pointers[i].id == idName) {
        *ppb = (PVOID)&appResources.pointers[i];
        return NO_ERROR;
      }
    break;
  default:
    break;
  }
  return ERROR_RESOURCE_NOT_FOUND;
}

// Resources live in the executable's read-only data; there is nothing to release.
extern "C" APIRET APIENTRY DosFreeResource(PVOID pb) {
  return pb ? NO_ERROR : ERROR_INVALID_PARAMETER;
}
