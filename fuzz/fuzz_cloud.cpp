// The Cloud Translation API answer parsers: on any bytes a value or a clean Failure;
// an error message, when found, is never empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/translation/google/wire_format.hpp"

using namespace kotrel;
using namespace kotrel::google;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::size_t count = data[0] % 130;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    auto results = parse_cloud_answer(body, count);
    if (results.size() != count) std::abort();
  } catch (const Failure&) {
  }
  try {
    (void)parse_cloud_languages(body);
  } catch (const Failure&) {
  }
  if (auto message = parse_error_message(body); message && message->empty()) std::abort();
  return 0;
}
