// Message catalogs: the program's texts in the user's language, from gettext's compiled
// catalogs (tarsel.mo). Every text of the resources (string table, menus, dialog templates) is
// one message; its context names the resource and the id ("string 81", "menu 500 item 501",
// "dialog 258 control 1010"), so two equal English texts can be translated apart. The build's
// catalog tool and the tests use the same naming, so it lives here once.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "os2.h"
#include "pmres.h"

namespace cat {

// The catalogs' domain: the file name of each catalog, without ".mo".
constexpr const char *kDomain = "tarsel";

std::string StringContext(ULONG id);
std::string MenuItemContext(ULONG menu, USHORT item);
// A control whose id is its template's own is named by it; the static texts, which share one
// id, by their place in the template ("dialog 258 item 3"). The frame is item 0.
std::string DialogItemContext(const DLGTEMPLATE &dialog, USHORT index);

// One message of the resources: its context and its English text (code page 850).
struct Message {
  std::string context;
  const char *english;
  bool menuOrDialog; // a text with a "~" mnemonic, in a menu or a dialog template
};
// Every non-empty text of the resources, in the order of the table: strings, menus, dialogs.
std::vector<Message> ResourceMessages(const RESOURCETABLE &resources);

// The languages to look for, best first, as gettext chooses them: LANGUAGE (a list split by
// colons) when the locale is not C, then the locale of LC_ALL, LC_MESSAGES or LANG (the first
// that is set and not empty). Each locale name gives its language with territory ("pt_BR")
// and then its language alone ("pt"). The C and POSIX locales give none: English.
std::vector<std::string> CandidateLanguages(const char *language, const char *lcAll,
                                            const char *lcMessages, const char *lang);

// A compiled catalog's messages: key "context\004msgid" (or the msgid alone) -> msgstr, both
// UTF-8. False, with a reason in *error, when the file is not a catalog this can read.
bool ReadCatalog(const std::string &path, std::unordered_map<std::string, std::string> *out,
                 std::string *error);

// English text of code page 850 as UTF-8, the form of the catalogs' msgids.
std::string Cp850ToUtf8(const char *text, size_t length);

// The catalog's text for a message, in the process code page, in *out. False (and *out left
// alone) where there is no catalog, the catalog lacks the message, or its text holds a
// character the process code page lacks: the English text then stands.
bool Translate(const std::string &context, const char *english, size_t length, std::string *out);

// From now on the English of the resources, whatever the environment says: for a tool whose
// output must read the same in every language.
void UseEnglish();

// The language of the catalog in use ("de", "pt_BR"), "" for English.
std::string ActiveLanguage();

// The folders searched for LANG/LC_MESSAGES/tarsel.mo beside the executable `exe`: locale/ in
// a portable folder, then PREFIX/share/locale of an installed program.
std::vector<std::string> CatalogFolders(const std::string &exe);

} // namespace cat
