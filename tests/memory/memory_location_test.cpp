// Where the translation memory lives, and when it is off, from the environment.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "memory/memory_location.hpp"

namespace kotrel {
namespace {

// env is everything the lookup knows in that case. When the memory is off, file is expected to be
// empty, not merely unused.
struct LocationCase {
  std::map<std::string, std::string> env;
  bool enabled;
  std::string file;
};

// The system's own cache folder, and the memory file in it.
#ifdef _WIN32
const std::pair<std::string, std::string> HOME = {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"};
const std::string SEPARATOR = "\\";
const std::string DEFAULT_FILE =
    "C:\\Users\\u\\AppData\\Local\\KotrelSRTTranslator\\translations.sqlite3";
#else
const std::pair<std::string, std::string> HOME = {"HOME", "/home/u"};
const std::string SEPARATOR = "/";
const std::string DEFAULT_FILE = "/home/u/.cache/kotrel-srt-translator/translations.sqlite3";
#endif

TEST(MemoryLocation, FollowsTheEnvironment) {
  // KOTREL_CACHE_DIR names the folder itself, so the file comes directly under it, whereas below
  // XDG_CACHE_HOME the program's own folder is added.
  const std::string name = SEPARATOR + "translations.sqlite3";
  // Switching off wins over a given folder, and the value is read without regard to case or
  // surrounding spaces, as " OFF " shows. With no variable at all there is no folder to use, so
  // the memory is off.
  std::vector<LocationCase> cases = {
      {{HOME}, true, DEFAULT_FILE},
      // An empty variable is as good as none.
      {{HOME, {"KOTREL_CACHE_DIR", ""}}, true, DEFAULT_FILE},
      {{HOME, {"KOTREL_CACHE_DIR", "/tmp/m"}}, true, "/tmp/m" + name},
      {{HOME, {"KOTREL_CACHE", "on"}}, true, DEFAULT_FILE},
      {{HOME, {"KOTREL_CACHE", "off"}}, false, ""},
      {{{"KOTREL_CACHE_DIR", "/tmp/m"}, {"KOTREL_CACHE", " OFF "}}, false, ""},
      {{HOME, {"KOTREL_CACHE", "0"}}, false, ""},
      {{HOME, {"KOTREL_CACHE", "False"}}, false, ""},
      {{}, false, ""},
  };
#ifndef _WIN32
  // A relative XDG_CACHE_HOME is ignored.
  cases.push_back(
      {{HOME, {"XDG_CACHE_HOME", "/var/c"}}, true, "/var/c/kotrel-srt-translator" + name});
  cases.push_back({{HOME, {"XDG_CACHE_HOME", "rel"}}, true, DEFAULT_FILE});
#endif
  for (const auto& c : cases) {
    std::string trace;
    // The cases have no names, so a failure is identified by its variables, such as "HOME=/home/u
    // KOTREL_CACHE=off".
    for (const auto& [k, v] : c.env) trace += k + "=" + v + " ";
    SCOPED_TRACE(trace);
    const memory::MemoryLocation location =
        memory::memory_location([&](const char* n) -> std::optional<std::string> {
          auto it = c.env.find(n);
          // A variable missing from the case gives nullopt, while one set to "" gives an empty
          // string. The case with an empty KOTREL_CACHE_DIR depends on this difference.
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(location.enabled, c.enabled);
    EXPECT_EQ(location.file.string(), c.file);
  }
}

}  // namespace
}  // namespace kotrel
