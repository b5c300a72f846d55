// Valid JSON that nlohmann's parser refuses, rewritten into JSON that it reads.
#pragma once

#include <string>
#include <string_view>

namespace kotrel {

// nlohmann's parser stops at two things that valid JSON (RFC 8259) may hold: a number too large
// for a double, and a \u escape of a lone UTF-16 surrogate. Either would make a whole settings
// file unreadable for the sake of one value. This returns `json` with each such number replaced
// by the largest double of its sign and each such escape by \ufffd (the replacement character).
// Numbers and escapes are found as the parser's scanner finds them (outside and inside strings
// respectively), a replaced number is still a number and a replaced escape still an escape, and
// nothing else changes: valid JSON stays valid, and JSON that is invalid for any other reason
// stays invalid.
std::string make_parsable(std::string_view json);

}  // namespace kotrel
