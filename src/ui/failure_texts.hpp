// A job's failure in an interface language: its code's text with the arguments filled in, or the
// engine's English description when the failure has no code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/failure_reason.hpp"

namespace kotrel {

// `reason` in `language` (an interface language, "English" when unknown).
std::string failure_text(std::string_view language, const FailureReason& reason);

// `text` with each %1 ... %9 replaced by that argument, in one pass (an argument holding "%2" stays
// as it is); a placeholder without an argument is kept.
std::string fill_placeholders(std::string_view text, const std::vector<std::string>& args);

}  // namespace kotrel
