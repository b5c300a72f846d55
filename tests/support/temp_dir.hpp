// A fresh folder under the system temp folder, removed with everything in it at destruction.
#pragma once

#include <filesystem>
#include <string>

namespace kotrel::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Absolute path of `name` inside the folder, as UTF-8 text (names are UTF-8 too), with the
  // system's separators ("a/b" is "a\\b" on Windows), as the program prints paths.
  std::string file(const std::string& name) const;
  // Writes bytes to `name` (creating parent folders) and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;
  // Reads the bytes of an absolute or folder-relative path.
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kotrel::test
