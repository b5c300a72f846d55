// The product's provider: available exactly when the program is built with the Google client,
// which takes its key and address from the environment.
#include <gtest/gtest.h>

#include "engine/translation/translation_client.hpp"
#ifdef KOTREL_WITH_TRANSLATOR
#include "engine/translation/google/google_client.hpp"
#include "support/scoped_variable.hpp"
#endif

namespace kotrel {
namespace {

TEST(DefaultProvider, AvailableOnlyWhenBuiltWithTheClient) {
  auto provider = make_default_provider();
  ASSERT_NE(provider, nullptr);
#ifdef KOTREL_WITH_TRANSLATOR
  EXPECT_TRUE(provider->available());
#else
  EXPECT_FALSE(provider->available());
  EXPECT_THROW(provider->create_default(), Failure);
  EXPECT_THROW(provider->create("auto", "vi", {}), Failure);
#endif
}

#ifdef KOTREL_WITH_TRANSLATOR
// Read through the platform layer: on Windows the C runtime's copy of the environment misses
// what the wide calls set, and holds values in the ANSI code page.
TEST(DefaultProvider, TakesKeyAndAddressFromTheEnvironment) {
  {
    const test::ScopedVariable key(API_KEY_ENV, "  khóa-thử-密钥 ");
    const test::ScopedVariable endpoint(ENDPOINT_ENV, "\thttp://127.0.0.1:9/dịch\n");
    const GoogleClientOptions options = google_options_from_environment();
    EXPECT_EQ(options.api_key, "khóa-thử-密钥");
    EXPECT_EQ(options.base_url, "http://127.0.0.1:9/dịch");
  }
  const test::ScopedVariable key(API_KEY_ENV, std::nullopt);
  const test::ScopedVariable endpoint(ENDPOINT_ENV, std::nullopt);
  const GoogleClientOptions options = google_options_from_environment();
  EXPECT_EQ(options.api_key, "");
  EXPECT_EQ(options.base_url, GoogleClientOptions{}.base_url);
}
#endif

}  // namespace
}  // namespace kotrel
