// A job's failure in an interface language: its code's text with the arguments filled in, said
// from the interface texts (interface_texts.cpp), whose English is the engine's own.
#pragma once

#include <string>
#include <string_view>

#include "engine/failure_reason.hpp"

namespace kotrel {

// `reason` in `language` (an interface language, "English" when unknown).
std::string failure_text(std::string_view language, const FailureReason& reason);

}  // namespace kotrel
