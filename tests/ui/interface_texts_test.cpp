/*
 * Checks the tables of interface texts: which languages and keys they hold, that their texts are
 * valid normalized UTF-8, and the exact wording or bytes of some of them. The first test reads
 * LANGUAGES directly, while the others go through ui_text and effective_language as a caller
 * would. A text added to or dropped from the tables needs the same change in TEXT_KEYS, but the
 * keys of failure texts are derived from the FailureCode values.
 */
#include "ui/interface_texts.hpp"

#include "engine/failure_reason.hpp"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace kotrel {
namespace {

// The order here is free, since the test sorts its copy before comparing. SERVER_TEXT_KEY and the
// failure keys are left out because the test appends them itself.
const std::vector<std::string> TEXT_KEYS = {"title",
                                            "header",
                                            "lang_label",
                                            "lbl_input",
                                            "btn_browse_in",
                                            "lbl_output",
                                            "btn_browse_out",
                                            "lbl_target_lang",
                                            "lbl_options_title",
                                            "opt_num4",
                                            "opt_num3",
                                            "opt_num2",
                                            "opt_clean",
                                            "btn_start",
                                            "btn_start_running",
                                            "lbl_log",
                                            "err_invalid_input",
                                            "err_invalid_output",
                                            "err_same_file",
                                            "err_no_translator",
                                            "success_msg",
                                            "success_untranslated",
                                            "err_msg",
                                            "browse_in_title",
                                            "browse_out_title",
                                            "arg_ignored",
                                            "lbl_translation_options",
                                            "opt_keep_lines",
                                            "opt_bilingual",
                                            "opt_sentences",
                                            "opt_media_names",
                                            "lbl_source_lang",
                                            "source_auto",
                                            "btn_stop",
                                            "waiting_service",
                                            "ask_overwrite_title",
                                            "ask_overwrite",
                                            "btn_yes",
                                            "btn_no",
                                            "btn_open_file",
                                            "btn_open_folder",
                                            "col_file",
                                            "col_output",
                                            "col_state",
                                            "state_waiting",
                                            "state_running",
                                            "state_done",
                                            "state_failed",
                                            "state_stopped",
                                            "queue_summary"};

// True when the text is in composed form: "é" as the one code point U+00E9 passes, "e" followed by
// U+0301 does not. An ICU error also gives false, so it fails the test instead of passing
// unnoticed.
bool is_nfc(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  const bool normalized = nfc->isNormalized(unicode, status);
  return U_SUCCESS(status) && normalized;
}

TEST(InterfaceTexts, EveryLanguageHasTheSameKeys) {
  // Comparing vectors fixes the order of the languages as well as their names.
  EXPECT_EQ(INTERFACE_LANGUAGES, (std::vector<std::string>{"English", "VietNam", "China"}));
  // With exactly three tables, and each of the three names found below, no table can exist for a
  // language missing from INTERFACE_LANGUAGES.
  ASSERT_EQ(LANGUAGES.size(), 3u);
  for (const std::string& language : INTERFACE_LANGUAGES) {
    SCOPED_TRACE(language);
    const auto table = LANGUAGES.find(language);
    // ASSERT, not EXPECT: the loop below dereferences the iterator, so the test has to stop here
    // when the language has no table.
    ASSERT_NE(table, LANGUAGES.end());
    std::vector<std::string> keys;
    for (const auto& [key, text] : table->second) {
      keys.push_back(key);
      EXPECT_FALSE(text.empty()) << key;
      // UTF-8 round trip through ICU fails on invalid sequences, and letters stay precomposed.
      std::string back;
      // ICU replaces an invalid sequence with U+FFFD instead of reporting it. A lone byte C3 would
      // come back as EF BF BD and so differ from the text.
      icu::UnicodeString::fromUTF8(text).toUTF8String(back);
      EXPECT_EQ(back, text) << key;
      EXPECT_TRUE(is_nfc(text)) << key;
    }
    // Every failure code has its text, and a server of the user's its words.
    std::vector<std::string> expected = TEXT_KEYS;
    expected.emplace_back(SERVER_TEXT_KEY);
    // Casting every number below end_ relies on the codes counting up from 0 without gaps. A new
    // code placed before end_ is expected in each language with no edit here.
    for (int code = 0; code < static_cast<int>(FailureCode::end_); ++code)
      expected.push_back(failure_text_key(static_cast<FailureCode>(code)));
    std::sort(expected.begin(), expected.end());
    // The keys stand in the order the table yields them and are not sorted here, so the table has
    // to iterate in ascending order. A missing, extra or misspelt key in one language fails under
    // that language's trace.
    EXPECT_EQ(keys, expected);
  }
}

TEST(InterfaceTexts, SymbolsAndMarksByteForByte) {
  // Written as bytes, the symbols do not depend on the source encoding, and the invisible U+FE0F
  // can be seen. A hex escape takes in every hex digit that follows it, so a text character 0-9 or
  // a-f directly after one must begin a new literal.
  const std::string gear = "\xE2\x9A\x99\xEF\xB8\x8F ";  // U+2699 U+FE0F, one blank
  const std::string start = "\xE2\x96\xBA   ";           // U+25BA, three blanks
  const std::string running = "\xE2\x8F\xB3   ";         // U+23F3, three blanks
  const std::string full_width_mark = "\xEF\xBC\x81";    // U+FF01
  for (const std::string& language : INTERFACE_LANGUAGES) {
    SCOPED_TRACE(language);
    // rfind with position 0 can match only at the very start, so a result of 0 means "starts
    // with".
    EXPECT_EQ(ui_text(language, "lbl_options_title").rfind(gear, 0), 0u);
    EXPECT_EQ(ui_text(language, "btn_start").rfind(start, 0), 0u);
    // The prefix alone would also match four blanks. Its size is 3 bytes of symbol plus 3 blanks,
    // so index 6 is the first character after it and must not be one more blank.
    EXPECT_NE(ui_text(language, "btn_start")[start.size()], ' ');
    EXPECT_EQ(ui_text(language, "btn_start_running").rfind(running, 0), 0u);
    EXPECT_NE(ui_text(language, "btn_start_running")[running.size()], ' ');
    EXPECT_EQ(ui_text(language, "lang_label").rfind("\xF0\x9F\x8C\x90 ", 0), 0u);
    EXPECT_EQ(ui_text(language, "lbl_log").rfind("\xF0\x9F\x93\x9C ", 0), 0u);
    // The program's name stays the same in each language, in the title and in the header.
    EXPECT_EQ(ui_text(language, "title"), "Kotrel SRT Translator");
    EXPECT_EQ(ui_text(language, "header"), "Kotrel SRT Translator");
    EXPECT_NE(ui_text(language, "err_no_translator").find("install.bat"), std::string::npos);
  }
  EXPECT_EQ(ui_text("China", "err_invalid_input"),
            "\xE8\xAF\xB7\xE9\x80\x89\xE6\x8B\xA9\xE6\x9C\x89\xE6\x95\x88\xE7\x9A\x84\xE8\xBE\x93"
            "\xE5\x85\xA5 SRT \xE5\xAD\x97\xE5\xB9\x95\xE6\x96\x87\xE4\xBB\xB6" +
                full_width_mark);
  EXPECT_TRUE(ui_text("China", "err_invalid_output").ends_with(full_width_mark));
  EXPECT_TRUE(ui_text("China", "success_msg").ends_with(full_width_mark));
  // Only the presence of both placeholders is checked, not their order, since a translation may
  // need to name the total before the count.
  for (const char* language : {"English", "VietNam", "China"}) {
    const std::string text = ui_text(language, "success_untranslated");
    EXPECT_NE(text.find("%1"), std::string::npos) << language;  // the count
    EXPECT_NE(text.find("%2"), std::string::npos) << language;  // of how many
  }
  EXPECT_EQ(ui_text("China", "err_msg"), "\xE5\x8F\x91\xE7\x94\x9F\xE9\x94\x99\xE8\xAF\xAF:");
  EXPECT_EQ(ui_text("China", "lang_label"),
            "\xF0\x9F\x8C\x90 \xE7\x95\x8C\xE9\x9D\xA2\xE8\xAF\xAD\xE8\xA8\x80:");
  EXPECT_EQ(ui_text("English", "btn_start_running"), running + "TRANSLATING... PLEASE WAIT");
  EXPECT_EQ(ui_text("VietNam", "opt_num3"),
            "\xC4\x90\xE1\xBB\x95i s\xE1\xBB\x91 3 ch\xE1\xBB\xAF s\xE1\xBB\x91 th\xC3\xA0nh "
            "ch\xE1\xBB\xAF (345 -> ba tr\xC4\x83m b\xE1\xBB\x91n m\xC6\xB0\xC6\xA1i l\xC4\x83m)");
}

TEST(InterfaceTexts, BrowseButtons) {
  EXPECT_EQ(ui_text("English", "btn_browse_in"), "Browse...");
  EXPECT_EQ(ui_text("English", "btn_browse_out"), "Browse...");
  // English uses one caption for both buttons, but these two languages must tell input from
  // output.
  EXPECT_NE(ui_text("VietNam", "btn_browse_in"), ui_text("VietNam", "btn_browse_out"));
  EXPECT_NE(ui_text("China", "btn_browse_in"), ui_text("China", "btn_browse_out"));
}

// ui_text matches language and key exactly and throws for an unknown one, while effective_language
// turns an unknown name into "English". A language name from outside therefore has to pass through
// effective_language before it reaches ui_text.
TEST(InterfaceTexts, LookupRules) {
  EXPECT_THROW(ui_text("vietnam", "title"), std::out_of_range);
  EXPECT_THROW(ui_text("English", "no_such_key"), std::out_of_range);
  EXPECT_EQ(effective_language("China"), "China");
  EXPECT_EQ(effective_language("VietNam"), "VietNam");
  // Case counts: "vietnam" is not taken for "VietNam" but falls back like any unknown name.
  EXPECT_EQ(effective_language("vietnam"), "English");
  EXPECT_EQ(effective_language(""), "English");
}

}  // namespace
}  // namespace kotrel
