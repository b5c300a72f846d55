// Where the translation memory lives, and when it is off, from the environment.
#include <gtest/gtest.h>

#include <map>

#include "memory/memory_location.hpp"

namespace kotrel {
namespace {

struct LocationCase {
  std::map<std::string, std::string> env;
  bool enabled;
  std::string file;
};

TEST(MemoryLocation, FollowsTheEnvironment) {
  const std::string name = "/translations.sqlite3";
  const std::string linux_default = "/home/u/.cache/kotrel-srt-translator" + name;
  const LocationCase cases[] = {
      {{{"HOME", "/home/u"}}, true, linux_default},
      {{{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "/var/c"}},
       true,
       "/var/c/kotrel-srt-translator" + name},
      // A relative XDG_CACHE_HOME is ignored, an empty variable is as good as none.
      {{{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "rel"}}, true, linux_default},
      {{{"HOME", "/home/u"}, {"KOTREL_CACHE_DIR", ""}}, true, linux_default},
      {{{"HOME", "/home/u"}, {"KOTREL_CACHE_DIR", "/tmp/m"}}, true, "/tmp/m" + name},
      {{{"HOME", "/home/u"}, {"KOTREL_CACHE", "on"}}, true, linux_default},
      {{{"HOME", "/home/u"}, {"KOTREL_CACHE", "off"}}, false, ""},
      {{{"KOTREL_CACHE_DIR", "/tmp/m"}, {"KOTREL_CACHE", " OFF "}}, false, ""},
      {{{"HOME", "/home/u"}, {"KOTREL_CACHE", "0"}}, false, ""},
      {{{"HOME", "/home/u"}, {"KOTREL_CACHE", "False"}}, false, ""},
      {{}, false, ""},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& [k, v] : c.env) trace += k + "=" + v + " ";
    SCOPED_TRACE(trace);
    const memory::MemoryLocation location =
        memory::memory_location([&](const char* n) -> std::optional<std::string> {
          auto it = c.env.find(n);
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(location.enabled, c.enabled);
    EXPECT_EQ(location.file.string(), c.file);
  }
}

}  // namespace
}  // namespace kotrel
