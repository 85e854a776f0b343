#include "nettest.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace nettest {

std::string Env(const char *name, const char *fallback) {
  const char *v = getenv(name);
  return v && *v ? v : fallback;
}

std::string BinDir() { return Env("TARSEL_BIN", "../bin"); }

std::string VariantDir(const std::string &missingExport) {
  return BinDir() + "/../tests/modules/without_" + missingExport;
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  if (DIR *d = opendir(path().c_str())) {
    while (struct dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

void TempDir::Link(const std::string &target, const std::string &name) const {
  char real[4096];
  std::string t = realpath(target.c_str(), real) ? real : target;
  if (symlink(t.c_str(), (path() + "/" + name).c_str()) != 0) perror("symlink");
}

std::string DemoCertificates() {
  static TempDir dir; // removed when the test program ends
  static bool made = [] {
    std::string command = std::string("sh '") + TARSEL_SOURCE_DIR + "/scripts/democerts.sh' '" +
                          dir.path() + "'";
    return system(command.c_str()) == 0;
  }();
  return made ? dir.path() : "";
}

bool PageServer::StartWithTls(const std::vector<std::string> &args) {
  std::string certs = DemoCertificates();
  if (certs.empty()) return false;
  std::vector<std::string> all = {"--tls-cert", certs + "/pagesrv.pem", "--tls-key",
                                  certs + "/pagesrv.key"};
  all.insert(all.end(), args.begin(), args.end());
  return Start(all);
}

bool PageServer::Start(const std::vector<std::string> &args, int port) {
  std::string exe = BinDir() + "/pagesrv";
  std::vector<std::string> argv = {exe, "--port", std::to_string(port), "--log",
                                   dir_.path() + "/requests"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> cargv;
  for (auto &a : argv) cargv.push_back(&a[0]);
  cargv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  pid_ = fork();
  if (pid_ == 0) {
    // The server goes with the test, even when the test dies without cleaning up.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(out[1], 1);
    execv(exe.c_str(), cargv.data());
    _exit(127);
  }
  close(out[1]);
  if (pid_ < 0) {
    close(out[0]);
    pid_ = -1;
    return false;
  }
  std::string line;
  char c;
  struct pollfd p = {out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
    if (read(out[0], &c, 1) != 1) break;
    line += c;
  }
  close(out[0]);
  if (sscanf(line.c_str(), "PORT %d", &port_) != 1) {
    Stop();
    return false;
  }
  return true;
}

void PageServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

PageServer::~PageServer() { Stop(); }

std::string PageServer::Requests() const {
  std::ifstream f(dir_.path() + "/requests", std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void PageServer::ClearRequests() const {
  if (truncate((dir_.path() + "/requests").c_str(), 0) != 0 && errno != ENOENT)
    ADD_FAILURE() << "cannot empty the request log: " << strerror(errno);
}

int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof(sa));
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, (struct sockaddr *)&sa, sizeof(sa));
  socklen_t len = sizeof(sa);
  getsockname(s, (struct sockaddr *)&sa, &len);
  close(s);
  return ntohs(sa.sin_port);
}

static long StatusKb(const char *field) {
  std::ifstream f("/proc/self/status");
  std::string key;
  while (f >> key) {
    if (key == field) {
      long kb = 0;
      f >> kb;
      return kb;
    }
    std::string rest;
    std::getline(f, rest);
  }
  return -1;
}

long RssKb() { return StatusKb("VmRSS:"); }
long PeakRssKb() { return StatusKb("VmHWM:"); }

bool ResetPeakRss() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  f.close();
  return !f.fail();
}

} // namespace nettest
