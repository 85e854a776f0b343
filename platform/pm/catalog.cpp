// Message catalogs. The compiled format is gettext's: a header of seven 32-bit words (magic,
// revision, count, offset of the msgid table, offset of the msgstr table, hash size and
// offset), then two tables of (length, offset) pairs, the msgids sorted. A message with a
// context has the msgid "context\004msgid". The catalog is read once, the first time a text
// is asked for, from any thread.
#include "catalog.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdlib.h>
#include <string.h>

#include "dos/paths.h"
#include "nls/nls.h"
#include "os2.h"
#include "testseam.h"

namespace cat {
namespace {

struct Loaded {
  std::string language; // "" when no catalog was found
  std::unordered_map<std::string, std::string> messages;
};

std::atomic<const Loaded *> current{nullptr};
std::mutex loadMutex;
// Every catalog loaded stays for the life of the process, never destroyed, not even at exit:
// another thread may still be reading one that a test has replaced, or the current one.
std::vector<std::unique_ptr<Loaded>> &Kept() {
  static auto *kept = new std::vector<std::unique_ptr<Loaded>>;
  return *kept;
}

bool IsCLocale(const std::string &name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("C@", 0) == 0;
}

const char *NonEmpty(const char *s) { return s && *s ? s : nullptr; }

// "de_DE.UTF-8@euro" gives "de_DE" and "de"; the code set and modifier never name a catalog
// folder here, as the catalogs are UTF-8 and converted as they are read.
void AddLocale(const std::string &name, std::vector<std::string> *out) {
  if (name.empty() || IsCLocale(name)) return;
  size_t end = name.find_first_of(".@");
  std::string full = name.substr(0, end);
  size_t underscore = full.find('_');
  auto add = [out](const std::string &l) {
    if (l.empty()) return;
    for (const std::string &have : *out)
      if (have == l) return;
    out->push_back(l);
  };
  add(full);
  if (underscore != std::string::npos) add(full.substr(0, underscore));
}

uint32_t Word(const std::string &data, size_t at, bool swap) {
  uint32_t v;
  memcpy(&v, data.data() + at, 4);
  return swap ? __builtin_bswap32(v) : v;
}

const Loaded *Load(const std::vector<std::string> &languages,
                   const std::vector<std::string> &folders) {
  Kept().push_back(std::make_unique<Loaded>());
  Loaded *loaded = Kept().back().get();
  for (const std::string &language : languages) {
    for (const std::string &folder : folders) {
      std::string path = folder + "/" + language + "/LC_MESSAGES/" + kDomain + ".mo";
      std::string error;
      if (ReadCatalog(path, &loaded->messages, &error)) {
        loaded->language = language;
        return loaded;
      }
    }
  }
  loaded->messages.clear();
  return loaded;
}

const Loaded *Current() {
  const Loaded *l = current.load(std::memory_order_acquire);
  if (l) return l;
  std::lock_guard<std::mutex> lock(loadMutex);
  l = current.load(std::memory_order_relaxed);
  if (!l) {
    l = Load(CandidateLanguages(getenv("LANGUAGE"), getenv("LC_ALL"), getenv("LC_MESSAGES"),
                                getenv("LANG")),
             CatalogFolders(dos::ExecutablePath()));
    current.store(l, std::memory_order_release);
  }
  return l;
}

} // namespace

std::string StringContext(ULONG id) { return "string " + std::to_string(id); }

std::string MenuItemContext(ULONG menu, USHORT item) {
  return "menu " + std::to_string(menu) + " item " + std::to_string(item);
}

std::string DialogItemContext(const DLGTEMPLATE &dialog, USHORT index) {
  USHORT id = dialog.items[index].id;
  int same = 0;
  for (USHORT i = 0; i < dialog.cItems; ++i)
    if (dialog.items[i].id == id) ++same;
  std::string head = "dialog " + std::to_string(dialog.id);
  if (same == 1) return head + " control " + std::to_string(id);
  return head + " item " + std::to_string(index);
}

std::vector<Message> ResourceMessages(const RESOURCETABLE &r) {
  std::vector<Message> out;
  for (ULONG i = 0; i < r.cStrings; ++i)
    if (r.strings[i].length > 0)
      out.push_back({StringContext(r.strings[i].id), r.strings[i].text, false});
  std::function<void(ULONG, const MENUITEMTEMPLATE *, USHORT)> items =
      [&](ULONG menu, const MENUITEMTEMPLATE *list, USHORT count) {
        for (USHORT i = 0; i < count; ++i) {
          if (list[i].text && *list[i].text)
            out.push_back({MenuItemContext(menu, list[i].id), list[i].text, true});
          if (list[i].submenu) items(menu, list[i].submenu, list[i].cSubmenu);
        }
      };
  for (ULONG i = 0; i < r.cMenus; ++i)
    if (r.menus[i]) items(r.menus[i]->id, r.menus[i]->items, r.menus[i]->cItems);
  for (ULONG i = 0; i < r.cDialogs; ++i) {
    const DLGTEMPLATE *d = r.dialogs[i];
    if (!d) continue;
    for (USHORT k = 0; k < d->cItems; ++k)
      if (d->items[k].text && *d->items[k].text)
        out.push_back({DialogItemContext(*d, k), d->items[k].text, true});
  }
  return out;
}

std::vector<std::string> CandidateLanguages(const char *language, const char *lcAll,
                                            const char *lcMessages, const char *lang) {
  std::vector<std::string> out;
  const char *locale = NonEmpty(lcAll) ? lcAll : NonEmpty(lcMessages) ? lcMessages : NonEmpty(lang);
  // gettext reads LANGUAGE only where the locale is not C: a program run under C stays
  // English whatever LANGUAGE says.
  if (!locale || IsCLocale(locale)) return out;
  if (NonEmpty(language)) {
    std::string list = language;
    size_t start = 0;
    while (start <= list.size()) {
      size_t colon = list.find(':', start);
      if (colon == std::string::npos) colon = list.size();
      AddLocale(list.substr(start, colon - start), &out);
      start = colon + 1;
    }
  }
  AddLocale(locale, &out);
  return out;
}

bool ReadCatalog(const std::string &path, std::unordered_map<std::string, std::string> *out,
                 std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot be opened";
    return false;
  }
  // A catalog of this program is a few tens of kilobytes; a file past this is none.
  constexpr size_t kMaxSize = 4u << 20;
  std::string data;
  data.resize(kMaxSize + 1);
  in.read(data.data(), (std::streamsize)data.size());
  data.resize((size_t)in.gcount());
  if (data.size() > kMaxSize || data.size() < 28) {
    *error = data.size() < 28 ? "too short" : "too large";
    return false;
  }
  uint32_t magic;
  memcpy(&magic, data.data(), 4);
  bool swap;
  if (magic == 0x950412deu)
    swap = false;
  else if (magic == 0xde120495u)
    swap = true;
  else {
    *error = "not a compiled catalog";
    return false;
  }
  if ((Word(data, 4, swap) >> 16) > 1) {
    *error = "a revision this reader does not know";
    return false;
  }
  uint32_t count = Word(data, 8, swap), ids = Word(data, 12, swap), strs = Word(data, 16, swap);
  auto tableFits = [&](uint32_t at) {
    return at <= data.size() && count <= (data.size() - at) / 8;
  };
  if (!tableFits(ids) || !tableFits(strs)) {
    *error = "its tables run past its end";
    return false;
  }
  auto text = [&](uint32_t table, uint32_t i, std::string *s) {
    uint32_t len = Word(data, table + 8 * i, swap), at = Word(data, table + 8 * i + 4, swap);
    if (at > data.size() || len >= data.size() - at) return false; // its NUL must be there
    s->assign(data, at, len);
    return true;
  };
  std::unordered_map<std::string, std::string> messages;
  for (uint32_t i = 0; i < count; ++i) {
    std::string id, str;
    if (!text(ids, i, &id) || !text(strs, i, &str)) {
      *error = "a message runs past its end";
      return false;
    }
    // The header (empty msgid) and untranslated entries carry no text of ours.
    if (id.empty() || str.empty()) continue;
    messages[id] = str.substr(0, str.find('\0')); // a plural's first form
  }
  *out = std::move(messages);
  return true;
}

std::string Cp850ToUtf8(const char *text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i)
    nls::AppendUtf8(nls::ByteToUnicode(CP_RESOURCES, (unsigned char)text[i]), &out);
  return out;
}

bool Translate(const std::string &context, const char *english, size_t length, std::string *out) {
  const Loaded *l = Current();
  if (l->messages.empty() || !english) return false;
  auto it = l->messages.find(context + '\004' + Cp850ToUtf8(english, length));
  if (it == l->messages.end()) return false;
  std::string own;
  if (!nls::Utf8ToCodePage(nls::ProcessCodePage(), it->second.data(), it->second.size(), &own,
                           nullptr))
    return false;
  *out = std::move(own);
  return true;
}

void UseEnglish() {
  std::lock_guard<std::mutex> lock(loadMutex);
  current.store(Load({}, {}), std::memory_order_release);
}

std::string ActiveLanguage() { return Current()->language; }

std::vector<std::string> CatalogFolders(const std::string &exe) {
  size_t slash = exe.rfind('/');
  std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
  return {dir + "/locale", dir + "/" TARSEL_LOCALE_FROM_BIN};
}

#ifdef TARSEL_TEST_SEAMS
bool UseCatalogForTesting(const std::string &folder, const std::string &language) {
  std::lock_guard<std::mutex> lock(loadMutex);
  std::vector<std::string> languages;
  if (!language.empty()) languages.push_back(language);
  const Loaded *l = Load(languages, {folder});
  current.store(l, std::memory_order_release);
  return !l->language.empty();
}
#endif

} // namespace cat

extern "C" APIRET APIENTRY DosQueryMessageLanguage(ULONG cbName, PCHAR pch) {
  if (!pch || cbName == 0) return ERROR_INVALID_PARAMETER;
  std::string language = cat::ActiveLanguage();
  language = language.empty() ? "en" : language.substr(0, language.find('_'));
  if (language.size() + 1 > cbName) return ERROR_BUFFER_OVERFLOW;
  memcpy(pch, language.c_str(), language.size() + 1);
  return NO_ERROR;
}
