#include "engine/job/srt_job.hpp"

#include <exception>
#include <memory>
#include <optional>

#include "engine/cancellation.hpp"
#include "engine/job/batch_pacing.hpp"
#include "engine/job/cue_layout.hpp"
#include "engine/job/job_files.hpp"
#include "engine/job/service_breaker.hpp"
#include "engine/subtitle/format_tags.hpp"
#include "engine/subtitle/srt_reader.hpp"
#include "engine/subtitle/srt_writer.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/translation_client.hpp"

namespace kotrel {

namespace {

// Translation results of one batch, and which cue texts could not be translated.
struct BatchResult {
  std::vector<std::string> texts;
  std::vector<bool> kept;                   // per text: it came back untranslated, as itself
  std::size_t translated = 0;               // non-empty cue texts the service translated
  std::optional<FailureReason> last_error;  // none: no call failed
  bool reached_service = false;             // some call of the batch went to the service
};

// Keeps the texts from `from` on in their original language.
void keep_untranslated(BatchResult& result, const std::vector<std::string>& texts,
                       std::size_t from) {
  result.texts.resize(from);
  result.kept.resize(from);
  for (std::size_t i = from; i < texts.size(); ++i) {
    result.texts.push_back(texts[i]);
    result.kept.push_back(true);
  }
}

// Counts a failed call against the service; reports it when the service is given up.
void count_failure(ServiceBreaker& breaker, FailureKind kind, const std::string& description,
                   JobReporter& reporter) {
  if (breaker.record_failure(kind, description))
    reporter.report(job_event::ServiceStopped{breaker.failures_in_a_row(), description});
}

// A cue's text is one line: a translation that comes back with line breaks would otherwise add
// lines, or whole cues, to the output.
std::string one_line(std::string text) {
  if (text.find('\n') == std::string::npos && text.find('\r') == std::string::npos) return text;
  std::size_t w = 0;
  for (std::size_t r = 0; r < text.size(); ++r) {
    if (text[r] == '\r' || text[r] == '\n') {
      if (text[r] == '\r' && r + 1 < text.size() && text[r + 1] == '\n') ++r;
      text[w++] = ' ';
    } else {
      text[w++] = text[r];
    }
  }
  text.resize(w);
  return text;
}

// Batch calls that fail in a row while texts sent one at a time pass, after which the job sends
// one text per call: a service that refuses our batches would otherwise cost a failed call (and
// its retries) for every batch.
constexpr int BATCH_FAILURES_TO_STOP_BATCHES = 3;

// Keeps one non-empty text in its original language, for `error`.
void keep_original(BatchResult& result, const std::string& text, FailureReason error) {
  result.texts.push_back(text);
  result.kept.push_back(true);
  result.last_error = std::move(error);
}

// Takes one translation into the batch result: a blank answer for a text that is not blank is no
// translation, so the text is kept and counted as untranslated.
void take_translation(BatchResult& result, const std::string& text, std::string translation) {
  if (is_blank_text(translation) && !is_blank_text(text)) {
    keep_original(result, text, {FailureCode::empty_translation});
    return;
  }
  result.texts.push_back(one_line(std::move(translation)));
  result.kept.push_back(false);
  if (!text.empty()) ++result.translated;
}

// What the job's calls of the client share from batch to batch.
struct CallState {
  ServiceBreaker breaker;
  int batch_failures_in_a_row = 0;  // batch calls failed while single texts passed
  bool batches_stopped = false;
  // Waits between the single calls of a batch once one of them has failed.
  std::function<void()> pause_between_texts;
};

// The batch's texts one call each. Once a call has failed, the next ones are spaced out.
void translate_one_by_one(TranslationClient& client, const std::vector<std::string>& texts,
                          JobReporter& reporter, CallState& calls, BatchResult& result) {
  result.texts.clear();
  result.kept.clear();
  result.texts.reserve(texts.size());
  bool failed_before = false;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    if (text.empty()) {
      result.texts.emplace_back();
      result.kept.push_back(false);
      continue;
    }
    if (calls.breaker.tripped()) {
      keep_untranslated(result, texts, i);
      break;
    }
    if (failed_before && calls.pause_between_texts) calls.pause_between_texts();
    try {
      std::string translation = client.translate_text(text);
      if (client.last_call_reached_service()) {
        result.reached_service = true;
        calls.breaker.record_success();
      }
      take_translation(result, text, std::move(translation));
    } catch (const Failure& e) {
      failed_before = true;
      result.reached_service = true;
      keep_original(result, text, e.reason());
      count_failure(calls.breaker, e.kind(), e.what(), reporter);
    } catch (const std::exception& e) {
      failed_before = true;
      result.reached_service = true;
      keep_original(result, text, {FailureCode::unclassified, {e.what()}});
      count_failure(calls.breaker, FailureKind::other, e.what(), reporter);
    }
  }
}

BatchResult translate_batch(TranslationClient& client, const std::vector<std::string>& texts,
                            JobReporter& reporter, CallState& calls) {
  BatchResult result;
  ServiceBreaker& breaker = calls.breaker;
  if (breaker.tripped()) {
    keep_untranslated(result, texts, 0);
    return result;
  }
  if (calls.batches_stopped) {
    translate_one_by_one(client, texts, reporter, calls, result);
    return result;
  }
  FailureReason batch_error;
  FailureKind kind = FailureKind::other;
  try {
    std::vector<std::string> answers = client.translate_list(texts);
    result.reached_service = client.last_call_reached_service();
    // A short answer would silently drop cues from the output; treat it as a failed batch.
    if (answers.size() == texts.size()) {
      // An answer from a store of earlier translations says nothing about the service.
      if (result.reached_service) {
        breaker.record_success();
        calls.batch_failures_in_a_row = 0;
      }
      result.texts.reserve(texts.size());
      for (std::size_t i = 0; i < texts.size(); ++i)
        take_translation(result, texts[i], std::move(answers[i]));
      return result;
    }
    batch_error = {FailureCode::translation_count,
                   {std::to_string(answers.size()), std::to_string(texts.size())}};
  } catch (const Failure& e) {
    result.reached_service = true;  // a failed call is taken to have tried the service
    batch_error = e.reason();
    kind = e.kind();
  } catch (const std::exception& e) {
    result.reached_service = true;
    batch_error = {FailureCode::unclassified, {e.what()}};
  }

  const std::string description = batch_error.english();
  count_failure(breaker, kind, description, reporter);
  // One call per text only helps when the batch failed for something in its texts; after a
  // timeout each of them would wait as long, and a service given up is not called again.
  if (breaker.tripped() || kind == FailureKind::timed_out) {
    if (!breaker.tripped()) reporter.report(job_event::BatchNotRetried{description});
    keep_untranslated(result, texts, 0);
    result.last_error = batch_error;
    return result;
  }

  reporter.report(job_event::BatchFallback{description});
  translate_one_by_one(client, texts, reporter, calls, result);
  if (result.translated > 0 && ++calls.batch_failures_in_a_row >= BATCH_FAILURES_TO_STOP_BATCHES) {
    calls.batches_stopped = true;
    reporter.report(job_event::BatchesStopped{calls.batch_failures_in_a_row});
  }
  return result;
}

// Pauses as the job's context says; a stop request ends the pause.
void pause_for(const JobContext& context, std::chrono::milliseconds duration) {
  if (context.pause) {
    context.pause(duration);
    throw_if_stopped(context.stop);
  } else {
    sleep_or_cancel(duration, context.stop);
  }
}

// Passes on what the client has to say about itself, before the blocks it concerns.
void report_client_notices(TranslationClient& client, JobReporter& reporter) {
  for (auto& line : client.take_notices())
    reporter.report(job_event::ClientNotice{std::move(line)});
}

// read -> translate in batches -> rules -> write. Throws on failure and on cancellation.
void run_job(const std::string& in_file, const std::string& out_file,
             const std::string& target_code, const JobOptions& opts, JobReporter& reporter,
             const TranslationClientProvider& provider, const JobContext& context) {
  JobFiles files(in_file, out_file, context.streams, context.stop);
  const SubtitleDocument doc = files.read(opts.input_encoding);
  // A folder in the way or a read-only folder is known now, not after minutes of translating.
  files.check_output();
  if (!doc.encoding().is_utf8()) reporter.report(job_event::InputDecoded{doc.encoding()});
  const long long total = static_cast<long long>(doc.size());
  reporter.report(job_event::Started{total});

  std::unique_ptr<TranslationClient> client =
      provider.create(opts.source_code, target_code, context.stop);
  if (!client) throw Failure(FailureCode::client_not_created);
  report_client_notices(*client, reporter);

  SrtWriter writer;
  CallState calls;
  ServiceBreaker& breaker = calls.breaker;
  BatchPacing pacing(context.batch_pause);
  // A burst of single calls at a service that has just failed one would be the worst moment for
  // it: once one fails, they are spaced by the batch pause.
  if (context.batch_pause.count() > 0)
    calls.pause_between_texts = [&] { pause_for(context, context.batch_pause); };
  bool told_slower = false;
  std::size_t translated = 0;
  std::size_t failed = 0;
  std::optional<FailureReason> last_error;
  job_event::IrregularBlocks irregular;
  const auto rules = [&opts](std::string_view line) {
    return apply_rules_keeping_tags(line, opts.text_rules);
  };
  for (std::size_t first = 0; first < doc.size();) {
    throw_if_stopped(context.stop);
    BatchPlan plan(doc, first, BATCH_SIZE, opts.layout, target_code);
    first = plan.end();
    for (std::size_t i = plan.first(); i < plan.end(); ++i) {
      if (doc.cue(i).shape != BlockShape::irregular) continue;
      if (irregular.first.size() < IRREGULAR_BLOCKS_NAMED)
        irregular.first.push_back(static_cast<long long>(i + 1));
      ++irregular.count;
    }

    BatchResult batch = translate_batch(*client, plan.texts(), reporter, calls);
    report_client_notices(*client, reporter);
    if (batch.last_error) last_error = std::move(batch.last_error);
    LaidOutBatch laid_out = plan.lay_out(std::move(batch.texts), batch.kept, rules);
    translated += laid_out.translated;
    failed += laid_out.failed;

    for (std::size_t i = plan.first(); i < plan.end(); ++i) {
      LaidOutCue& cue = laid_out.cues[i - plan.first()];
      writer.add(doc.cue(i), cue.final_text);
      std::string shown = cue.log_text ? std::move(*cue.log_text) : std::move(cue.final_text);
      const auto index = static_cast<long long>(i + 1);
      reporter.report(job_event::CueDone{index, total, std::move(cue.source), std::move(shown)});
    }
    writer.end_piece();
    // The pause paces calls to the service: none once it is given up, and none after a batch that
    // never reached it.
    if (breaker.tripped()) continue;
    if (pacing.after_batch(client->rate_limited_answers()) && !told_slower) {
      told_slower = true;
      reporter.report(job_event::PacingSlowed{pacing.pause(), MAX_RATE_LIMITED_PAUSE});
    }
    if (!batch.reached_service) continue;
    pause_for(context, pacing.pause());
  }

  // Writing a file that is entirely untranslated would pass a failure off as a result.
  if (failed > 0 && translated == 0)
    throw Failure(with_cause({FailureCode::nothing_translated},
                             last_error.value_or(FailureReason{FailureCode::unclassified, {""}})));

  throw_if_stopped(context.stop);
  files.write(writer.finish());

  if (irregular.count > 0) reporter.report(std::move(irregular));
  if (failed > 0) reporter.report(job_event::Untranslated{static_cast<long long>(failed), total});
}

}  // namespace

void LogReporter::report(JobEvent event) {
  namespace ev = job_event;
  format_log_lines(event, [this](const std::string& line) { log_cb(line); });
  std::visit(
      Overloaded{
          [this](const ev::CueDone& cue) { prog_cb(cue.index, cue.total); },
          [this](const ev::Done& done) { done_cb(done.out_file); },
          [this](const ev::Failed& failed) { error_cb(failed.reason.english()); },
          [this](const ev::Cancelled&) { cancel_cb(); },
          [this](const ev::Finished&) { finish_cb(); },
          // Told by their log lines alone.
          [](const ev::OneOf<ev::InputDecoded, ev::Started, ev::ClientNotice, ev::BatchFallback,
                             ev::BatchNotRetried, ev::ServiceStopped, ev::BatchesStopped,
                             ev::PacingSlowed, ev::IrregularBlocks, ev::Untranslated> auto&) {},
      },
      event);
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
  } catch (const Failure& e) {
    outcome = job_event::Failed{e.reason()};
  } catch (const std::exception& e) {
    outcome = job_event::Failed{{FailureCode::unclassified, {e.what()}}};
  } catch (...) {
    outcome = job_event::Failed{{FailureCode::job_failed}};
  }
  try {
    reporter.report(std::move(outcome));
  } catch (...) {
  }
  try {
    reporter.report(job_event::Finished{});
  } catch (...) {
  }
}

}  // namespace kotrel
