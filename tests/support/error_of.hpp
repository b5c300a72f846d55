// The description of the TranslationError a piece of code throws, for tests of failure messages.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/translation/translation_client.hpp"

namespace kotrel::test {

// Runs `f` and returns the description of the TranslationError it throws; a test failure if it
// throws none.
template <typename F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const TranslationError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no TranslationError thrown";
  return {};
}

}  // namespace kotrel::test
