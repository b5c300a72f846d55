// The keyless endpoint's answer parsers, the decoding of character references and the long-text
// splitter: on any bytes they give a value or a clean Failure, never a crash; split
// pieces always rebuild the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/text/text_split.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/google/wire_format.hpp"

using namespace kotrel;
using namespace kotrel::google;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::size_t count = data[0] % 25;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

  try {
    (void)parse_single_answer(body);
  } catch (const Failure&) {
  }
  try {
    auto results = parse_list_answer(body, count);
    if (results.size() != count) std::abort();
  } catch (const Failure&) {
  }
  (void)fill_empty_slots(body);

  // Decoding only ever shortens an answer, and leaves one without '&' as it was.
  const std::string source = body.substr(0, body.size() / 2);
  const std::string answer = body.substr(body.size() / 2);
  const std::string decoded = decode_character_references(answer, source);
  if (decoded.size() > answer.size()) std::abort();
  if (answer.find('&') == std::string::npos && decoded != answer) std::abort();

  if (is_valid_utf8(body)) {
    const std::size_t max_chars = 1 + data[0] % 40;
    std::string rebuilt;
    for (const auto& piece : split_long_text(body, max_chars)) {
      std::size_t chars = 0;
      for (std::size_t pos = 0; pos < piece.text.size(); ++chars) next_code_point(piece.text, pos);
      if (chars > max_chars) std::abort();
      rebuilt += piece.text + piece.joiner;
    }
    if (rebuilt != body) std::abort();
  }
  return 0;
}
