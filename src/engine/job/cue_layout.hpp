// The output options of a job: what is sent for a run of cues and how each cue's text is laid out
// from the answers. Keeping line breaks sends each line of a cue as its own text; sentences across
// cues send a joined text for cues that continue one sentence and split its translation back;
// bilingual puts the original under the translation. With every option off each cue is one text,
// laid out as a one-line translation.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/subtitle/subtitle.hpp"

namespace kotrel {

// All off by default.
struct LayoutOptions {
  bool keep_line_breaks = false;
  bool bilingual = false;
  bool sentences = false;
  bool operator==(const LayoutOptions&) const = default;
};

// One cue as laid out.
struct LaidOutCue {
  std::string source;      // the cue text as the log shows it (its lines joined by blanks)
  std::string final_text;  // its text in the output file
  // Its translation as the log shows it (one line, without the original), when that is not
  // final_text itself.
  std::optional<std::string> log_text;
};

struct LaidOutBatch {
  std::vector<LaidOutCue> cues;
  std::size_t translated = 0;  // cues with text, all of it translated
  std::size_t failed = 0;      // cues with text, some of it kept in the original language
};

// The text rules (and tag keeping) applied to one line of translated text.
using LineRules = std::function<std::string(std::string_view)>;

// The texts to send for one batch, and the layout of its cues from the answers.
class BatchPlan {
 public:
  // Plans the cues from `first` on: at most `max_units` units, a unit being one cue or one
  // sentence joined over several. `target_code` decides how a joined translation is split back.
  BatchPlan(const SubtitleDocument& doc, std::size_t first, std::size_t max_units,
            const LayoutOptions& options, std::string_view target_code);

  std::size_t first() const noexcept { return first_; }
  // One past the last cue of the batch.
  std::size_t end() const noexcept { return first_ + cues_.size(); }
  // What to send, in order; edge tags are left out.
  const std::vector<std::string>& texts() const noexcept { return texts_; }

  // One answer per text (`kept[i]`: text i came back untranslated, as itself), laid out per cue.
  // Called once: the texts sent move into the cues' log texts.
  LaidOutBatch lay_out(std::vector<std::string> answers, const std::vector<bool>& kept,
                       const LineRules& rules);

 private:
  static constexpr std::size_t NO_GROUP = static_cast<std::size_t>(-1);

  struct PlannedCue {
    CueView view;
    std::string source;  // only for a cue of a joined group
    std::string prefix;  // tags at the cue's edges, put back around its translation
    std::string suffix;
    std::size_t first_text = 0;  // the cue's own texts (none when it is part of a group)
    std::size_t text_count = 0;
    std::size_t group = NO_GROUP;
    bool by_lines = false;  // its lines were sent as texts of their own
  };
  struct Group {
    std::size_t first_cue = 0;  // index into cues_
    std::size_t cue_count = 0;
    std::size_t text = 0;
  };

  std::size_t group_length(const SubtitleDocument& doc, std::size_t first) const;
  void add_cue(const CueView& view);
  void add_group(const SubtitleDocument& doc, std::size_t first, std::size_t count);

  std::size_t first_;
  LayoutOptions options_;
  bool split_at_characters_;
  std::vector<PlannedCue> cues_;
  std::vector<Group> groups_;
  std::vector<std::string> texts_;
};

}  // namespace kotrel
