// Private folders for the tests, removed with everything in them when the object goes, so a
// test run leaves nothing behind in the temporary folder. They are made under
// $TMPDIR_FOR_TESTS, or /tmp; not under $TMPDIR, which some tests point at a folder of their
// own to see what the program leaves there.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testtmp {

// Removes path and everything under it, giving back first any rights a test took away from
// the owner (a folder made read-only to make a save fail, say).
inline void RemoveTree(const std::filesystem::path &path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty() || !fs::exists(fs::symlink_status(path, ec))) return;
  if (fs::is_directory(fs::symlink_status(path, ec))) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
         it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path, ec);
}

class TempDir {
public:
  // The folder's name is prefix followed by six random characters.
  explicit TempDir(const std::string &prefix = "tarsel-test") {
    const char *base = getenv("TMPDIR_FOR_TESTS");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path_ = buf.data();
  }
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  // Empty when the folder could not be made.
  const std::string &path() const { return path_; }

private:
  std::string path_;
};

} // namespace testtmp
