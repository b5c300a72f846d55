// A one-line progress display for a terminal: the file, counts, percentage and elapsed time,
// redrawn in place with a carriage return. Only used when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace kotrel::cli {

// What the bar of a file starts with: the file's name, cut to fit a terminal line, and in a run
// over several files its place, e.g. "ep3.srt (file 3/5)".
std::string progress_label(std::string_view path, std::size_t number, std::size_t count);

class ProgressBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `clock` defaults to std::chrono::steady_clock::now; tests pass their own.
  explicit ProgressBar(std::ostream& out, Clock clock = {});

  // Starts a new bar (for the next file) after `label`; nothing is drawn until the first update.
  void start(std::string label = {});
  // Redraws when the visible text would change (percentage, counts or elapsed second).
  void update(long long current, long long total);
  // Erases the drawn bar so that an ordinary line can be written in its place.
  void clear();
  // Draws the bar again after clear().
  void redraw();
  // Erases the bar for good (the file is done); the bar is then inactive.
  void finish();

  bool drawn() const noexcept { return drawn_; }

  // The bar's text, e.g. "[#########...........]  45% (9/20) 0:07"; after a label, the bar is
  // shorter so that the line fits a terminal.
  static std::string render(long long current, long long total, std::chrono::seconds elapsed,
                            std::string_view label = {});

 private:
  void draw(const std::string& text);

  std::ostream& out_;
  Clock clock_;
  std::string label_;
  std::chrono::steady_clock::time_point started_{};
  long long current_ = 0;
  long long total_ = 0;
  std::string shown_;  // text currently on the terminal line ("" when none)
  std::string last_;   // text of the last draw, kept across clear() for redraw()
  long long drawn_pct_ = -1;
  std::chrono::seconds drawn_elapsed_{-1};
  bool drawn_ = false;
};

}  // namespace kotrel::cli
