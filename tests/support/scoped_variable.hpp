// Sets an environment variable (or removes it) for one test and puts the old value back after.
#pragma once

#include <optional>
#include <string>

#include "platform/environment.hpp"

namespace kotrel::test {

class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value)
      : name_(name), old_(platform::environment_variable(name)) {
    platform::set_environment_variable(name, value);
  }
  ~ScopedVariable() { platform::set_environment_variable(name_, old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace kotrel::test
