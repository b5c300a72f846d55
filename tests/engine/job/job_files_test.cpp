// What a job reads and writes at the edges of the file system: devices and pipes on either side,
// very large and very long names, an output that cannot be written found out before any request,
// and an input edited while it was being translated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/job/srt_job.hpp"
#include "support/fake_client.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

using test::FakeProvider;
using test::RecordingReporter;
using test::TempDir;
using ::testing::HasSubstr;

const std::string CUE = "1\n00:00:01,000 --> 00:00:02,000\nHello\n";

class JobEdges : public ::testing::Test {
 protected:
  // The job's outcome report ("done:..." or "error:...").
  std::string run(const std::string& in, const std::string& out, JobStreams streams = {}) {
    RecordingReporter reporter;
    run_task(in, out, "vi", {}, reporter, provider,
             JobContext{.batch_pause = std::chrono::milliseconds(0), .streams = streams});
    const auto events = reporter.events();
    return events.size() >= 2 ? events[events.size() - 2] : "<none>";
  }
  std::size_t requests() {
    std::lock_guard lock(provider.script().mutex);
    return provider.script().list_calls.size() + provider.script().text_calls.size();
  }

  TempDir dir;
  FakeProvider provider;
};

// A FIFO (and a link to one) at the output is written into, never replaced by a regular file.
TEST_F(JobEdges, ASpecialFileAtTheOutputIsWrittenIntoNotReplaced) {
  const std::string in = dir.write("in.srt", CUE);
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, dir.file("link.srt"));
  for (const std::string& out : {fifo, dir.file("link.srt")}) {
    std::string received;
    std::thread reader([&] {
      std::ifstream pipe(fifo, std::ios::binary);
      received.assign(std::istreambuf_iterator<char>(pipe), {});
    });
    EXPECT_EQ(run(in, out), "done:" + out);
    reader.join();
    EXPECT_EQ(received, "1\n00:00:01,000 --> 00:00:02,000\nvi:Hello\n");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  }
}

// Inputs that are no regular file, or too large for one, are refused at once, before any request.
TEST_F(JobEdges, InputsThatAreNoSubtitleFileAreRefusedAtOnce) {
  const std::string fifo = dir.file("pipe.srt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nobody writes to it: reading would wait for ever
  const std::string huge = dir.file("huge.srt");
  std::filesystem::resize_file(dir.write("huge.srt", ""), (std::uintmax_t{2} << 30) + 1);  // sparse
  struct Row {
    std::string in;
    std::string message;
  };
  for (const Row& row :
       {Row{fifo, "it is not a regular file"}, Row{"/dev/zero", "it is not a regular file"},
        Row{huge, "it is larger than 2 GiB"}}) {
    EXPECT_THAT(run(row.in, dir.file("out.srt")), HasSubstr(row.message)) << row.in;
  }
  EXPECT_EQ(requests(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.srt")));
}

// The temporary file's name never makes a valid output name fail, however long.
TEST_F(JobEdges, TheLongestFileNameCanBeWritten) {
  const std::string in = dir.write("in.srt", CUE);
  const std::string name = std::string(251, 'n') + ".srt";  // 255 bytes, the usual limit
  dir.write(name, "previous");
  EXPECT_EQ(run(in, dir.file(name)), "done:" + dir.file(name));
  EXPECT_EQ(dir.read(name), "1\n00:00:01,000 --> 00:00:02,000\nvi:Hello\n");
}

// A folder in the way is found out before the translation, with the message the write would give.
TEST_F(JobEdges, AnOutputThatCannotBeWrittenFailsBeforeAnyRequest) {
  const std::string in = dir.write("in.srt", CUE);
  dir.write("plain-file", "x");
  std::filesystem::create_directory(dir.file("folder.srt"));
  EXPECT_EQ(run(in, dir.file("folder.srt")),
            "error:Could not write '" + dir.file("folder.srt") + "': Is a directory");
  EXPECT_THAT(run(in, dir.file("plain-file/sub/out.srt")), HasSubstr("Could not create folder"));
  EXPECT_EQ(requests(), 0u);
}

// An input replaced by its own translation is not replaced when it was edited meanwhile.
TEST_F(JobEdges, AnInputEditedDuringTheJobIsNotOverwritten) {
  const std::string in = dir.write("in.srt", CUE);
  provider.script().translate = [&](const std::string& target, const std::string& text) {
    std::ofstream(in, std::ios::app) << "\n2\n00:00:03,000 --> 00:00:04,000\nAdded by hand\n";
    return target + ":" + text;
  };
  EXPECT_THAT(run(in, in), HasSubstr("was changed while it was being translated"));
  EXPECT_THAT(dir.read(in), HasSubstr("Added by hand"));

  provider.script().translate = nullptr;  // unchanged: replaced as asked
  const std::string again = dir.write("again.srt", CUE);
  EXPECT_EQ(run(again, again), "done:" + again);
  EXPECT_EQ(dir.read(again), "1\n00:00:01,000 --> 00:00:02,000\nvi:Hello\n");
}

}  // namespace
}  // namespace kotrel
