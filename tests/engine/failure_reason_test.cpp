// The one failure type: its English text made from the code's text, its arguments, its cause and
// its advice; and what a failed file operation of the platform layer becomes.
#include "engine/failure_reason.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.hpp"

namespace kotrel {
namespace {

using platform::FileError;
using platform::FileProblem;
using platform::FileStep;

TEST(FailureReason, EnglishIsTheCodesTextWithItsArgumentsCauseAndAdvice) {
  const FailureReason refused = with_advice(
      {FailureCode::refused_saying, {"Google Translate", "", "API key not valid", "400"}},
      {FailureCode::check_key, {"KOTREL_GOOGLE_API_KEY"}});
  EXPECT_EQ(refused.english(),
            "Google Translate refused the request: API key not valid (HTTP 400). Check the key in "
            "KOTREL_GOOGLE_API_KEY.");
  // The cause is the argument after the code's own; a server of the user's is named by its
  // address, capitalised where it starts the sentence only.
  const FailureReason down =
      with_cause({FailureCode::no_way_works, {"Google Translate", "127.0.0.1:9", "gtx, at"}},
                 {FailureCode::server_error, {"Google Translate", "127.0.0.1:9", "502"}});
  EXPECT_EQ(down.english(),
            "The translation server at 127.0.0.1:9 failed with a server error (HTTP 502). No "
            "keyless way to the translation server at 127.0.0.1:9 works now (clients gtx, at).");
  const Failure thrown(down, FailureKind::exhausted);
  EXPECT_EQ(thrown.what(), down.english());
  EXPECT_EQ(thrown.kind(), FailureKind::exhausted);
  // Arguments are filled in one pass: an argument holding a placeholder stays as it is.
  EXPECT_EQ(FailureReason(FailureCode::cannot_read, {"50%2.srt", "x"}).english(),
            "Could not read '50%2.srt': x");
  EXPECT_EQ(fill_placeholders("%1 %3 100%", {"a"}), "a %3 100%");
}

TEST(FailureReason, AFileOperationsFailureReadsAsThePlatformSaysIt) {
  const std::vector<std::pair<FileError, FailureCode>> cases = {
      {FileError(FileStep::open, "a.srt", "No such file or directory", FileProblem::not_found),
       FailureCode::input_missing},
      {FileError(FileStep::open, "a.srt", "Permission denied"), FailureCode::cannot_open},
      {FileError(FileStep::read, "a.srt", "Is a directory"), FailureCode::cannot_read},
      {FileError(FileStep::read, "big.srt", "it is larger than 2 GiB, far beyond any subtitle file",
                 FileProblem::too_large),
       FailureCode::input_too_large},
      {FileError(FileStep::read, "/dev/zero",
                 "it is not a regular file (a device, a pipe or a socket)",
                 FileProblem::not_regular),
       FailureCode::input_not_regular},
      {FileError(FileStep::write, "out/a_vi.srt", "Read-only file system"),
       FailureCode::cannot_write},
      {FileError(FileStep::write, "gone/a_vi.srt", "No such file or directory",
                 FileProblem::not_found),
       FailureCode::cannot_write},
      {FileError(FileStep::create_folder, "out", "Permission denied"),
       FailureCode::cannot_create_folder},
      {FileError(FileStep::other, "x", "Bad address"), FailureCode::cannot_use},
      {FileError(FileStep::standard_output, "", "Broken pipe"), FailureCode::stdout_failed},
      {FileError(FileStep::standard_output, "", "it was closed when the program started",
                 FileProblem::closed),
       FailureCode::stdout_closed},
  };
  for (const auto& [error, code] : cases) {
    const FailureReason reason = file_failure(error);
    EXPECT_EQ(reason.code, code) << error.what();
    EXPECT_EQ(reason.english(), error.what());
  }
}

}  // namespace
}  // namespace kotrel
