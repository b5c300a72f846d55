// What a job reads and writes at the edges of the file system: devices and pipes on either side,
// very large and very long names, an output that cannot be written found out before any request,
// and an input edited while it was being translated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/job/srt_job.hpp"
#include "platform/files.hpp"
#include "support/fake_client.hpp"
#include "support/temp_dir.hpp"
#include "support/written_text.hpp"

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
  std::string run(const std::string& in, const std::string& out, JobStreams streams = {},
                  std::stop_token stop = {}) {
    RecordingReporter reporter;
    run_task(in, out, "vi", {}, reporter, provider,
             JobContext{.batch_pause = std::chrono::milliseconds(0),
                        .stop = std::move(stop),
                        .streams = std::move(streams)});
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

// FIFOs, /dev/zero and the standard streams as POSIX pipes: not on Windows.
#ifndef _WIN32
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
#endif

// The temporary file's name never makes a valid output name fail, however long.
TEST_F(JobEdges, TheLongestFileNameCanBeWritten) {
  const std::string in = dir.write("in.srt", CUE);
  const std::string name = std::string(251, 'n') + ".srt";  // 255 bytes, the usual limit
  dir.write(name, "previous");
  EXPECT_EQ(run(in, dir.file(name)), "done:" + dir.file(name));
  EXPECT_EQ(test::as_lf(dir.read(name)), "1\n00:00:01,000 --> 00:00:02,000\nvi:Hello\n");
}

// A name longer than the folder takes (a long input with the suffix added) fails before any
// request, with the message the write would give.
TEST_F(JobEdges, ANameTooLongForTheFolderFailsBeforeAnyRequest) {
  const std::string in = dir.write("in.srt", CUE);
  const std::string out = dir.file(std::string(252, 'n') + ".srt");  // 256 bytes
#ifdef _WIN32
  const std::string too_long =
      platform::error_text({ERROR_FILENAME_EXCED_RANGE, std::system_category()});
#else
  const std::string too_long = "File name too long";
#endif
  EXPECT_EQ(run(in, out), "error:Could not write '" + out + "': " + too_long);
  EXPECT_EQ(requests(), 0u);
}

#ifndef _WIN32
// Waits on a FIFO or a pipe end when a stop is requested: the job is cancelled and writes
// nothing, also for a reader that comes afterwards. One case per kind of wait.
class JobStopsWhileWaiting : public JobEdges {
 protected:
  // Runs the job and requests a stop once it has had time to start waiting.
  std::string run_and_stop(const std::string& in, const std::string& out, JobStreams streams) {
    std::stop_source stop;
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      stop.request_stop();
    });
    const std::string outcome = run(in, out, std::move(streams), stop.get_token());
    stopper.join();
    return outcome;
  }
};

TEST_F(JobStopsWhileWaiting, AFifoOutputWithoutReader) {
  const std::string in = dir.write("in.srt", CUE);
  const std::string fifo = dir.file("pipe.srt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(run_and_stop(in, fifo, {}), "cancelled");
  // A reader that comes now finds no writer and nothing written.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char byte = 0;
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
}

// Standard input (and, with -o -, standard output) replaced by a pipe for the test's length.
class ScopedStandardStream {
 public:
  explicit ScopedStandardStream(int fd) : fd_(fd), saved_(::dup(fd)) {
    EXPECT_EQ(::pipe(ends_), 0);
    ::dup2(fd == STDIN_FILENO ? ends_[0] : ends_[1], fd);
  }
  ~ScopedStandardStream() {
    ::dup2(saved_, fd_);
    ::close(saved_);
    close_other_end();
    ::close(fd_ == STDIN_FILENO ? ends_[0] : ends_[1]);
  }
  int other_end() const { return fd_ == STDIN_FILENO ? ends_[1] : ends_[0]; }
  void close_other_end() {
    if (other_closed_) return;
    other_closed_ = true;
    ::close(other_end());
  }

 private:
  int fd_;
  int saved_;
  int ends_[2] = {-1, -1};
  bool other_closed_ = false;
};

TEST_F(JobStopsWhileWaiting, StandardInputThatNeverComes) {
  const ScopedStandardStream idle(STDIN_FILENO);  // a writer that writes nothing
  EXPECT_EQ(run_and_stop("-", dir.file("out.srt"), {.input_from_stdin = true}), "cancelled");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.srt")));
  EXPECT_EQ(requests(), 0u);
}

TEST_F(JobStopsWhileWaiting, StandardOutputNobodyReads) {
  // Far more than a pipe holds, so the write has to wait for a reader that never reads.
  std::string big;
  for (int i = 1; i <= 5000; ++i)
    big += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nA line of text " +
           std::to_string(i) + "\n\n";
  const std::string in = dir.write("in.srt", big);
  const ScopedStandardStream full(STDOUT_FILENO);
  EXPECT_EQ(run_and_stop(in, "-", {.output_to_stdout = true}), "cancelled");
}

// Standard input from a pipe larger than any first guess of its size is read whole.
TEST_F(JobEdges, StandardInputFromAPipeIsReadWhole) {
  std::string big;
  for (int i = 1; i <= 3000; ++i)
    big +=
        std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nLine " + std::to_string(i) + "\n\n";
  ScopedStandardStream pipe(STDIN_FILENO);
  std::thread writer([&] {
    for (std::size_t at = 0; at < big.size();) {
      const ssize_t n = ::write(pipe.other_end(), big.data() + at, big.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    pipe.close_other_end();
  });
  EXPECT_EQ(run("-", dir.file("out.srt"), {.input_from_stdin = true}),
            "done:" + dir.file("out.srt"));
  writer.join();
  EXPECT_THAT(test::as_lf(dir.read("out.srt")),
              HasSubstr("3000\n00:00:01,000 --> 00:00:02,000\nvi:Line 3000\n"));
}
#endif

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
  EXPECT_EQ(test::as_lf(dir.read(again)), "1\n00:00:01,000 --> 00:00:02,000\nvi:Hello\n");
}

}  // namespace
}  // namespace kotrel
