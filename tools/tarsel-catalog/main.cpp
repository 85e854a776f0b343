// tarsel-catalog: the resources as gettext messages.
//   tarsel-catalog pot FILE              writes the translators' template; fails when two
//                                        resources share a context, which msgmerge refuses
//   tarsel-catalog check LANG FILE.mo    fails when a translation holds a character that
//                                        LANG's code page lacks, naming it, or a service's
//                                        condition is longer than a day's condition field
//   tarsel-catalog check --complete LANG FILE.mo
//                                        also fails when a message is missing, a text that
//                                        is not for translation is there, or a mnemonic is
//                                        lost, not on a letter, or shared within its menu or page
// Exit status: 0 when all is well, 1 on a fault it names, 2 on bad arguments.
#include <QChar>
#include <QString>
#include <fstream>
#include <map>
#include <set>
#include <stdio.h>
#include <string.h>

#include "nls/nls.h"
#include "pm/catalog.h"
#include "resids.h"
#include "resources.h"

namespace {

bool IsFixed(const std::string &context) {
  for (ULONG i = 0; i < appFixedStringCount; ++i)
    if (context == cat::StringContext(appFixedStrings[i])) return true;
  return false;
}

// A service's condition, which a day's condition field holds: it must fit that field.
bool IsCondition(const std::string &context) {
  for (ULONG id = IDS_CONDITION_FIRST; id <= IDS_CONDITION_LAST; ++id)
    if (context == cat::StringContext(id)) return true;
  return false;
}

// A PO string: escaped, and split after each newline so a translator sees the lines.
std::string PoString(const std::string &text) {
  std::string body, out;
  std::vector<std::string> lines;
  for (char c : text) {
    switch (c) {
    case '\\': body += "\\\\"; break;
    case '"': body += "\\\""; break;
    case '\t': body += "\\t"; break;
    case '\r': body += "\\r"; break;
    case '\n':
      body += "\\n";
      lines.push_back(body);
      body.clear();
      break;
    default: body += c;
    }
  }
  if (!body.empty()) lines.push_back(body);
  if (lines.size() <= 1) return "\"" + (lines.empty() ? "" : lines[0]) + "\"";
  out = "\"\"";
  for (const std::string &l : lines) out += "\n\"" + l + "\"";
  return out;
}

int WritePot(const char *path) {
  std::string pot =
      "# The messages of Tarsel, for its translators.\n"
      "# This file is written by the build (tools/tarsel-catalog) from the program's resources;\n"
      "# do not edit it. Each message's context names its resource and id, so the same English\n"
      "# text in two places can be translated apart.\n"
      "# Left out on purpose, and not for translation: the request templates sent to servers\n"
      "# (strings 80 and 161), the default URLs (90-92) and the marks the page parsers look for\n"
      "# (100-123). A translation of any of them would break a refresh.\n"
      "#\n"
      "#, fuzzy\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: tarsel 1.0\\n\"\n"
      "\"Report-Msgid-Bugs-To: tarsel@tarsel.invalid\\n\"\n"
      "\"Language: \\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  for (const cat::Message &m : cat::ResourceMessages(appResources)) {
    if (IsFixed(m.context)) continue;
    std::string english = cat::Cp850ToUtf8(m.english, strlen(m.english));
    pot += "\n";
    if (m.menuOrDialog && english.find('~') != std::string::npos)
      pot += "#. \"~\" marks the mnemonic: put it before a letter of the translation, one\n"
             "#. that no other item of the same menu or page has.\n";
    if (IsCondition(m.context))
      pot += "#. A day's weather condition: at most " + std::to_string(CONDITION_TEXT_LIMIT) +
             " letters, in your language's code page.\n";
    if (english.find('%') != std::string::npos) pot += "#, c-format\n";
    pot += "msgctxt \"" + m.context + "\"\n";
    pot += "msgid " + PoString(english) + "\n";
    pot += "msgstr \"\"\n";
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << pot;
  out.close();
  if (!out) {
    fprintf(stderr, "tarsel-catalog: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

std::string Codepoint(char32_t u) {
  char buf[16];
  snprintf(buf, sizeof buf, "U+%04X", (unsigned)u);
  std::string utf8 = QString::fromUcs4(&u, 1).toStdString();
  return "'" + utf8 + "' (" + buf + ")";
}

// The mnemonic letter of a text ('\0' for none), upper-cased; *count gets the number of "~".
QChar Mnemonic(const std::string &utf8, int *count) {
  QString q = QString::fromStdString(utf8);
  *count = 0;
  QChar letter;
  for (qsizetype i = 0; i < q.size(); ++i)
    if (q[i] == '~') {
      ++*count;
      if (i + 1 < q.size()) letter = q[i + 1];
    }
  return letter.toUpper();
}

// The group a message's mnemonic must be unique in: its menu's item list, its dialog
// template, or the notebook's tabs. "" for a text without one.
std::string MnemonicGroup(const std::string &context) {
  const std::string tabs[] = {cat::StringContext(IDS_TAB_SETTINGS), cat::StringContext(IDS_TAB_LOG),
                              cat::StringContext(IDS_TAB_ABOUT)};
  for (const std::string &t : tabs)
    if (context == t) return "the notebook's tabs";
  if (context.rfind("dialog ", 0) == 0) return context.substr(0, context.find(' ', 7));
  return "";
}

// The menu item lists: for each item's context, the list it is in.
std::map<std::string, std::string> MenuGroups() {
  std::map<std::string, std::string> groups;
  std::function<void(ULONG, const std::string &, const MENUITEMTEMPLATE *, USHORT)> walk =
      [&](ULONG menu, const std::string &name, const MENUITEMTEMPLATE *items, USHORT n) {
        for (USHORT i = 0; i < n; ++i) {
          groups[cat::MenuItemContext(menu, items[i].id)] = name;
          if (items[i].submenu)
            walk(menu, "menu " + std::to_string(menu) + " submenu " + std::to_string(items[i].id),
                 items[i].submenu, items[i].cSubmenu);
        }
      };
  for (ULONG i = 0; i < appMenuCount; ++i)
    walk(appMenus[i]->id, "menu " + std::to_string(appMenus[i]->id), appMenus[i]->items,
         appMenus[i]->cItems);
  return groups;
}

int Check(const char *language, const char *path, bool complete) {
  std::unordered_map<std::string, std::string> catalog;
  std::string error;
  if (!cat::ReadCatalog(path, &catalog, &error)) {
    fprintf(stderr, "%s: %s\n", path, error.c_str());
    return 1;
  }
  ULONG cp = nls::CodePageForLocale(language);
  int faults = 0;
  auto fault = [&](const std::string &what) {
    fprintf(stderr, "%s: %s\n", path, what.c_str());
    ++faults;
  };
  std::map<std::string, std::string> menuGroups = MenuGroups();
  std::map<std::string, std::map<QChar, std::string>> taken;
  for (const cat::Message &m : cat::ResourceMessages(appResources)) {
    std::string english = cat::Cp850ToUtf8(m.english, strlen(m.english));
    auto it = catalog.find(m.context + '\004' + english);
    bool fixed = IsFixed(m.context);
    if (it == catalog.end()) {
      if (complete && !fixed) fault(m.context + ": no translation of \"" + english + "\"");
      continue;
    }
    if (fixed && complete) fault(m.context + ": is not for translation, but the catalog has it");
    const std::string &text = it->second;
    std::string own;
    char32_t missing = 0;
    if (!nls::Utf8ToCodePage(cp, text.data(), text.size(), &own, &missing))
      fault(m.context + ": the character " + Codepoint(missing) + " of \"" + text +
            "\" is not in code page " + std::to_string(cp) + ", the code page of " + language);
    else if (IsCondition(m.context) && own.size() > CONDITION_TEXT_LIMIT)
      fault(m.context + ": \"" + text + "\" is " + std::to_string(own.size()) +
            " bytes in code page " + std::to_string(cp) + "; a day's condition holds " +
            std::to_string(CONDITION_TEXT_LIMIT));
    if (!complete || !m.menuOrDialog) {
      if (!complete || MnemonicGroup(m.context).empty()) continue;
    }
    int englishMarks = 0, marks = 0;
    Mnemonic(english, &englishMarks);
    QChar letter = Mnemonic(text, &marks);
    if (englishMarks == 0 && marks == 0) continue;
    if (marks != englishMarks) {
      fault(m.context + ": \"" + text + "\" must have " + std::to_string(englishMarks) +
            " mnemonic mark(s), as \"" + english + "\" has");
      continue;
    }
    if (!letter.isLetterOrNumber()) {
      fault(m.context + ": the mnemonic of \"" + text + "\" is not on a letter");
      continue;
    }
    std::string group = menuGroups.count(m.context) ? menuGroups[m.context] : MnemonicGroup(m.context);
    auto &letters = taken[group];
    if (letters.count(letter))
      fault(m.context + ": the mnemonic of \"" + text + "\" is also that of " + letters[letter] +
            " in " + group);
    else
      letters[letter] = m.context + " \"" + text + "\"";
  }
  return faults ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "pot") == 0) return WritePot(argv[2]);
  if (argc == 4 && strcmp(argv[1], "check") == 0) return Check(argv[2], argv[3], false);
  if (argc == 5 && strcmp(argv[1], "check") == 0 && strcmp(argv[2], "--complete") == 0)
    return Check(argv[3], argv[4], true);
  fprintf(stderr, "usage: tarsel-catalog pot FILE | check [--complete] LANG FILE.mo\n");
  return 2;
}
