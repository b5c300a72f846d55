#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/stop_wait_posix.hpp"

namespace kotrel::platform {
namespace fs = std::filesystem;

namespace {

// Writes run on a job's worker thread. std::strerror may share one buffer between threads; the
// error category gives the same text and, as a C++ library function, must not race.
[[noreturn]] void fail(FileStep step, const std::string& path, int err) {
  throw FileError(step, path, std::generic_category().message(err),
                  err == ENOENT ? FileProblem::not_found : FileProblem::system);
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
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&&) = delete;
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
    if (hops == MAX_LINK_HOPS) fail(FileStep::write, path, ELOOP);
    std::error_code ec;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) fail(FileStep::write, path, ec.value());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

[[noreturn]] void too_large(const std::string& name) {
  throw FileError(FileStep::read, name, "it is larger than 2 GiB, far beyond any subtitle file",
                  FileProblem::too_large);
}

// Reads `fd` to its end straight into the buffer it returns, more than MAX_INPUT_BYTES failing
// (a file may grow while it is read). A regular file of `size_hint` bytes takes one read into a
// buffer of its size (and a spare byte that finds its end); anything else grows the buffer as data
// comes and, with `stop`, waits for data without blocking a stop request.
std::string read_all(int fd, const std::string& name, std::size_t size_hint,
                     const std::stop_token& stop, bool special) {
  constexpr std::size_t FIRST_GROWTH = std::size_t{1} << 16;
  std::string data;
  data.resize(special ? FIRST_GROWTH : std::min<std::uint64_t>(size_hint, MAX_INPUT_BYTES) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) {
      if (used > MAX_INPUT_BYTES) too_large(name);
      data.resize(std::min<std::uint64_t>(std::max(FIRST_GROWTH, used * 2), MAX_INPUT_BYTES + 1));
    }
    if (special && wait_for_descriptor(fd, POLLIN, stop) == WaitResult::stopped) throw Cancelled();
    const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Standard input left non-blocking by whoever made it: wait for data as for a pipe.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && special) continue;
      fail(FileStep::read, name, errno);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > MAX_INPUT_BYTES) too_large(name);
  data.resize(used);
  return data;
}

// Writes the pieces one after the other. On a special file with `stop` possible, each write
// waits for room first, no larger than a pipe takes at once without blocking, so a reader that
// never reads cannot hold up a stop request.
void write_all(int fd, const std::vector<std::string>& pieces,
               const std::function<void(int)>& failed, const std::stop_token& stop = {},
               bool special = false) {
  const bool waits = special && stop.stop_possible();
  for (const std::string& piece : pieces) {
    const char* p = piece.data();
    std::size_t left = piece.size();
    while (left > 0) {
      if (waits && wait_for_descriptor(fd, POLLOUT, stop) == WaitResult::stopped) throw Cancelled();
      ssize_t n = ::write(fd, p, waits ? std::min<std::size_t>(left, PIPE_BUF) : left);
      if (n < 0) {
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && special) {
          if (wait_for_descriptor(fd, POLLOUT, stop) == WaitResult::stopped) throw Cancelled();
          continue;
        }
        failed(errno);
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
}

// A temporary file in `folder`. Its name does not grow with the target's, so any name the
// folder takes for the target, up to the system's longest, still leaves room for it.
Fd make_temporary(const fs::path& folder, const std::string& path, std::string& tmp_path) {
  std::string tmpl = (folder / ".kotrel.tmp-XXXXXX").string();
  std::vector<char> tmp_name(tmpl.begin(), tmpl.end());
  tmp_name.push_back('\0');
  Fd fd(::mkostemp(tmp_name.data(), O_CLOEXEC));
  if (fd.get() < 0) fail(FileStep::write, path, errno);
  tmp_path = tmp_name.data();
  return fd;
}

// A device, FIFO or terminal at the path (after every link) is written to as it is: replacing it
// by a regular file would take it from everybody else (as root, even /dev/null).
bool is_special_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Where a write of a regular file at `path` lands, and the mode of the file standing there, if
// any. A folder there fails the write.
struct RegularTarget {
  fs::path path;
  std::optional<mode_t> mode;
};
RegularTarget regular_target(const std::string& path) {
  RegularTarget target{write_target(path), std::nullopt};
  struct stat st {};
  if (::stat(target.path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) fail(FileStep::write, path, EISDIR);
    target.mode = st.st_mode & 07777;
  }
  return target;
}

// A FIFO opened for writing without a reader would wait in open(); non-blocking, it fails with
// ENXIO instead, and the open is tried again until a reader comes or a stop is requested.
Fd open_special_for_writing(const std::string& path, const std::stop_token& stop) {
  constexpr int READER_POLL_MS = 50;  // how soon a reader that comes is noticed
  for (;;) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() >= 0) return fd;
    if (errno == EINTR) continue;
    if (errno != ENXIO) fail(FileStep::write, path, errno);
    if (stop.stop_requested()) throw Cancelled();
    if (!stop.stop_possible()) {
      ::usleep(READER_POLL_MS * 1000);
      continue;
    }
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, std::chrono::milliseconds(READER_POLL_MS), [] { return false; });
  }
}

void write_special_file(const std::string& path, const std::vector<std::string>& pieces,
                        const std::stop_token& stop) {
  Fd fd = open_special_for_writing(path, stop);
  if (stop.stop_requested()) throw Cancelled();
  write_all(
      fd.get(), pieces, [&](int err) { fail(FileStep::write, path, err); }, stop, true);
  if (::close(fd.release()) != 0) fail(FileStep::write, path, errno);
}

}  // namespace

std::string read_file(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could refuse it.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) fail(FileStep::open, path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail(FileStep::read, path, errno);
  if (S_ISDIR(st.st_mode)) fail(FileStep::read, path, EISDIR);
  if (!S_ISREG(st.st_mode))
    throw FileError(FileStep::read, path, "it is not a regular file (a device, a pipe or a socket)",
                    FileProblem::not_regular);
  if (static_cast<std::uint64_t>(st.st_size) > MAX_INPUT_BYTES) too_large(path);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return read_all(fd.get(), path, static_cast<std::size_t>(st.st_size), {}, false);
}

std::string read_standard_input(const std::stop_token& stop) {
  struct stat st {};
  const bool regular = ::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
  if (regular && static_cast<std::uint64_t>(st.st_size) > MAX_INPUT_BYTES)
    too_large("standard input");
  return read_all(STDIN_FILENO, "standard input",
                  regular ? static_cast<std::size_t>(st.st_size) : 0, stop, !regular);
}

void write_standard_output(const std::vector<std::string>& pieces, const std::stop_token& stop) {
  const auto failed = [](int err) {
    throw FileError(FileStep::standard_output, {}, std::generic_category().message(err));
  };
  if (standard_output_was_closed())
    throw FileError(FileStep::standard_output, {}, "it was closed when the program started",
                    FileProblem::closed);
  if (stop.stop_requested()) throw Cancelled();
  struct stat st {};
  const bool regular = ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
  write_all(STDOUT_FILENO, pieces, failed, stop, !regular);
}

void replace_file(const std::string& path, const std::vector<std::string>& pieces,
                  const std::stop_token& stop) {
  if (is_special_file(path)) {
    write_special_file(path, pieces, stop);
    return;
  }
  if (stop.stop_requested()) throw Cancelled();
  // Replace what a symlink points to, not the link itself.
  const RegularTarget target = regular_target(path);
  const mode_t mode = target.mode.value_or(default_file_mode());

  std::string tmp_path;
  Fd fd = make_temporary(target.path.parent_path(), path, tmp_path);
  auto fail_and_clean = [&](int err) {
    ::unlink(tmp_path.c_str());
    fail(FileStep::write, path, err);
  };
  write_all(fd.get(), pieces, fail_and_clean);
  if (::fchmod(fd.get(), mode) != 0) fail_and_clean(errno);
  if (::fsync(fd.get()) != 0) fail_and_clean(errno);
  if (::close(fd.release()) != 0) fail_and_clean(errno);
  // The last moment at which a stop still leaves everything as it was.
  if (stop.stop_requested()) {
    ::unlink(tmp_path.c_str());
    throw Cancelled();
  }
  if (::rename(tmp_path.c_str(), target.path.c_str()) != 0) fail_and_clean(errno);
}

void check_replaceable(const std::string& path) {
  if (is_special_file(path)) {
    if (::access(path.c_str(), W_OK) != 0) fail(FileStep::write, path, errno);
    return;
  }
  const RegularTarget target = regular_target(path);
  const fs::path folder = target.path.has_parent_path() ? target.path.parent_path() : ".";
  // The probe's short name would pass where the real one does not.
  const long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name_max > 0 && target.path.filename().native().size() > static_cast<std::size_t>(name_max))
    fail(FileStep::write, path, ENAMETOOLONG);
  // In a sticky folder (such as /tmp) only the owner of a file, of the folder, or root may
  // replace the file: the rename at the end would fail.
  struct stat folder_st {
  }, file_st{};
  const uid_t me = ::geteuid();
  if (target.mode && me != 0 && ::stat(folder.c_str(), &folder_st) == 0 &&
      (folder_st.st_mode & S_ISVTX) && folder_st.st_uid != me &&
      ::stat(target.path.c_str(), &file_st) == 0 && file_st.st_uid != me)
    fail(FileStep::write, path, EPERM);
  // The temporary file the write would make, made and removed again.
  std::string tmp_path;
  Fd fd = make_temporary(target.path.parent_path(), path, tmp_path);
  ::unlink(tmp_path.c_str());
}

std::string error_text(const std::error_code& error) {
  return error.message();
}

bool is_writable(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace kotrel::platform
