#include "engine/subtitle/text_decoding.hpp"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "engine/text/unicode_text.hpp"

namespace kotrel {

namespace {

// Below this ICU confidence (0-100) a guess is not trusted. Real single-byte subtitle files
// score 43-79, multi-byte ones (GB18030, Big5) 100; the wrong guesses seen on short texts stayed
// below 30.
constexpr int32_t MIN_CONFIDENCE = 40;
// ICU's detector looks at the first 8 KB of what it is given.
constexpr std::size_t DETECTOR_WINDOW = 8000;
// Least amount of plain-ASCII text lines added around the non-ASCII lines in the second pass.
constexpr std::size_t MIN_CONTEXT = 256;
// How many likely encodings a refusal names.
constexpr std::size_t LIKELY_NAMED = 3;

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(const std::string& name) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name.c_str(), &err);
  if (U_FAILURE(err)) {
    if (c) ucnv_close(c);
    return nullptr;
  }
  return Converter(c);
}

bool is_auto(std::string_view encoding) {
  return ascii_lower(encoding) == AUTO_ENCODING;
}

// ICU's own name of a converter ("UTF-8", "UTF-16LE", "ibm-5347_P100-1998").
std::string converter_name(const std::string& name) {
  Converter c = open_converter(name);
  if (!c) return {};
  UErrorCode err = U_ZERO_ERROR;
  const char* n = ucnv_getName(c.get(), &err);
  return U_SUCCESS(err) && n ? n : "";
}

// ISO-8859-16 (Romanian) from 0xA0 on; below that it is ISO-8859-1. Hand-written because the
// ICU data Debian ships has no converter for it.
constexpr std::array<char16_t, 96> LATIN_10 = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB,
    0x0179, 0x00AD, 0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A, 0x0170, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF};

bool names_latin_10(std::string_view encoding) {
  const std::string n = ascii_lower(encoding);
  return n == "iso-8859-16" || n == "iso_8859-16" || n == "iso8859-16" || n == "latin10" ||
         n == "l10";
}

std::string decode_latin_10(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    append_utf8(out, b < 0xA0 ? char32_t{b} : char32_t{LATIN_10[b - 0xA0]});
  }
  return out;
}

// Converts strictly to UTF-8: an illegal or unmapped sequence stops the conversion. Returns the
// byte offset of the first such sequence, or nullopt when all of `bytes` converted.
std::optional<std::size_t> convert_to_utf8(std::string_view bytes, const std::string& encoding,
                                           std::string& out) {
  out.clear();
  Converter from = open_converter(encoding);
  if (!from && names_latin_10(encoding)) {
    out = decode_latin_10(bytes);
    return std::nullopt;
  }
  Converter to = open_converter("UTF-8");
  if (!from || !to) return 0;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  // A lone surrogate passes UTF-16's decoder and is caught on the way into UTF-8.
  ucnv_setFromUCallBack(to.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return 0;
  out.reserve(bytes.size() + bytes.size() / 2);

  std::array<UChar, 1024> pivot{};
  UChar* pivot_source = pivot.data();
  UChar* pivot_target = pivot.data();
  std::array<char, 16384> chunk{};
  const char* source = bytes.data();
  const char* const source_limit = bytes.data() + bytes.size();
  for (bool first = true;; first = false) {
    char* target = chunk.data();
    err = U_ZERO_ERROR;
    ucnv_convertEx(to.get(), from.get(), &target, chunk.data() + chunk.size(), &source,
                   source_limit, pivot.data(), &pivot_source, &pivot_target,
                   pivot.data() + pivot.size(), first, true, &err);
    out.append(chunk.data(), static_cast<std::size_t>(target - chunk.data()));
    if (err == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_SUCCESS(err)) return std::nullopt;
    std::array<char, 32> invalid{};
    int8_t invalid_len = static_cast<int8_t>(invalid.size());
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(from.get(), invalid.data(), &invalid_len, &ignored);
    const auto consumed = static_cast<std::size_t>(source - bytes.data());
    const auto bad_len = U_SUCCESS(ignored) ? static_cast<std::size_t>(invalid_len) : 0;
    return consumed >= bad_len ? consumed - bad_len : 0;
  }
}

// No character a subtitle file holds in its text: C0 controls other than tab and line ends, C1
// controls, U+FFFD. A wrong single-byte guess often shows itself this way.
bool looks_like_text(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 && !(b >= 0x09 && b <= 0x0D)) return false;
    if (b == 0xC2 && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
    if (b == 0xEF && utf8.substr(i, 3) == "\xEF\xBF\xBD") return false;
  }
  return true;
}

struct ByteOrderMark {
  std::string_view bytes;
  const char* encoding;
};

// UTF-32LE first: its mark begins with UTF-16LE's.
constexpr std::array<ByteOrderMark, 4> MARKS = {{
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {std::string_view("\xFF\xFE", 2), "UTF-16LE"},
    {std::string_view("\xFE\xFF", 2), "UTF-16BE"},
}};

const ByteOrderMark* find_mark(std::string_view bytes) {
  for (const auto& mark : MARKS)
    if (bytes.starts_with(mark.bytes)) return &mark;
  return nullptr;
}

// How many of the bytes above 0x7F stand in valid multi-byte UTF-8 characters.
struct Utf8Census {
  std::size_t high_bytes = 0;
  std::size_t in_valid_characters = 0;
  // Legacy text forms valid UTF-8 pairs only by chance: at most a third of its high bytes in
  // GBK, Big5, Shift_JIS or EUC-KR, fewer in single-byte code pages. Damaged UTF-8 keeps most.
  bool damaged_utf8() const noexcept { return in_valid_characters * 2 >= high_bytes; }
};

Utf8Census count_utf8(std::string_view bytes) {
  Utf8Census census;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int64_t>(bytes.size());
  for (int64_t i = 0; i < length;) {
    const int64_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      for (int64_t k = start; k < i; ++k) census.high_bytes += s[k] >= 0x80;
    } else if (i - start > 1) {
      census.high_bytes += static_cast<std::size_t>(i - start);
      census.in_valid_characters += static_cast<std::size_t>(i - start);
    }
  }
  return census;
}

// Characters that a language puts inside a word although they are no letters.
bool belongs_inside_words(UChar32 c) {
  return c == 0x2019 || c == 0x02BC || c == 0x02BB || c == 0x00B7 || c == 0x0387 || c == 0x2027;
}

bool is_letter(UChar32 c) {
  return U_GET_GC_MASK(c) & U_GC_L_MASK;
}

// Irish puts h, n or t before a capital vowel at a word's head: "go hÉireann", "i nÉirinn".
bool is_irish_prefix(UChar32 before, UChar32 prefix, UChar32 vowel) {
  constexpr std::u32string_view vowels = U"\u00C1\u00C9\u00CD\u00D3\u00DA";
  return !is_letter(before) && (prefix == 'h' || prefix == 'n' || prefix == 't') &&
         vowels.find(static_cast<char32_t>(vowel)) != std::u32string_view::npos;
}

bool is_cased_letter(UChar32 c) {
  return is_letter(c) && u_hasBinaryProperty(c, UCHAR_CASED);
}

// Han, kana and Hangul are written together; every other script stands alone.
UScriptCode script_group(UChar32 c) {
  UErrorCode err = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &err);
  if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || script == USCRIPT_HANGUL ||
      script == USCRIPT_BOPOMOFO)
    return USCRIPT_HAN;
  return script;
}

// How many characters of a decoded text stand where a wrong code page puts them and no language
// does: a capital or a symbol inside a lower-case word, a capital before a word that starts with
// a capital, a currency sign or a spacing accent against a letter, or one of the rare letters
// ƒ, ª, º, µ after a letter, or a Latin word without an ASCII letter. Only characters outside
// ASCII are judged; scripts without case (Han, Arabic, Hebrew) are left alone.
std::size_t count_misplaced(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int64_t>(utf8.size());
  std::size_t misplaced = 0;
  // The character judged is w[2], with two characters before it and two after it.
  std::array<UChar32, 5> w = {' ', ' ', ' ', ' ', ' '};
  // The word w[2] belongs to or ends: Latin words of two or more letters outside ASCII alone
  // ("Ïðèâåò") are what Cyrillic or Greek text becomes in a Latin page.
  std::size_t word_letters = 0;
  bool word_beyond_ascii = true;
  int64_t i = 0;
  for (int pads = 0; pads < 2;) {
    UChar32 n = ' ';
    if (i < length) {
      U8_NEXT(s, i, length, n);
      if (n < 0) n = 0xFFFD;
    } else {
      ++pads;
    }
    w = {w[1], w[2], w[3], w[4], n};
    const UChar32 c = w[2];
    if (is_letter(c)) {
      ++word_letters;
      word_beyond_ascii = word_beyond_ascii && c >= 0x80 && script_group(c) == USCRIPT_LATIN;
    } else {
      if (word_letters >= 2 && word_beyond_ascii) ++misplaced;
      word_letters = 0;
      word_beyond_ascii = true;
    }
    if (c < 0x80) continue;
    const int8_t type = u_charType(c);
    const bool capital = type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER;
    const bool rare_letter = c == 0x0192 || c == 0x00AA || c == 0x00BA || c == 0x00B5;
    const bool currency_or_accent = type == U_CURRENCY_SYMBOL || type == U_MODIFIER_SYMBOL;
    if (capital && u_islower(w[1]) && !is_irish_prefix(w[0], w[1], c)) {
      ++misplaced;  // "mŸssen"
    } else if (capital && !is_letter(w[1]) && u_isupper(w[3]) && u_islower(w[4])) {
      ++misplaced;  // "ĽBună"
    } else if (rare_letter && is_letter(w[1])) {
      ++misplaced;  // "Straºe", "ziuaµ"
    } else if (currency_or_accent && (is_cased_letter(w[1]) || is_cased_letter(w[3]))) {
      ++misplaced;  // "¥Bună", "f¨r"
    } else if (is_cased_letter(w[1]) && is_cased_letter(w[3]) && !belongs_inside_words(c)) {
      const auto mask = U_GET_GC_MASK(c);
      if (mask & (U_GC_S_MASK | U_GC_PO_MASK | U_GC_PS_MASK | U_GC_PE_MASK | U_GC_PI_MASK |
                  U_GC_PF_MASK | U_GC_LM_MASK | U_GC_NO_MASK))
        ++misplaced;  // "Stra§e", "c‚l‚bre"
    }
  }
  return misplaced;
}

// Lines that hold only cue numbers and timings tell the detector nothing.
bool is_number_or_timing_line(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == ':' || c == ',' || c == '.' ||
           c == '-' || c == '>' || c == '\r';
  });
}

// What the detector is shown: the text lines that hold non-ASCII bytes (the evidence), and the
// plain-ASCII text lines (context that helps when the evidence is a few quotes or accents).
struct Samples {
  std::string marked;
  std::string plain;
  bool has_c1_bytes = false;  // bytes 0x80-0x9F anywhere: a windows-125x page, not ISO-8859
};

Samples take_samples(std::string_view bytes) {
  Samples s;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    bool high = false;
    for (char c : line) {
      const auto b = static_cast<unsigned char>(c);
      high = high || b >= 0x80;
      s.has_c1_bytes = s.has_c1_bytes || (b >= 0x80 && b <= 0x9F);
    }
    std::string& into = high ? s.marked : s.plain;
    if (into.size() < DETECTOR_WINDOW && !is_number_or_timing_line(line))
      into.append(line).push_back('\n');
    start = end + 1;
  }
  return s;
}

struct Candidate {
  std::string name;
  int32_t confidence = 0;
};

// The name to decode a detector's answer with: ISO-8859-1 text is read as windows-1252 (as
// browsers do), and an ISO-8859 guess for text with bytes 0x80-0x9F as its windows sibling.
std::string decoding_name(const std::string& detected, bool has_c1_bytes) {
  if (detected == "ISO-8859-1") return "windows-1252";
  if (!has_c1_bytes) return detected;
  if (detected == "ISO-8859-2") return "windows-1250";
  if (detected == "ISO-8859-7") return "windows-1253";
  if (detected == "ISO-8859-8" || detected == "ISO-8859-8-I") return "windows-1255";
  if (detected == "ISO-8859-9") return "windows-1254";
  return detected;
}

// Legacy code pages the detector sees in `sample`, best first. Unicode encodings are left out
// (UTF-8 was ruled out, UTF-16/32 need a mark) and so is EBCDIC, which no subtitle file uses.
std::vector<Candidate> detect(std::string_view sample, bool has_c1_bytes) {
  std::vector<Candidate> found;
  UErrorCode err = U_ZERO_ERROR;
  const icu::LocalUCharsetDetectorPointer detector(ucsdet_open(&err));
  if (U_FAILURE(err)) return found;
  ucsdet_enableInputFilter(detector.getAlias(), true);  // <i> and <font> tags are no language
  ucsdet_setText(detector.getAlias(), sample.data(), static_cast<int32_t>(sample.size()), &err);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.getAlias(), &count, &err);
  for (int32_t i = 0; U_SUCCESS(err) && i < count; ++i) {
    const std::string name = ucsdet_getName(matches[i], &err);
    const int32_t confidence = ucsdet_getConfidence(matches[i], &err);
    if (name.starts_with("UTF-") || name.starts_with("IBM42")) continue;
    Candidate c{decoding_name(name, has_c1_bytes), confidence};
    const bool seen = std::any_of(found.begin(), found.end(),
                                  [&](const Candidate& f) { return f.name == c.name; });
    if (!seen) found.push_back(std::move(c));
  }
  return found;
}

bool decode_as(std::string_view bytes, const std::string& encoding, std::string& out) {
  return !convert_to_utf8(bytes, encoding, out) && looks_like_text(out);
}

std::size_t count_non_ascii(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0xC0;  // lead bytes: one per character
  }));
}

// A clean decode is trusted unless more than one of its fifty non-ASCII characters is misplaced
// (a real file may hold a stray one; a wrong code page misplaces most of them).
bool decode_trusted(std::string_view bytes, const std::string& encoding, std::string& out) {
  return decode_as(bytes, encoding, out) && count_misplaced(out) * 50 <= count_non_ascii(out);
}

// Code pages that ICU's detector never names but takes for one it does name: Mac Roman and DOS
// Latin text looks like windows-1252, ISO-8859-16 (Romanian) like ISO-8859-2, DOS and Mac
// Cyrillic like windows-1251 or KOI8-R. Tried when the named page's decode is not trusted.
std::vector<std::string> look_alikes(const std::string& detected) {
  static const std::array<std::string_view, 8> latin = {
      "windows-1252", "windows-1250", "windows-1254", "ISO-8859-1",
      "ISO-8859-2",   "ISO-8859-9",   "windows-1257", "ISO-8859-15"};
  static const std::array<std::string_view, 3> cyrillic = {"windows-1251", "KOI8-R", "ISO-8859-5"};
  if (std::find(latin.begin(), latin.end(), detected) != latin.end())
    return {"macintosh", "IBM850", "ISO-8859-16"};
  if (std::find(cyrillic.begin(), cyrillic.end(), detected) != cyrillic.end())
    return {"IBM866", "x-mac-cyrillic"};
  return {};
}

bool is_single_byte(const std::string& encoding) {
  const Converter c = open_converter(encoding);
  return c ? ucnv_getMaxCharSize(c.get()) == 1 : names_latin_10(encoding);
}

// Code pages a refusal may name, besides the detector's guesses.
constexpr std::array<const char*, 19> COMMON_PAGES = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "KOI8-R",
    "IBM866",       "macintosh",    "IBM850",       "ISO-8859-16",  "GB18030",
    "Big5",         "Shift_JIS",    "EUC-KR",       "EUC-JP"};

// The text's non-ASCII letters are all of one script, and there is at least one.
bool letters_of_one_script(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int64_t>(utf8.size());
  UScriptCode seen = USCRIPT_INVALID_CODE;
  for (int64_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0x80 || !is_letter(c)) continue;
    const UScriptCode script = script_group(c);
    if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;
    if (seen != USCRIPT_INVALID_CODE && seen != script) return false;
    seen = script;
  }
  return seen != USCRIPT_INVALID_CODE;
}

// The encodings that turn the sample into well-placed letters of one script, in the order given.
std::vector<std::string> plausible_encodings(std::string_view sample,
                                             const std::vector<std::string>& names) {
  std::vector<std::string> found;
  std::string text;
  for (const auto& n : names) {
    if (found.size() == LIKELY_NAMED) break;
    if (std::find(found.begin(), found.end(), n) != found.end()) continue;
    if (decode_as(sample, n, text) && count_misplaced(text) == 0 && letters_of_one_script(text))
      found.push_back(n);
  }
  return found;
}

DecodedText detect_and_decode(const std::string& bytes, const std::string& name) {
  const Samples samples = take_samples(bytes);
  const std::vector<Candidate> evidence = detect(samples.marked, samples.has_c1_bytes);
  std::string text;
  std::vector<std::string> tried;
  // Each encoding is decoded once.
  const auto decodes = [&](const std::string& encoding) {
    if (std::find(tried.begin(), tried.end(), encoding) != tried.end()) return false;
    tried.push_back(encoding);
    return decode_trusted(bytes, encoding, text);
  };
  std::vector<std::string> confident;
  for (const auto& c : evidence) {
    if (c.confidence < MIN_CONFIDENCE) break;
    confident.push_back(c.name);
    if (decodes(c.name)) return {std::move(text), {c.name, EncodingSource::detected}};
  }
  // A few accents or quotes in English text are too little for the detector alone; with the
  // plain text lines around them it recognises the language. It must not contradict the first
  // pass, though: plain English lines would outvote a few Cyrillic ones.
  std::vector<Candidate> with_context;
  if (!samples.plain.empty() && samples.marked.size() < DETECTOR_WINDOW) {
    const std::size_t budget = std::min(DETECTOR_WINDOW - samples.marked.size(),
                                        std::max(samples.marked.size(), MIN_CONTEXT));
    with_context = detect(samples.marked + samples.plain.substr(0, budget), samples.has_c1_bytes);
    for (const auto& c : with_context) {
      if (c.confidence < MIN_CONFIDENCE) break;
      if (!evidence.empty() && evidence.front().name != c.name) continue;
      confident.push_back(c.name);
      if (decodes(c.name)) return {std::move(text), {c.name, EncodingSource::detected}};
    }
  }
  // The detector knew the family but its page misplaced letters: a page it cannot name.
  for (const auto& c : confident)
    for (const auto& alike : look_alikes(c))
      if (decodes(alike)) return {std::move(text), {alike, EncodingSource::detected}};

  std::vector<std::string> guesses;
  for (const std::vector<Candidate>* list : std::array{&evidence, &std::as_const(with_context)})
    for (const auto& c : *list)
      if (c.confidence > 0) guesses.push_back(c.name);
  // A few letters of a single-byte page also decode as a few CJK characters: name the
  // single-byte pages first.
  std::vector<std::string> pool(guesses);
  pool.insert(pool.end(), COMMON_PAGES.begin(), COMMON_PAGES.end());
  std::stable_partition(pool.begin(), pool.end(), is_single_byte);
  std::vector<std::string> likely = plausible_encodings(samples.marked, pool);
  if (likely.empty())
    for (const auto& g : guesses)
      if (likely.size() < LIKELY_NAMED &&
          std::find(likely.begin(), likely.end(), g) == likely.end())
        likely.push_back(g);
  // Named as "A", "A or B", "A, B or C".
  if (likely.empty()) throw Failure({FailureCode::unknown_encoding, {name}});
  if (likely.size() == 1) throw Failure({FailureCode::unsure_encoding, {name, likely.front()}});
  std::string but_last;
  for (std::size_t i = 0; i + 1 < likely.size(); ++i) but_last += (i == 0 ? "" : ", ") + likely[i];
  throw Failure({FailureCode::unsure_encodings, {name, but_last, likely.back()}});
}

// The ISO-2022 family announces its character sets with escape sequences in 7-bit text (which
// is valid UTF-8, so it must be looked for before UTF-8 is accepted). Returns the ICU name of
// the variant whose designations occur, or nullptr.
const char* iso_2022_variant(std::string_view bytes) {
  if (bytes.find('\x1B') == std::string_view::npos) return nullptr;
  if (std::any_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return nullptr;
  if (bytes.find("\x1B$)C") != std::string_view::npos) return "ISO-2022-KR";
  for (std::string_view cn : {"\x1B$)A", "\x1B$)G", "\x1B$*H"})
    if (bytes.find(cn) != std::string_view::npos) return "ISO-2022-CN";
  for (std::string_view jp : {"\x1B$@", "\x1B$B", "\x1B(J", "\x1B(I", "\x1B$(D"})
    if (bytes.find(jp) != std::string_view::npos) return "ISO-2022-JP";
  return nullptr;
}

DecodedText decode_iso_2022(const std::string& bytes, const std::string& variant,
                            const std::string& name) {
  std::string text;
  auto bad = convert_to_utf8(bytes, variant, text);
  // JIS X 0212 and the other additions of ISO-2022-JP-2 are read by its converter.
  if (bad && variant == "ISO-2022-JP" && !convert_to_utf8(bytes, "ISO-2022-JP-2", text))
    return {std::move(text), {"ISO-2022-JP-2", EncodingSource::detected}};
  if (bad) throw Failure({FailureCode::damaged_iso_2022, {name, variant, std::to_string(*bad)}});
  return {std::move(text), {variant, EncodingSource::detected}};
}

DecodedText decode_requested(std::string bytes, const std::string& encoding,
                             const std::string& name) {
  if (converter_name(encoding) == "UTF-8") {
    if (auto bad = find_invalid_utf8(bytes))
      throw Failure({FailureCode::invalid_utf8, {name, std::to_string(*bad)}});
    return {std::move(bytes), {}};
  }
  std::string text;
  if (auto bad = convert_to_utf8(bytes, encoding, text))
    throw Failure({FailureCode::wrong_encoding, {name, encoding, std::to_string(*bad)}});
  // A byte-order mark belongs to the encoding, not to the text.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return {std::move(text), {encoding, EncodingSource::requested}};
}

}  // namespace

bool is_known_encoding(std::string_view name) {
  if (is_auto(name)) return true;
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  return open_converter(std::string(name)) != nullptr || names_latin_10(name);
}

std::optional<std::string> looks_like_utf16_without_mark(std::string_view bytes) {
  const std::size_t pairs = std::min<std::size_t>(bytes.size(), 1u << 16) / 2;
  if (pairs < 4) return std::nullopt;
  std::size_t zero_even = 0;
  std::size_t zero_odd = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    zero_even += bytes[2 * i] == '\0';
    zero_odd += bytes[2 * i + 1] == '\0';
  }
  // Latin text in UTF-16 has a NUL beside nearly every character; other text has none at all.
  const auto mostly = [pairs](std::size_t n) { return n * 2 > pairs; };
  const auto hardly = [pairs](std::size_t n) { return n * 10 < pairs; };
  if (mostly(zero_odd) && hardly(zero_even)) return "UTF-16LE";
  if (mostly(zero_even) && hardly(zero_odd)) return "UTF-16BE";
  return std::nullopt;
}

namespace {

DecodedText decode(std::string bytes, std::string_view encoding, const std::string& name,
                   const std::optional<std::string>& utf16) {
  if (!is_auto(encoding)) return decode_requested(std::move(bytes), std::string(encoding), name);

  const auto bad = find_invalid_utf8(bytes);
  if (const char* variant = !bad ? iso_2022_variant(bytes) : nullptr)
    return decode_iso_2022(bytes, variant, name);
  if (!bad) return {std::move(bytes), {}};

  if (const ByteOrderMark* mark = find_mark(bytes)) {
    std::string text;
    const std::string_view body = std::string_view(bytes).substr(mark->bytes.size());
    if (auto damaged = convert_to_utf8(body, mark->encoding, text))
      throw Failure({FailureCode::damaged_with_mark,
                     {name, mark->encoding, std::to_string(*damaged + mark->bytes.size())}});
    return {std::move(text), {mark->encoding, EncodingSource::byte_order_mark}};
  }

  if (utf16) throw Failure({FailureCode::utf16_without_mark, {name, *utf16}});

  // Real UTF-8 with a few broken bytes is not a code page: guessing one would garble all the rest.
  if (count_utf8(bytes).damaged_utf8())
    throw Failure({FailureCode::damaged_utf8, {name, std::to_string(*bad)}});

  return detect_and_decode(bytes, name);
}

}  // namespace

DecodedText decode_text(std::string bytes, std::string_view encoding, const std::string& name) {
  std::optional<std::string> utf16 = looks_like_utf16_without_mark(bytes);
  DecodedText decoded = decode(std::move(bytes), encoding, name, utf16);
  decoded.utf16_without_mark = std::move(utf16);
  return decoded;
}

}  // namespace kotrel
