// Formatting tags in cue texts: SubRip's <i>, <b>, <u>, <s> and <font ...> with their closing
// forms, and override codes in braces ({\an8}, {\i1}). Tags at a cue's edges are kept away from
// the translation service and put back around its answer; tags inside the text are sent, and
// restored to their spelling when the service respaced or recased them; the text rules never
// change a tag.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/text/number_rules.hpp"

namespace kotrel {

// Length of the tag that starts at byte `pos`, or 0. Blanks and letter case may differ from the
// usual spelling ("< / I >", "{ \an8}"), as they do in what the service returns.
std::size_t tag_length_at(std::string_view text, std::size_t pos) noexcept;

// A cue text cut into its leading tags, the text between, and its trailing tags. `prefix` and
// `suffix` hold tags and the blanks around them; when an edge has no tag its part is empty and
// `core` keeps that edge exactly as it was. A tag at an edge whose partner lies inside the text
// ("<i>Hi</i> there") stays in the core, so the service sees the pair.
struct EdgeTags {
  std::string_view prefix;
  std::string_view core;
  std::string_view suffix;
};
EdgeTags split_edge_tags(std::string_view text);

// The service's `translation` of `sent`, with each of its tags spelt as in `sent` when both hold
// the same tags (ignoring blanks and letter case) in the same order; otherwise unchanged.
std::string restore_tags(std::string_view sent, std::string translation);

// apply_rules on `text` with every tag left exactly as it is: no digit inside a tag is read out
// and no blank inside one is collapsed.
std::string apply_rules_keeping_tags(std::string_view text, const TextRules& rules);

}  // namespace kotrel
