#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/files.hpp"

namespace kotrel::platform {
namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

// Writes run on a job's worker thread. std::strerror may share one buffer between threads; the
// error category gives the same text and, as a C++ library function, must not race.
[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
  throw FileError(what + " " + quoted(path) + ": " + std::generic_category().message(err));
}

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The umask can only be read by setting it, which changes it for the whole process. It is read
// once here, during static initialisation before any thread exists, so that a write never sets it
// to 0 for a moment while another thread creates a file.
const mode_t STARTUP_UMASK = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}();

// The mode a plainly created file gets.
mode_t default_file_mode() {
  return 0666 & ~STARTUP_UMASK;
}

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int MAX_LINK_HOPS = 40;

// The file a write lands in: `path` itself, or for a symlink the end of its chain of links, also
// when that end does not exist yet, so a dangling link gets its target created as a live link
// gets its target replaced. A relative link target is taken relative to the link's folder, as the
// system does; the path is not normalised, so ".." still goes through a linked folder correctly.
fs::path write_target(const std::string& path) {
  fs::path target(path);
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    if (hops == MAX_LINK_HOPS) fail("Could not write", path, ELOOP);
    std::error_code ec;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) fail("Could not write", path, ec.value());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

}  // namespace

std::string read_file(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail("Could not open", path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("Could not read", path, errno);
  if (S_ISDIR(st.st_mode)) fail("Could not read", path, EISDIR);

  std::string data;
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  std::vector<char> chunk(1 << 16);
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Could not read", path, errno);
    }
    if (n == 0) break;
    data.append(chunk.data(), static_cast<std::size_t>(n));
  }
  return data;
}

void replace_file(const std::string& path, const std::vector<std::string>& pieces) {
  // Replace what a symlink points to, not the link itself.
  const fs::path target = write_target(path);

  struct stat st {};
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) fail("Could not write", path, EISDIR);
  mode_t mode = exists ? (st.st_mode & 07777) : default_file_mode();

  fs::path folder = target.parent_path();
  std::string tmp_leaf = ".";
  tmp_leaf.append(target.filename().string()).append(".tmp-XXXXXX");
  std::string tmpl = (folder / tmp_leaf).string();
  std::vector<char> tmp_name(tmpl.begin(), tmpl.end());
  tmp_name.push_back('\0');
  Fd fd(::mkostemp(tmp_name.data(), O_CLOEXEC));
  if (fd.get() < 0) fail("Could not write", path, errno);
  std::string tmp_path(tmp_name.data());

  auto fail_and_clean = [&](int err) {
    ::unlink(tmp_path.c_str());
    fail("Could not write", path, err);
  };

  for (const std::string& piece : pieces) {
    const char* p = piece.data();
    std::size_t left = piece.size();
    while (left > 0) {
      ssize_t n = ::write(fd.get(), p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail_and_clean(errno);
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (::fchmod(fd.get(), mode) != 0) fail_and_clean(errno);
  if (::fsync(fd.get()) != 0) fail_and_clean(errno);
  if (::close(fd.release()) != 0) fail_and_clean(errno);
  if (::rename(tmp_path.c_str(), target.c_str()) != 0) fail_and_clean(errno);
}

std::string error_text(const std::error_code& error) {
  return error.message();
}

bool is_writable(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace kotrel::platform
