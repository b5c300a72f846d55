#include "cli/progress_bar.hpp"

#include <cstdio>
#include <filesystem>

#include "cli/terminal_text.hpp"
#include "platform/paths.hpp"

namespace kotrel::cli {

namespace {

constexpr int BAR_WIDTH = 30;
// With a label: the name's columns and a shorter bar keep the line within 80 columns.
constexpr int LABELLED_BAR_WIDTH = 20;
constexpr std::size_t NAME_COLUMNS = 24;

std::string format_elapsed(std::chrono::seconds elapsed) {
  const long long s = elapsed.count() < 0 ? 0 : elapsed.count();
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, Clock clock)
    : out_(out),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

std::string progress_label(std::string_view path, std::size_t number, std::size_t count) {
  std::string name = path == "-"
                         ? "standard input"
                         : platform::to_utf8(platform::to_fs_path(std::string(path)).filename());
  // The bar is written to the terminal directly, so the name gets the log's escaping itself.
  std::string label = fit_to_columns(escape_controls(name), NAME_COLUMNS);
  if (count > 1) label += " (file " + std::to_string(number) + "/" + std::to_string(count) + ")";
  return label;
}

void ProgressBar::start(std::string label) {
  label_ = std::move(label);
  started_ = clock_();
  current_ = total_ = 0;
  shown_.clear();
  last_.clear();
  drawn_pct_ = -1;
  drawn_elapsed_ = std::chrono::seconds(-1);
  drawn_ = false;
}

std::string ProgressBar::render(long long current, long long total, std::chrono::seconds elapsed,
                                std::string_view label) {
  const int width = label.empty() ? BAR_WIDTH : LABELLED_BAR_WIDTH;
  const long long pct = total > 0 ? current * 100 / total : 0;
  const long long filled = total > 0 ? current * width / total : 0;
  std::string text = label.empty() ? "[" : std::string(label) + " [";
  for (int i = 0; i < width; ++i) text += i < filled ? '#' : '.';
  char buf[96];
  std::snprintf(buf, sizeof buf, "] %3lld%% (%lld/%lld) ", pct, current, total);
  text += buf;
  text += format_elapsed(elapsed);
  return text;
}

void ProgressBar::update(long long current, long long total) {
  current_ = current;
  total_ = total;
  const long long pct = total > 0 ? current * 100 / total : 0;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(clock_() - started_);
  // The counts change with every block; redraw only when the percentage or the elapsed second
  // moves (and at the end), so a 50,000-cue file does not flood the terminal.
  if (!shown_.empty() && current < total && pct == drawn_pct_ && elapsed == drawn_elapsed_) return;
  drawn_pct_ = pct;
  drawn_elapsed_ = elapsed;
  draw(render(current, total, elapsed, label_));
}

void ProgressBar::draw(const std::string& text) {
  // Within one file the text never gets shorter, so drawing over the old one leaves no rest.
  out_ << '\r' << text << std::flush;
  shown_ = text;
  last_ = text;
  drawn_ = true;
}

void ProgressBar::clear() {
  if (shown_.empty()) return;
  out_ << '\r' << std::string(shown_.size(), ' ') << '\r' << std::flush;
  shown_.clear();
}

void ProgressBar::redraw() {
  if (drawn_ && shown_.empty() && !last_.empty()) draw(last_);
}

void ProgressBar::finish() {
  clear();
  shown_.clear();
  last_.clear();
  drawn_ = false;
}

}  // namespace kotrel::cli
