#include "engine/subtitle/format_tags.hpp"

#include <array>
#include <vector>

#include "engine/text/number_rules.hpp"
#include "engine/text/unicode_text.hpp"

namespace kotrel {

namespace {

// A tag longer than this is not taken for one: a lone '<' or '{' in the text stays text.
constexpr std::size_t MAX_TAG = 256;
constexpr std::array<std::string_view, 5> TAG_NAMES = {"font", "i", "b", "u", "s"};
// Stands for a tag while the text rules run: a noncharacter (U+FDD0), neither a word character,
// a digit nor whitespace, so the rules treat it as they treat the tag's brackets.
constexpr std::string_view MARK = "\xEF\xB7\x90";

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_ascii_letter(char c) {
  return ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z';
}

void skip_blanks(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && is_blank(s[pos])) ++pos;
}

// From `pos`, the length up to and including `close`, with no '<', '{' or line break on the way.
std::size_t through(std::string_view text, std::size_t start, std::size_t pos, char close) {
  for (; pos < text.size() && pos - start < MAX_TAG; ++pos) {
    const char c = text[pos];
    if (c == close) return pos + 1 - start;
    if (c == '<' || c == '{' || c == '\n') return 0;
  }
  return 0;
}

struct Tag {
  std::size_t pos;
  std::size_t length;
};

// Where the next '<' or '{' stands at or after `pos`, or npos. A plain loop: find_first_of with a
// two-character set calls memchr once per character of the text, which made tag handling cost
// more than the number rules on every cue.
std::size_t next_tag_opener(std::string_view text, std::size_t pos) {
  for (; pos < text.size(); ++pos)
    if (text[pos] == '<' || text[pos] == '{') return pos;
  return std::string_view::npos;
}

// Whether `text` holds a character that could open a tag; most cues hold none, and two memchr
// passes decide that fastest.
bool may_hold_tag(std::string_view text) {
  return text.find('<') != std::string_view::npos || text.find('{') != std::string_view::npos;
}

std::vector<Tag> find_tags(std::string_view text) {
  std::vector<Tag> tags;
  for (std::size_t pos = next_tag_opener(text, 0); pos != std::string_view::npos;
       pos = next_tag_opener(text, pos)) {
    if (const std::size_t n = tag_length_at(text, pos)) {
      tags.push_back({pos, n});
      pos += n;
    } else {
      ++pos;
    }
  }
  return tags;
}

// The name of an angle-bracket tag, lower case, and whether it closes; brace codes have no name.
struct TagName {
  std::string name;
  bool closing = false;
};

TagName name_of(std::string_view tag) {
  TagName out;
  if (tag.empty() || tag[0] != '<') return out;
  std::size_t pos = 1;
  skip_blanks(tag, pos);
  if (pos < tag.size() && tag[pos] == '/') {
    out.closing = true;
    skip_blanks(tag, ++pos);
  }
  for (; pos < tag.size() && is_ascii_letter(tag[pos]); ++pos) out.name += ascii_lower(tag[pos]);
  return out;
}

// Whether `text` holds a tag named `name` that closes (`closing`) or opens.
bool holds_tag(std::string_view text, const std::string& name, bool closing) {
  for (const Tag& t : find_tags(text)) {
    const TagName n = name_of(text.substr(t.pos, t.length));
    if (n.name == name && n.closing == closing) return true;
  }
  return false;
}

// The spelling tags are compared in: lower case, no blanks.
std::string folded(std::string_view tag) {
  std::string out;
  for (char c : tag)
    if (!is_blank(c)) out += ascii_lower(c);
  return out;
}

}  // namespace

std::size_t tag_length_at(std::string_view text, std::size_t pos) noexcept {
  if (pos >= text.size()) return 0;
  const std::size_t start = pos;
  if (text[pos] == '{') {
    skip_blanks(text, ++pos);
    if (pos >= text.size() || text[pos] != '\\') return 0;
    return through(text, start, pos, '}');
  }
  if (text[pos] != '<') return 0;
  skip_blanks(text, ++pos);
  if (pos < text.size() && text[pos] == '/') skip_blanks(text, ++pos);
  std::size_t name_end = pos;
  while (name_end < text.size() && is_ascii_letter(text[name_end])) ++name_end;
  bool known = false;
  for (std::string_view name : TAG_NAMES) {
    if (name.size() != name_end - pos) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i)
      same = same && ascii_lower(text[pos + i]) == name[i];
    known = known || same;
  }
  if (!known) return 0;
  // "<i>", "< i >", "<font color=red>": after the name, blanks or attributes up to '>'.
  if (name_end < text.size() && text[name_end] != '>' && !is_blank(text[name_end])) return 0;
  return through(text, start, name_end, '>');
}

EdgeTags split_edge_tags(std::string_view text) {
  // The longest runs of tags (between blanks) at both ends.
  std::vector<Tag> leading;
  for (std::size_t pos = 0;;) {
    skip_blanks(text, pos);
    const std::size_t n = tag_length_at(text, pos);
    if (n == 0) break;
    leading.push_back({pos, n});
    pos += n;
  }
  const std::size_t lead_end = leading.empty() ? 0 : leading.back().pos + leading.back().length;
  std::vector<Tag> trailing;  // from the last tag of the text inwards
  for (std::size_t pos = text.size();;) {
    while (pos > lead_end && is_blank(text[pos - 1])) --pos;
    if (pos == lead_end || (text[pos - 1] != '>' && text[pos - 1] != '}')) break;
    const std::size_t open = text.find_last_of(text[pos - 1] == '>' ? '<' : '{', pos - 1);
    if (open == std::string_view::npos || open < lead_end ||
        tag_length_at(text, open) != pos - open)
      break;
    trailing.push_back({open, pos - open});
    pos = open;
  }

  // A tag whose partner stays inside the text is no edge tag: "<i>Hi</i> there" sends its <i>,
  // so the service sees the pair. Giving one back can orphan another, hence the loop.
  auto core_begin = [&] {
    return leading.empty() ? 0 : leading.back().pos + leading.back().length;
  };
  auto core_end = [&] { return trailing.empty() ? text.size() : trailing.back().pos; };
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < leading.size() && !changed; ++i) {
      const TagName tag = name_of(text.substr(leading[i].pos, leading[i].length));
      if (!tag.name.empty() && !tag.closing &&
          holds_tag(text.substr(core_begin(), core_end() - core_begin()), tag.name, true)) {
        leading.resize(i);
        changed = true;
      }
    }
    for (std::size_t i = 0; i < trailing.size() && !changed; ++i) {
      const TagName tag = name_of(text.substr(trailing[i].pos, trailing[i].length));
      if (!tag.name.empty() && tag.closing &&
          holds_tag(text.substr(core_begin(), core_end() - core_begin()), tag.name, false)) {
        trailing.resize(i);
        changed = true;
      }
    }
  }

  std::size_t begin = core_begin();
  if (!leading.empty()) skip_blanks(text, begin);
  std::size_t end = core_end();
  if (!trailing.empty())
    while (end > begin && is_blank(text[end - 1])) --end;
  return {text.substr(0, begin), text.substr(begin, end - begin), text.substr(end)};
}

std::string restore_tags(std::string_view sent, std::string translation) {
  if (!may_hold_tag(sent)) return translation;
  const std::vector<Tag> original = find_tags(sent);
  if (original.empty()) return translation;
  const std::vector<Tag> returned = find_tags(translation);
  if (returned.size() != original.size()) return translation;
  for (std::size_t i = 0; i < original.size(); ++i)
    if (folded(sent.substr(original[i].pos, original[i].length)) !=
        folded(std::string_view(translation).substr(returned[i].pos, returned[i].length)))
      return translation;
  std::string out;
  out.reserve(translation.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    out.append(translation, copied, returned[i].pos - copied);
    out.append(sent.substr(original[i].pos, original[i].length));
    copied = returned[i].pos + returned[i].length;
  }
  out.append(translation, copied);
  return out;
}

std::string apply_rules_keeping_tags(std::string_view text, const TextRules& rules) {
  const std::vector<Tag> tags =
      rules.any() && may_hold_tag(text) ? find_tags(text) : std::vector<Tag>{};
  if (tags.empty()) return apply_rules(text, rules);

  // Each tag, and each mark the text already held, becomes one mark; `hidden` remembers which.
  std::vector<std::string_view> hidden;
  std::string masked;
  masked.reserve(text.size());
  std::size_t next_tag = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (next_tag < tags.size() && tags[next_tag].pos == pos) {
      hidden.push_back(text.substr(pos, tags[next_tag].length));
      pos += tags[next_tag++].length;
      masked += MARK;
    } else if (text.substr(pos, MARK.size()) == MARK) {
      hidden.push_back(MARK);
      pos += MARK.size();
      masked += MARK;
    } else {
      masked += text[pos++];
    }
  }

  const std::string ruled = apply_rules(masked, rules);
  std::string out;
  out.reserve(ruled.size() + text.size());
  std::size_t k = 0;
  std::size_t copied = 0;
  for (std::size_t at = ruled.find(MARK); at != std::string::npos; at = ruled.find(MARK, copied)) {
    if (k == hidden.size()) break;
    out.append(ruled, copied, at - copied);
    out.append(hidden[k++]);
    copied = at + MARK.size();
  }
  out.append(ruled, copied);
  return out;
}

}  // namespace kotrel
