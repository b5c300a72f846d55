// The product's provider: available exactly when the program is built with the Google client.
#include <gtest/gtest.h>

#include "engine/translation/translation_client.hpp"

namespace kotrel {
namespace {

TEST(DefaultProvider, AvailableOnlyWhenBuiltWithTheClient) {
  auto provider = make_default_provider();
  ASSERT_NE(provider, nullptr);
#ifdef KOTREL_WITH_TRANSLATOR
  EXPECT_TRUE(provider->available());
#else
  EXPECT_FALSE(provider->available());
  EXPECT_THROW(provider->create_default(), TranslationError);
  EXPECT_THROW(provider->create("auto", "vi", {}), TranslationError);
#endif
}

}  // namespace
}  // namespace kotrel
