// Settings values for the settings tests: the fields they vary, in order, and the first run's.
#pragma once

#include <string>
#include <utility>

#include "settings/settings.hpp"

namespace kotrel::test {

inline Settings make_settings(std::string language, std::string target, bool n4, bool n3, bool n2,
                              bool clean) {
  Settings s;
  s.language = std::move(language);
  s.target_lang = std::move(target);
  s.opt_num4 = n4;
  s.opt_num3 = n3;
  s.opt_num2 = n2;
  s.opt_clean = clean;
  return s;
}

inline const Settings FIRST_RUN =
    make_settings("English", "Vietnamese (vi)", false, false, false, false);

}  // namespace kotrel::test
