// Turning an input file's bytes into UTF-8 text: UTF-8 as it is, UTF-16 and UTF-32 by their
// byte-order mark, older code pages (windows-125x, ISO-8859-x, GB18030, Big5, ...) by ICU's
// detector, or a code page the user names. Detection and conversion are ICU's (ucsdet, ucnv).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/failure_reason.hpp"

namespace kotrel {

// The encoding request that detects: valid UTF-8 stays as it is, anything else is recognised.
inline constexpr std::string_view AUTO_ENCODING = "auto";

// How the encoding of a text was decided.
enum class EncodingSource : std::uint8_t {
  utf8,             // the bytes were valid UTF-8 (or UTF-8 was asked for)
  byte_order_mark,  // a UTF-16 or UTF-32 byte-order mark
  detected,         // recognised by the detector
  requested,        // named by the user
};

struct TextEncoding {
  std::string name = "UTF-8";  // as the log shows it: "UTF-16LE", "windows-1251", "GB18030"
  EncodingSource source = EncodingSource::utf8;
  bool is_utf8() const noexcept { return source == EncodingSource::utf8; }
};

struct DecodedText {
  std::string text;  // UTF-8
  TextEncoding encoding;
  // What looks_like_utf16_without_mark found in the bytes as given, whatever they were read as.
  std::optional<std::string> utf16_without_mark = std::nullopt;
};

// True for "auto" and for every encoding name ICU knows (any letter case, aliases too).
bool is_known_encoding(std::string_view name);

// Decodes `bytes` as `encoding` ("auto", or a name is_known_encoding accepts). With "auto": valid
// UTF-8 is returned unchanged (a UTF-8 byte-order mark stays); a UTF-16 or UTF-32 byte-order
// mark decides the encoding and is dropped; otherwise the detector must be confident of a legacy
// code page whose decoding is clean. `name` is how messages refer to the file. Throws Failure
// when the bytes cannot be read as text (its text names the file, says what it is and what to do).
DecodedText decode_text(std::string bytes, std::string_view encoding, const std::string& name);

// "UTF-16LE" or "UTF-16BE" when the bytes have the NUL pattern of UTF-16 text without a
// byte-order mark (mostly Latin text, one NUL byte in every other place).
std::optional<std::string> looks_like_utf16_without_mark(std::string_view bytes);

}  // namespace kotrel
