// Text that goes to the user's terminal: control characters from subtitle texts, translations and
// file names are shown as visible escapes, so no subtitle can move the cursor, retitle the window
// or otherwise drive the terminal.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace kotrel::cli {

// C0 controls other than tab and line feed, DEL and the C1 controls (U+0080 to U+009F, as
// UTF-8) become "\xHH" (C0, DEL) or "\u00HH" (C1), and so does a byte 0x80-0x9F outside any
// UTF-8 sequence ("\xHH"), which an 8-bit terminal would take as a C1 control; everything else
// passes unchanged.
std::string escape_controls(std::string_view text);

// A written path for standard output, one per line: as it is, or, when it holds any control
// character (a line break would split it into two results), in double quotes with C escapes.
std::string printable_path(std::string_view path);

// `text` cut to at most `columns` terminal columns (East Asian wide characters count two), its
// end replaced by "…" when it was cut.
std::string fit_to_columns(std::string_view text, std::size_t columns);

// A stream buffer that passes everything to `target` with escape_controls applied. It keeps no
// buffer of its own, so its output stays in order with direct writes to `target`.
// Where escaping stands between two pieces of one stream.
struct EscapeState {
  bool pending_c2 = false;  // a 0xC2 lead byte waits for the byte that says whether it is C1
  int continuations = 0;    // continuation bytes still due in the current UTF-8 sequence
};
std::string escape(std::string_view text, EscapeState& state);

class ControlEscapingBuffer : public std::streambuf {
 public:
  explicit ControlEscapingBuffer(std::streambuf* target) : target_(target) {}
  ~ControlEscapingBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool put(std::string_view text);
  std::streambuf* target_;
  EscapeState state_;
};

}  // namespace kotrel::cli
