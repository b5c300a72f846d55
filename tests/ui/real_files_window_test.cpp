// Real-world input through the window: a file in a legacy code page is detected and translated,
// and a file that is no SubRip file ends in the error dialog that says so.
#include <QPushButton>

#include "support/encoded_text.hpp"
#include "support/written_text.hpp"
#include "window_fixture.hpp"

namespace kotrel::test {
namespace {

using RealFilesWindowTest = WindowTest;

TEST_F(RealFilesWindowTest, LegacyCodePageIsDetectedAndLogged) {
  const std::string in =
      dir.write("movie.srt", encode_as(srt_of({"Привет, как дела?", "Сегодня прекрасная погода.",
                                               "Я не знаю, что сказать."}),
                                       "windows-1251"));
  auto& app = make_window();
  type_into(app.entry_input, q(in));
  app.btn_start->click();
  ASSERT_TRUE(pump_until([&] { return app.btn_start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  const QStringList lines = log_lines();
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[4], "Input is not UTF-8: read as windows-1251 (detected).");
  EXPECT_EQ(lines[5], "Processing total: 3 subtitle blocks...");
  EXPECT_EQ(lines[6], "[1/3] Привет, как дела? -> vi:Привет, как дела?");
  std::string expected = srt_of(
      {"vi:Привет, как дела?", "vi:Сегодня прекрасная погода.", "vi:Я не знаю, что сказать."});
  expected.pop_back();  // the written file ends in one line feed
  EXPECT_EQ(test::as_lf(dir.read(dir.file("movie_vi.srt"))), expected);
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, "info");
}

TEST_F(RealFilesWindowTest, MicroDvdFileIsRefusedInTheErrorDialog) {
  const std::string in = dir.write("movie.srt", "{100}{250}Hello|there\n{300}{400}Bye\n");
  auto& app = make_window();
  type_into(app.entry_input, q(in));
  app.btn_start->click();
  ASSERT_TRUE(pump_until([&] { return app.btn_start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, "error");
  EXPECT_TRUE(dialogs->shown[0].text.contains(
      "'" + q(in) + "' is not a SubRip file: it holds MicroDVD subtitles"))
      << dialogs->shown[0].text.toStdString();
  EXPECT_FALSE(std::filesystem::exists(dir.file("movie_vi.srt")));
}

}  // namespace
}  // namespace kotrel::test
