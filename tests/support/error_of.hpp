// Failures in tests: the text of the Failure a piece of code throws, and a Failure of a scripted
// client with free text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/failure_reason.hpp"

namespace kotrel::test {

// Runs `f` and returns the English text of the Failure it throws; a test failure if it throws
// none.
template <typename F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.what();
  }
  ADD_FAILURE() << "no Failure thrown";
  return {};
}

// A failure saying `text` as it is, of `kind`: what a scripted client throws.
inline Failure scripted_failure(const std::string& text, FailureKind kind = FailureKind::other) {
  return Failure({FailureCode::unclassified, {text}}, kind);
}

}  // namespace kotrel::test
