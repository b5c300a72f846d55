/*
 * Turns a run of cues into the texts to send, and the answers back into the text of each cue. The
 * constructor walks the document unit by unit and fills cues_, groups_ and texts_ together, each
 * cue or group remembering by index which texts are its own. lay_out later walks cues_ in the same
 * order and finds the answers through those indexes, so answers and kept flags must match texts_
 * position for position. It moves stored texts and sources out as it goes, which is why it splits
 * the joined sentences before it touches any cue.
 */
#include "engine/job/cue_layout.hpp"

#include "engine/job/sentence_groups.hpp"
#include "engine/subtitle/format_tags.hpp"
#include "engine/text/unicode_text.hpp"

namespace kotrel {

namespace {

// A bracket counts only where tag_length_at gives it a length above zero; otherwise the search
// goes on one byte later.
bool has_tags(std::string_view text) {
  for (std::size_t pos = text.find_first_of("<{"); pos != std::string_view::npos;
       pos = text.find_first_of("<{", pos + 1))
    if (tag_length_at(text, pos) > 0) return true;
  return false;
}

std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (const auto& line : lines) {
    // Compares addresses, not contents, so a later line equal to the first still gets its
    // separator.
    if (&line != &lines.front()) out += separator;
    out += line;
  }
  return out;
}

}  // namespace

BatchPlan::BatchPlan(const SubtitleDocument& doc, std::size_t first, std::size_t max_units,
                     const LayoutOptions& options, std::string_view target_code)
    : first_(first), options_(options), split_at_characters_(splits_at_characters(target_code)) {
  std::size_t index = first;
  // A unit may cover several cues: with max_units 2, a group of three and a single cue make a
  // batch of four cues.
  for (std::size_t units = 0; units < max_units && index < doc.size(); ++units) {
    const std::size_t count = options_.sentences ? group_length(doc, index) : 1;
    if (count > 1)
      add_group(doc, index, count);
    else
      add_cue(doc.cue(index));
    index += count;
  }
}

// How many cues from `first` on continue one sentence (1: the cue stands alone).
std::size_t BatchPlan::group_length(const SubtitleDocument& doc, std::size_t first) const {
  // A cue that joins others: a timed cue of untagged text, on one line when lines are kept.
  auto joinable = [this](const CueView& cue, const std::string& text) {
    return cue.shape == BlockShape::cue && !trim_ascii_spaces(text).empty() && !has_tags(text) &&
           (!options_.keep_line_breaks || cue.body.find('\n') == std::string_view::npos);
  };
  const CueView head = doc.cue(first);
  std::string text = cue_text(head);
  auto times = parse_cue_times(head.timing);
  if (!times || !joinable(head, text)) return 1;
  // Counts what add_group will build: the trimmed texts plus one blank for each join.
  std::size_t bytes = trim_ascii_spaces(text).size();
  std::size_t count = 1;
  // text is that of the last cue accepted, so the group closes with the first cue that ends a
  // sentence.
  while (count < MAX_GROUP_CUES && first + count < doc.size() && !ends_sentence(text)) {
    const CueView next = doc.cue(first + count);
    std::string next_text = cue_text(next);
    const auto next_times = parse_cue_times(next.timing);
    if (!next_times || !joinable(next, next_text)) break;
    // The gap runs from the end of the last accepted cue to the start of this one, and is negative
    // where the two overlap.
    if (next_times->start_ms - times->end_ms > MAX_GROUP_GAP_MS) break;
    bytes += 1 + trim_ascii_spaces(next_text).size();
    // Checked before the cue is counted, so the one that would pass the limit is left to begin the
    // next unit.
    if (bytes > MAX_GROUP_BYTES) break;
    ++count;
    text = std::move(next_text);
    times = next_times;
  }
  return count;
}

void BatchPlan::add_cue(const CueView& view) {
  PlannedCue cue;
  cue.view = view;
  cue.first_text = texts_.size();
  // Lines are kept for timed cues only: a block of one line has no lines to keep. The cue keeps
  // no copy of its text beside the one sent, since a cue may be megabytes long.
  cue.by_lines = options_.keep_line_breaks && view.shape != BlockShape::text_only;
  std::string whole = cue.by_lines ? std::string(view.body) : cue_text(view);
  const EdgeTags parts = split_edge_tags(whole);
  cue.prefix = parts.prefix;
  cue.suffix = parts.suffix;
  const bool no_edges = parts.prefix.empty() && parts.suffix.empty();
  const std::string_view core = no_edges ? std::string_view(whole) : parts.core;
  // core views whole when there are no edge tags, so whole is moved only in this branch, which
  // does not read core again.
  if (!cue.by_lines && no_edges) {
    texts_.push_back(std::move(whole));
  } else if (cue.by_lines) {
    // Empty lines become texts too, so that the answers join again at the same places: "a\n\nb"
    // gives "a", "" and "b".
    std::size_t start = 0;
    for (std::size_t lf = core.find('\n'); lf != std::string_view::npos;
         lf = core.find('\n', start)) {
      texts_.emplace_back(core.substr(start, lf - start));
      start = lf + 1;
    }
    texts_.emplace_back(core.substr(start));
  } else {
    texts_.emplace_back(core);
  }
  // At least one in every branch above, even for an empty cue; lay_out relies on it when it takes
  // the first and last line.
  cue.text_count = texts_.size() - cue.first_text;
  cues_.push_back(std::move(cue));
}

void BatchPlan::add_group(const SubtitleDocument& doc, std::size_t first, std::size_t count) {
  // Both indexes are taken before anything is added, so they name the first cue and the text
  // pushed below.
  Group group{cues_.size(), count, texts_.size()};
  std::string sent;
  for (std::size_t i = first; i < first + count; ++i) {
    const CueView view = doc.cue(i);
    PlannedCue cue;
    cue.view = view;
    cue.source = cue_text(view);
    // The index the group will have once it is pushed after the loop.
    cue.group = groups_.size();
    if (!sent.empty()) sent += ' ';
    sent += trim_ascii_spaces(cue.source);
    cues_.push_back(std::move(cue));
  }
  texts_.push_back(std::move(sent));
  groups_.push_back(group);
}

LaidOutBatch BatchPlan::lay_out(std::vector<std::string> answers, const std::vector<bool>& kept,
                                const LineRules& rules) {
  // Each joined sentence's translation, split back over its cues.
  std::vector<std::vector<std::string>> group_parts(groups_.size());
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const Group& group = groups_[g];
    // The parts stay empty here; the cues of a kept group take their own source below instead.
    if (kept[group.text]) continue;
    std::vector<std::string_view> originals;
    for (std::size_t c = group.first_cue; c < group.first_cue + group.cue_count; ++c)
      originals.push_back(cues_[c].source);
    // Gives one part per original, so a cue's offset in its group is a valid index. The originals
    // view the cues' sources, which must not be moved before this.
    group_parts[g] = split_like(answers[group.text], originals, split_at_characters_);
  }

  LaidOutBatch batch;
  batch.cues.reserve(cues_.size());
  for (std::size_t c = 0; c < cues_.size(); ++c) {
    PlannedCue& cue = cues_[c];
    LaidOutCue out;
    std::vector<std::string> lines;
    bool has_text = false;
    bool any_kept = false;
    if (cue.group != NO_GROUP) {
      const Group& group = groups_[cue.group];
      has_text = true;
      // One answer stands for the whole group, so when it was kept, each of its cues counts as
      // failed.
      any_kept = kept[group.text];
      // The source is copied here because the next statement moves it into the log text.
      lines.push_back(any_kept ? cue.source
                               : std::move(group_parts[cue.group][c - group.first_cue]));
      out.source = std::move(cue.source);
    } else {
      for (std::size_t t = cue.first_text; t < cue.first_text + cue.text_count; ++t) {
        lines.push_back(restore_tags(texts_[t], std::move(answers[t])));
        // Empty texts don't count: a cue with nothing but empty texts is neither translated nor
        // failed.
        if (texts_[t].empty()) continue;
        has_text = true;
        any_kept = any_kept || kept[t];
      }
      // The log's cue text, from what was sent when the cue went whole.
      out.source = cue.by_lines ? cue_text(cue.view)
                                : cue.prefix + std::move(texts_[cue.first_text]) + cue.suffix;
      lines.front().insert(0, cue.prefix);
      lines.back() += cue.suffix;
    }
    // Runs after the edge tags are back, so the rules see each line with them.
    for (auto& line : lines) line = rules(line);

    if (lines.size() == 1) {
      out.final_text = std::move(lines.front());
    } else {
      out.log_text = joined(lines, " ");
      out.final_text = joined(lines, "\n");
    }
    // The original goes under a translation only: a text kept as it was is not shown twice, and a
    // block of one line would no longer read as one.
    if (options_.bilingual && has_text && !any_kept && cue.view.shape != BlockShape::text_only) {
      // Set before the original is appended, so that the log keeps the translation alone.
      if (!out.log_text) out.log_text = out.final_text;
      out.final_text.append("\n").append(cue.view.body);
    }
    if (has_text) ++(any_kept ? batch.failed : batch.translated);
    batch.cues.push_back(std::move(out));
  }
  return batch;
}

}  // namespace kotrel
