#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <system_error>
#include <utility>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/wide_text.hpp"

namespace kotrel::platform {

namespace {

[[noreturn]] void fail_with(FileStep step, const std::string& path, const std::string& reason,
                            FileProblem problem = FileProblem::system) {
  throw FileError(step, path, reason, problem);
}

[[noreturn]] void fail(FileStep step, const std::string& path, DWORD err) {
  const bool missing = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
  fail_with(step, path, windows_error_text(err),
            missing ? FileProblem::not_found : FileProblem::system);
}

// The system would only say "Access is denied" for a folder; this says what is wrong, in the
// words POSIX uses.
[[noreturn]] void fail_for_folder(FileStep step, const std::string& path) {
  fail_with(step, path, std::make_error_code(std::errc::is_a_directory).message());
}

// Closes a handle on every path out of a function.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool close() {
    if (!valid()) return true;
    const bool closed = ::CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// WriteFile and ReadFile take at most a DWORD at a time; stay well below it.
constexpr std::size_t MAX_CHUNK = 1u << 30;

// The attributes an existing file keeps when it is replaced.
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// A new file beside the target with a name no other file has; its wide name goes to `wide_name`.
Handle create_temporary(const std::string& path, std::wstring& wide_name) {
  // The name does not grow with the target's, so a target name of any allowed length leaves room.
  const std::filesystem::path target = to_fs_path(path);
  const std::wstring stem = (target.parent_path() / L".kotrel").native();
  std::random_device random;
  constexpr wchar_t LETTERS[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0;; ++attempt) {
    std::wstring name = stem + L".tmp-";  // .kotrel.tmp-xxxxxx
    for (int i = 0; i < 6; ++i) name += LETTERS[random() % (sizeof(LETTERS) / sizeof(wchar_t) - 1)];
    Handle file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) {
      wide_name = std::move(name);
      return file;
    }
    const DWORD err = ::GetLastError();
    if ((err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || attempt == 100) {
      fail(FileStep::write, path, err);
    }
  }
}

[[noreturn]] void too_large(const std::string& name) {
  fail_with(FileStep::read, name, "it is larger than 2 GiB, far beyond any subtitle file",
            FileProblem::too_large);
}

// Reads `file` to its end; more than MAX_INPUT_BYTES fails (a file may grow while it is read).
std::string read_all(HANDLE file, const std::string& name, std::size_t expected) {
  std::string data;
  data.reserve(expected);
  std::string chunk(1 << 16, '\0');
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_BROKEN_PIPE) break;  // the end of a pipe
      fail(FileStep::read, name, err);
    }
    if (n == 0) break;
    if (data.size() + n > MAX_INPUT_BYTES) too_large(name);
    data.append(chunk.data(), n);
  }
  return data;
}

// Writes every piece to `file`; `failed` is called with the error of a failed write and must throw.
void write_all(HANDLE file, const std::vector<std::string>& pieces,
               const std::function<void(DWORD)>& failed) {
  for (const std::string& piece : pieces) {
    const char* p = piece.data();
    std::size_t left = piece.size();
    while (left > 0) {
      DWORD n = 0;
      const auto size = static_cast<DWORD>(std::min(left, MAX_CHUNK));
      if (!::WriteFile(file, p, size, &n, nullptr)) failed(::GetLastError());
      p += n;
      left -= n;
    }
  }
}

// The attributes of the file that a write at `path` replaces, INVALID_FILE_ATTRIBUTES when there
// is none yet. A folder or a read-only file there fails the write before anything is made, so no
// temporary file is left to clean up (the move would fail on a read-only file as well).
DWORD replaced_attributes(const std::string& path, const std::wstring& wide) {
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return attributes;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail_for_folder(FileStep::write, path);
  if (attributes & FILE_ATTRIBUTE_READONLY) fail(FileStep::write, path, ERROR_ACCESS_DENIED);
  return attributes;
}

// A name longer than a folder takes would only fail at the final move, after the translation
// (the probe's own temporary name is short), so it is checked here: 255 UTF-16 units, the limit
// of NTFS, exFAT, FAT's long names and ReFS alike.
void check_name_length(const std::string& path, const std::wstring& wide) {
  constexpr std::size_t LONGEST_NAME = 255;
  if (std::filesystem::path(wide).filename().wstring().size() > LONGEST_NAME)
    fail(FileStep::write, path, ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace

std::string read_file(const std::string& path) {
  const std::wstring wide = utf8_to_wide(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    fail_for_folder(FileStep::read, path);
  }
  // Others may go on reading, writing or renaming the file, as they may on POSIX.
  Handle file(::CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) fail(FileStep::open, path, ::GetLastError());
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    fail_with(FileStep::read, path, "it is not a regular file (a device, a pipe or a socket)",
              FileProblem::not_regular);
  }
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.get(), &size) &&
      static_cast<std::uint64_t>(size.QuadPart) > MAX_INPUT_BYTES) {
    too_large(path);
  }
  return read_all(file.get(), path,
                  size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0);
}

// A console or pipe read here cannot be broken off; the stop is honoured before and after it.
std::string read_standard_input(const std::stop_token& stop) {
  if (stop.stop_requested()) throw Cancelled();
  std::string data = read_all(::GetStdHandle(STD_INPUT_HANDLE), "standard input", 0);
  if (stop.stop_requested()) throw Cancelled();
  return data;
}

void write_standard_output(const std::vector<std::string>& pieces, const std::stop_token& stop) {
  const auto failed = [](DWORD err) {
    throw FileError(FileStep::standard_output, {}, windows_error_text(err));
  };
  if (standard_output_was_closed())
    throw FileError(FileStep::standard_output, {}, "it was closed when the program started",
                    FileProblem::closed);
  if (stop.stop_requested()) throw Cancelled();
  write_all(::GetStdHandle(STD_OUTPUT_HANDLE), pieces, failed);
}

void check_replaceable(const std::string& path) {
  const std::wstring wide = utf8_to_wide(path);
  if (replaced_attributes(path, wide) == INVALID_FILE_ATTRIBUTES) check_name_length(path, wide);
  // The temporary file the write would make, made and removed again.
  std::wstring tmp;
  Handle file = create_temporary(path, tmp);
  file.close();
  ::DeleteFileW(tmp.c_str());
}

void replace_file(const std::string& path, const std::vector<std::string>& pieces,
                  const std::stop_token& stop) {
  if (stop.stop_requested()) throw Cancelled();
  const std::wstring target = utf8_to_wide(path);
  const DWORD attributes = replaced_attributes(path, target);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;

  std::wstring tmp;
  Handle file = create_temporary(path, tmp);
  auto fail_and_clean = [&](DWORD err) {
    file.close();
    ::DeleteFileW(tmp.c_str());
    fail(FileStep::write, path, err);
  };

  write_all(file.get(), pieces, fail_and_clean);
  if (!::FlushFileBuffers(file.get())) fail_and_clean(::GetLastError());
  if (!file.close()) fail_and_clean(::GetLastError());
  if (exists && (attributes & KEPT_ATTRIBUTES) &&
      !::SetFileAttributesW(tmp.c_str(), attributes & KEPT_ATTRIBUTES)) {
    fail_and_clean(::GetLastError());
  }
  // The last moment at which a stop still leaves everything as it was.
  if (stop.stop_requested()) {
    ::DeleteFileW(tmp.c_str());
    throw Cancelled();
  }
  // WRITE_THROUGH: the call returns only once the new name is on the disk too.
  if (!::MoveFileExW(tmp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail_and_clean(::GetLastError());
  }
}

std::string error_text(const std::error_code& error) {
  if (error.category() == std::system_category()) return windows_error_text(error.value());
  return error.message();
}

bool is_writable(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(utf8_to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace kotrel::platform
