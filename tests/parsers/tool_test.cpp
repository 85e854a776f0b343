// tarsel-parse, run as a user runs it: its output format, escaping and exit codes.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pagetest.h"

namespace {

// A status of -1 means that the tool was not started or did not exit normally; it can equal no
// expected exit code.
struct ToolRun {
  int status = -1;
  std::string out;
};

// TARSEL_BIN in the environment overrides the directory compiled in. A variable set but empty
// still counts as set and gives "/tarsel-parse".
std::string Bin() {
  const char *dir = getenv("TARSEL_BIN");
  return std::string(dir ? dir : TARSEL_BIN_DIR) + "/tarsel-parse";
}

std::string FixturePath(const std::string &name) {
  return std::string(TARSEL_PAGE_FIXTURES) + "/" + name;
}

// The command goes through the shell with args pasted in as they are, so callers quote their own
// paths, and a path must hold no single quote. Error output is dropped; only standard output is
// compared.
ToolRun Tool(const std::string &args) {
  ToolRun r;
  std::string cmd = "'" + Bin() + "' " + args + " 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Output is read to its end before pclose, so the tool cannot block on a full pipe. Appending by
  // length keeps zero bytes.
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string TempPage(const std::string &bytes) {
  // An array, not a literal, because mkstemp writes the chosen name over the X's. The caller
  // removes the file.
  char path[] = "/tmp/tarsel-parse-test-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return "";
  // A short write fails the test but does not stop it; the path is still returned, so the caller
  // can remove the file.
  if (write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) ADD_FAILURE() << "write";
  close(fd);
  return path;
}

TEST(TarselParse, PrintsTheWorkedExamples) {
  for (int source = 0; source < 3; ++source) {
    std::string base = "source" + std::to_string(source) + "-example";
    std::string expected = Fixture(base + ".out");
    // Both variants are held to the same expected output: CRLF line ends must change nothing.
    for (const char *variant : {".html", "-crlf.html"}) {
      SCOPED_TRACE(base + variant);
      ToolRun r = Tool(std::to_string(source) + " '" + FixturePath(base + variant) + "'");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, expected);
    }
  }
}

// A service's JSON reply is read by its own reader, whichever source is named.
TEST(TarselParse, ReadsServiceRepliesForAnySource) {
  for (const char *base : {"openmeteo-berlin", "wttrin-moscow"}) {
    std::string expected = Fixture(std::string("../services/") + base + ".out");
    for (const char *source : {"0", "1", "2"}) {
      SCOPED_TRACE(std::string(base) + " as source " + source);
      // The single quote opened before the path is closed after ".http".
      ToolRun r = Tool(std::string(source) + " '" + FixturePath("../services/") + base + ".http'");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, expected);
    }
  }
}

// The stored reply's header is read as the worker read it: a reply after an interim one is
// still the service's JSON.
TEST(TarselParse, ReadsTheReplyAfterAnInterimOne) {
  std::string expected = Fixture("../services/openmeteo-berlin.out");
  std::string path =
      TempPage("HTTP/1.1 100 Continue\r\n\r\n" + Fixture("../services/openmeteo-berlin.http"));
  ToolRun r = Tool("0 " + path);
  // Removed before the checks, so the file goes whatever they find.
  unlink(path.c_str());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
}

TEST(TarselParse, FahrenheitFiguresPrintInShortestForm) {
  std::string banner = "<!---" + std::string(25, '=');
  std::string page = banner + " Forecast " + std::string(36, '=') + "--->\n";
  // The second LF adds a blank line, which is used up as the label's condition line. Without it
  // every other label would be lost and fewer than four days counted.
  for (int k = 0; k < 4; ++k) page += "<span class=\"FSnBSmDk12\">D" + std::to_string(k) + "</span>\n\n";
  page += banner + " /Forecast " + std::string(35, '=') + "--->\n";
  page += banner + " Highs " + std::string(35, '=') + "--->\n";
  // The highs go to days 0 to 3 in this order. There is no section of lows, hence the 0 that ends
  // each output line.
  for (const char *f : {"32", "212", "0", "-40"}) page += "<span class=\"redtemps\">" + std::string(f) + "</span>\n";
  std::string path = TempPage(page);
  ToolRun r = Tool("1 " + path);
  unlink(path.c_str());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "days 4\n"
                   "0\tD0\t\t6\t0\t0\n"
                   "1\tD1\t\t6\t100.00597\t0\n"
                   "2\tD2\t\t6\t-17.77884\t0\n"
                   "3\tD3\t\t6\t-40.002388\t0\n");
}

TEST(TarselParse, EscapesTextsByteForByte) {
  // No '<' follows the name, so the line's LF stays in it and is printed as \n.
  std::string page = "<td bgcolor=\"#eeeeee\">&nbsp;</td>\n"
                     "<td><b>1</b><br>A\tB\\C\xe1\x7f\x01\n"
                     "x\n<td align=center>1e8</td>\nx\n<td align=center>-0.5</td>\nx\n"
                     "<img alt=\"Snow\rfall\">\n";
  std::string path = TempPage(page);
  ToolRun r = Tool("2 " + path);
  unlink(path.c_str());
  EXPECT_EQ(r.status, 0);
  // The CR inside the condition is dropped by the text-mode read.
  EXPECT_EQ(r.out, "days 1\n0\tA\\tB\\\\C\\xe1\\x7f\\x01\\n\tSnowfall\t5\t1e+08\t-0.5\n");
}

TEST(TarselParse, BadArgumentsExitWith2) {
  std::string page = "'" + FixturePath("source0-example.html") + "'";
  // The page itself is a good one, so the arguments alone are at fault. "01" is refused although
  // its value is in range: the source must be exactly 0, 1 or 2.
  const std::vector<std::string> cases = {"",          "0",         "3 " + page,
                                          "-1 " + page, "01 " + page, "0 /nonexistent/page.html",
                                          "0 " + page + " x"};
  for (const std::string &args : cases) {
    SCOPED_TRACE(args);
    ToolRun r = Tool(args);
    EXPECT_EQ(r.status, 2);
    // Nothing may be printed, so a refusal cannot be taken for a page without days.
    EXPECT_EQ(r.out, "");
  }
}

} // namespace
