/*
 * Turns one subtitle file into a translated one and reports every step as a job event. run_task is
 * the outer shell: it calls run_job, turns a normal return or an exception into a single outcome
 * event, then sends Finished. run_job checks and normalizes the text, walks its blocks in batches
 * through split_cue and translate_batch, applies the number rules, and holds the output in memory
 * until every batch is done. Cancellation travels as an exception through all of these layers and
 * is caught only in run_task.
 */
#include "engine/srt_job.hpp"

#include <cstring>
#include <exception>

#include "engine/cancellation.hpp"
#include "engine/file_io.hpp"
#include "engine/number_rules.hpp"
#include "engine/translation_client.hpp"
#include "engine/unicode_text.hpp"

namespace kotrel {

namespace {

// Decodes whole code points, so the text must already have passed the UTF-8 check. An empty line
// counts as whitespace.
bool is_whitespace_line(std::string_view line) {
  for (std::size_t pos = 0; pos < line.size();)
    if (!is_whitespace(next_code_point(line, pos))) return false;
  return true;
}

// Carries run_job's own failures; run_task catches it as a std::exception and passes its message
// on in Failed.
class JobError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Translation results of one batch, and which cue texts could not be translated.
struct BatchResult {
  std::vector<std::string> texts;
  std::size_t translated = 0;  // non-empty cue texts the service translated
  std::size_t failed = 0;      // non-empty cue texts kept untranslated
  // Holds the latest per-text failure only; it stays empty when just the list call failed and
  // every single text then succeeded.
  std::string last_error;
};

// Tries the whole list in one call and falls back to one call per text. Either way the result has
// exactly one entry per input, in the same order, because run_job pairs texts[i] with cue i.
BatchResult translate_batch(TranslationClient& client, const std::vector<std::string>& texts,
                            JobReporter& reporter) {
  BatchResult result;
  auto count_non_empty = [&] {
    for (const auto& t : texts)
      if (!t.empty()) ++result.translated;
  };
  std::string batch_error;
  try {
    result.texts = client.translate_list(texts);
    // A short answer would silently drop cues from the output; treat it as a failed batch.
    if (result.texts.size() == texts.size()) {
      count_non_empty();
      return result;
    }
    batch_error = "the service returned " + std::to_string(result.texts.size()) +
                  " translations for " + std::to_string(texts.size()) + " texts";
  } catch (const Cancelled&) {
    // Rethrown ahead of the general handler, so that a stop request is not mistaken for a failed
    // batch and followed by the fallback calls.
    throw;
  } catch (const std::exception& e) {
    batch_error = e.what();
  }

  reporter.report(job_event::BatchFallback{batch_error});
  // A list answer of the wrong size is still stored here. Left in place, 3 answers for 5 texts
  // would push the fallback results to indexes 3 to 7.
  result.texts.clear();
  result.texts.reserve(texts.size());
  for (const auto& text : texts) {
    // An empty text keeps its slot without a request and counts as neither translated nor failed.
    if (text.empty()) {
      result.texts.emplace_back();
      continue;
    }
    try {
      result.texts.push_back(client.translate_text(text));
      ++result.translated;
    } catch (const Cancelled&) {
      throw;
    } catch (const std::exception& e) {
      result.texts.push_back(text);
      ++result.failed;
      result.last_error = e.what();
    }
  }
  return result;
}

void run_job(const std::string& in_file, const std::string& out_file,
             const std::string& target_code, const JobOptions& opts, JobReporter& reporter,
             const TranslationClientProvider& provider, const JobContext& context) {
  std::string raw = read_whole_file(in_file);
  // Checked before normalizing, so the reported offset is a position in the file as it is on disk.
  if (auto bad = find_invalid_utf8(raw))
    throw JobError("'" + in_file + "' is not valid UTF-8 text (invalid byte at offset " +
                   std::to_string(*bad) + ")");
  const std::string text = normalize_srt_text(std::move(raw));
  // Blocks are walked, not listed: a list of views would cost more than a tenth of the input.
  BlockCursor blocks(text);
  const std::size_t block_count = blocks.count();
  const long long total = static_cast<long long>(block_count);

  reporter.report(job_event::Started{total});

  std::unique_ptr<TranslationClient> client = provider.create("auto", target_code, context.stop);
  if (!client) throw JobError("The translation client could not be created.");

  // One piece per batch: the whole output is never copied or regrown in one block.
  std::vector<std::string> output;
  output.reserve(block_count / BATCH_SIZE + 1);
  long long count = 0;
  // Both counters skip empty texts. A file with nothing to translate leaves them at zero and is
  // still written, whereas failures without a single success end the job.
  std::size_t translated = 0;
  std::size_t failed = 0;
  std::string last_error;

  std::vector<Cue> cues;
  std::vector<std::string> cue_texts;
  while (!blocks.done()) {
    throw_if_stopped(context.stop);
    cues.clear();
    cue_texts.clear();
    while (cues.size() < BATCH_SIZE && !blocks.done()) {
      Cue& cue = cues.emplace_back(split_cue(blocks.next()));
      cue_texts.push_back(std::move(cue.text));  // the batch's texts are kept once, here
    }

    BatchResult batch = translate_batch(*client, cue_texts, reporter);
    translated += batch.translated;
    failed += batch.failed;
    if (!batch.last_error.empty()) last_error = batch.last_error;

    std::string& piece = output.emplace_back();
    for (std::size_t i = 0; i < cues.size(); ++i) {
      const Cue& cue = cues[i];
      std::string final_text = apply_rules(batch.texts[i], opts.num4, opts.num3, opts.num2, opts.clean);
      // The count runs across batches, so a later piece begins with the separator and the pieces
      // join up without further glue.
      if (count > 0) piece += "\n\n";
      if (!cue.number.empty() && !cue.timing.empty()) {
        piece += cue.number;
        piece += '\n';
        piece += cue.timing;
        piece += '\n';
      }
      piece += final_text;
      ++count;

      // The last use of both strings, which is why they can be moved; the piece already has its
      // own copy of the final text.
      reporter.report(job_event::CueDone{count, total, std::move(cue_texts[i]), std::move(final_text)});
    }

    piece.shrink_to_fit();  // pieces live until the write; don't keep their growth slack
    sleep_or_cancel(context.batch_pause, context.stop);
  }

  // Writing a file that is entirely untranslated would pass a failure off as a result.
  if (failed > 0 && translated == 0)
    throw JobError("No subtitle text could be translated. Last error: " + last_error);

  output.back() += '\n';
  for (std::string& piece : output) to_platform_line_ends(piece);
  // The last chance to stop before the disk is touched: no folder or output file is created for a
  // job cancelled up to here.
  throw_if_stopped(context.stop);
  create_parent_folders(out_file);
  write_file_atomically(out_file, output);

  if (failed > 0)
    reporter.report(job_event::Untranslated{static_cast<long long>(failed), total});
}

}  // namespace

std::string normalize_srt_text(std::string text) {
  // Line ends to LF, in place.
  std::size_t w = 0;
  for (std::size_t r = 0; r < text.size(); ++r) {
    char c = text[r];
    if (c == '\r') {
      text[w++] = '\n';
      if (r + 1 < text.size() && text[r + 1] == '\n') ++r;
    } else {
      text[w++] = c;
    }
  }
  text.resize(w);

  // Empty the lines that hold only whitespace, in place.
  w = 0;
  // The bound includes text.size() so that the empty line after a final LF is visited too. Writing
  // at w is harmless because w never passes the LF just read.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string_view line(text.data() + start, end - start);
    if (!is_whitespace_line(line)) {
      std::memmove(text.data() + w, line.data(), line.size());  // w <= start: moves left
      w += line.size();
    }
    if (nl == std::string::npos) break;
    text[w++] = '\n';
    start = nl + 1;
  }
  text.resize(w);

  const std::string_view kept = trimmed_view(text);
  // The offset is taken while the view still matches the buffer, and the tail is cut before the
  // head. For "  ab " begin is 2, the resize leaves 4 bytes and the erase leaves "ab".
  const std::size_t begin = static_cast<std::size_t>(kept.data() - text.data());
  text.resize(begin + kept.size());
  text.erase(0, begin);
  return text;
}

// Scans from the start whatever the cursor's position, and must cut as next() does. In "a\n\n\nb"
// the search resumes at offset 3, giving two blocks, "a" and "\nb".
std::size_t BlockCursor::count() const {
  std::size_t n = 1;
  for (std::size_t cut = text_.find("\n\n"); cut != std::string_view::npos; cut = text_.find("\n\n", cut + 2))
    ++n;
  return n;
}

// Returns a view into the cursor's text. The final block sets done_ but leaves pos_ alone, so
// callers must test done() first or they get that block again.
std::string_view BlockCursor::next() {
  const std::size_t cut = text_.find("\n\n", pos_);
  if (cut == std::string_view::npos) {
    done_ = true;
    return text_.substr(pos_);
  }
  std::string_view block = text_.substr(pos_, cut - pos_);
  pos_ = cut + 2;
  return block;
}

// The lines "7", a timing, "Hello" and "there" give number "7", that timing and the text "Hello
// there". With only two lines the text stays empty.
Cue split_cue(std::string_view block) {
  Cue cue;
  const std::string_view trimmed = trimmed_view(block);
  std::size_t first_nl = trimmed.find('\n');
  if (first_nl == std::string::npos) {
    // A one-line block goes to translation exactly as it was cut, untrimmed.
    cue.text = std::string(block);
    return cue;
  }
  cue.number = std::string(trimmed.substr(0, first_nl));
  std::size_t second_nl = trimmed.find('\n', first_nl + 1);
  if (second_nl == std::string::npos) {
    cue.timing = std::string(trimmed.substr(first_nl + 1));
    return cue;
  }
  cue.timing = std::string(trimmed.substr(first_nl + 1, second_nl - first_nl - 1));
  cue.text = std::string(trimmed.substr(second_nl + 1));
  for (char& c : cue.text)
    if (c == '\n') c = ' ';
  return cue;
}

// Every event goes to the log first, then to at most one callback; those without a branch here are
// only logged.
void LogReporter::report(JobEvent event) {
  format_log_lines(event, [this](const std::string& line) { log_cb(line); });
  if (const auto* cue = std::get_if<job_event::CueDone>(&event)) {
    prog_cb(cue->index, cue->total);
  } else if (const auto* done = std::get_if<job_event::Done>(&event)) {
    done_cb(done->out_file);
  } else if (const auto* failed = std::get_if<job_event::Failed>(&event)) {
    error_cb(failed->description);
  } else if (std::holds_alternative<job_event::Cancelled>(event)) {
    cancel_cb();
  } else if (std::holds_alternative<job_event::Finished>(event)) {
    finish_cb();
  }
}

void run_task(const std::string& in_file, const std::string& out_file,
              const std::string& target_code, const JobOptions& opts, JobReporter& reporter,
              const TranslationClientProvider& provider, const JobContext& context) {
  // The outcome is decided first and reported once: a reporter that throws on Done must not
  // bring a Failed after it.
  JobEvent outcome = job_event::Done{out_file};
  try {
    run_job(in_file, out_file, target_code, opts, reporter, provider, context);
  } catch (const Cancelled&) {
    outcome = job_event::Cancelled{};
  } catch (const std::exception& e) {
    outcome = job_event::Failed{e.what()};
  } catch (...) {
    outcome = job_event::Failed{"Unexpected failure of the translation job."};
  }
  try {
    reporter.report(std::move(outcome));
  } catch (...) {
  }
  try {
    // Sent even if reporting the outcome threw, so Finished is attempted last on every path.
    reporter.report(job_event::Finished{});
  } catch (...) {
  }
}

}  // namespace kotrel
