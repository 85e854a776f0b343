// Helpers for the retrieval tests: the page server as a child process, private folders and
// module folders with one module missing or broken.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/tempdir.h"

namespace nettest {

std::string Env(const char *name, const char *fallback = "");
std::string BinDir();       // build/bin: tarsel, the modules, pagesrv
std::string VariantDir(const std::string &missingExport); // tests/modules/without_<name>

// A fresh folder, removed with everything in it when the object goes.
class TempDir : public testtmp::TempDir {
 public:
  std::vector<std::string> List() const;   // names of the entries
  void Link(const std::string &target, const std::string &name) const;
};

// The demo's authority and pagesrv's certificate, made as scripts/run.sh makes them (with
// scripts/democerts.sh), once for the test program: the folder that holds demo-ca.pem,
// pagesrv.pem and pagesrv.key, or "" when they could not be made.
std::string DemoCertificates();

// pagesrv on a free loopback port (or the port asked for), its request log in a private file.
class PageServer {
 public:
  // Extra arguments as for pagesrv; false when it could not start (e.g. port 80 refused).
  bool Start(const std::vector<std::string> &args = {}, int port = 0);
  // The same, answering a CONNECT with TLS and the demo's certificate, as in the demo.
  bool StartWithTls(const std::vector<std::string> &args = {});
  ~PageServer();
  void Stop();
  int port() const { return port_; }
  std::string Requests() const;   // every request's bytes so far, as received
  void ClearRequests() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  TempDir dir_;
};

// A port on loopback where nothing listens.
int ClosedPort();

// Resident set size of this process, in kilobytes.
long RssKb();
// The peak resident set size of this process (VmHWM), and its reset to the present size.
long PeakRssKb();
bool ResetPeakRss();

} // namespace nettest
