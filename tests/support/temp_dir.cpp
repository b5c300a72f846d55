/*
 * Makes a randomly named folder, resolves names against it for writing and reading, and deletes
 * the tree at destruction. The constructor either sets path_ or throws, so the other methods can
 * count on a folder that was created. The destructor gathers errors in a code and ignores them,
 * because it must not throw.
 */
#include "support/temp_dir.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/paths.hpp"

namespace kotrel::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const fs::path base = fs::temp_directory_path();
  std::random_device random;
  std::uniform_int_distribution<unsigned long long> pick;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("kotrel-test-" + std::to_string(pick(random)));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
      path_ = candidate;
      return;
    }
    // A folder that already exists gives false without an error, so another name is tried; an
    // error ends the tries.
    if (ec) break;
  }
  throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only files or folders behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // This comes before increment enters the entry, so a locked folder is opened first; increment
    // also overwrites an error left here.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const {
  return platform::to_utf8((path_ / platform::to_fs_path(name)).make_preferred());
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
  const fs::path p = (path_ / platform::to_fs_path(name)).make_preferred();
  fs::create_directories(p.parent_path());
  // Binary mode keeps LF from becoming CR LF on Windows.
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + platform::to_utf8(p));
  return platform::to_utf8(p);
}

std::string TempDir::read(const std::string& name) const {
  fs::path p = platform::to_fs_path(name);
  if (p.is_relative()) p = path_ / p;
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + platform::to_utf8(p));
  std::ostringstream ss;
  // An empty file sets the failbit of ss here, yet str() still gives "".
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace kotrel::test
