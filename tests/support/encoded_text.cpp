/*
 * Builds test fixtures. One function converts UTF-8 into another encoding and proves the result by
 * converting it back; the other assembles subtitle text whose timings follow from line positions.
 */
#include "support/encoded_text.hpp"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

namespace kotrel::test {

std::string encode_as(std::string_view utf8, const char* encoding) {
  UErrorCode err = U_ZERO_ERROR;
  // Four output bytes per input byte plus 16 spare; a 10-byte text gets 56. The unused tail is cut
  // off once `n` is known.
  std::string out(utf8.size() * 4 + 16, '\0');
  const int32_t n = ucnv_convert(encoding, "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                                 utf8.data(), static_cast<int32_t>(utf8.size()), &err);
  // ucnv_convert substitutes silently; converting back tells whether anything was lost.
  std::string back(static_cast<std::size_t>(n) * 4 + 16, '\0');
  UErrorCode back_err = U_ZERO_ERROR;
  const int32_t m = ucnv_convert("UTF-8", encoding, back.data(), static_cast<int32_t>(back.size()),
                                 out.data(), n, &back_err);
  if (U_FAILURE(err) || U_FAILURE(back_err) ||
      std::string_view(back.data(), static_cast<std::size_t>(m)) != utf8) {
    ADD_FAILURE() << "cannot convert the fixture into " << encoding;
    return {};
  }
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string srt_of(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out += n + "\n00:00:" + (i < 9 ? "0" : "") + n + ",000 --> 00:00:" + (i < 9 ? "0" : "") + n +
           ",900\n" + lines[i] + "\n\n";
  }
  return out;
}

}  // namespace kotrel::test
