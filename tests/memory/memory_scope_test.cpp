// What the memory keeps of a service's name: never the credentials of its address.
#include <gtest/gtest.h>

#include "memory/memory_scope.hpp"

namespace kotrel {
namespace {

TEST(MemoryScope, AnAddressLosesItsCredentialsAndNothingElse) {
  struct Case {
    const char* identity;
    std::optional<std::string> kept;
  };
  const Case cases[] = {
      {"google-web http://127.0.0.1:8080", "google-web http://127.0.0.1:8080"},
      {"google-web HTTP://Example.org//a/", "google-web HTTP://Example.org//a/"},
      {"google-web http://user:pa%40ss@127.0.0.1:8080", "google-web http://127.0.0.1:8080"},
      {"google-web http://user:pass@example.org/base/", "google-web http://example.org/base/"},
      {"google-cloud-v2 https://user@example.org/x", "google-cloud-v2 https://example.org/x"},
      {"google-web http://:secret@example.org", "google-web http://example.org"},
      {"google-web ftp://user;auth=x@example.org", "google-web ftp://example.org"},
      {"instant", "instant"},
      {"google-web http://us er:p@[bad", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identity);
    EXPECT_EQ(memory::without_credentials(c.identity), c.kept);
  }
}

TEST(MemoryScope, TheTargetNamesTheSourceWhenItIsNotDetected) {
  EXPECT_EQ(memory::memory_scope("svc", "auto", "vi")->target, "vi");
  EXPECT_EQ(memory::memory_scope("svc", "en", "vi")->target, "en>vi");
  EXPECT_FALSE(memory::memory_scope("", "auto", "vi"));
  EXPECT_FALSE(memory::memory_scope("google-web http://u:p@[x", "auto", "vi"));
}

}  // namespace
}  // namespace kotrel
