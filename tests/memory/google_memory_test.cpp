// The translation memory around the real Google client and the fake service on 127.0.0.1: what
// tells services apart, and that neither an API key nor an address's password reaches the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job/srt_job.hpp"
#include "engine/translation/google/google_client.hpp"
#include "memory/memory_client.hpp"
#include "support/fake_client.hpp"
#include "support/fake_server.hpp"
#include "support/temp_dir.hpp"
#include "support/written_text.hpp"

namespace kotrel {
namespace {

using std::chrono::milliseconds;
using test::FakeServer;

// Both fake servers are built with this key and the keyed steps send it, so the search at the end
// of the test looks for a value that was really in use.
const std::string KEY = "AIzaSyMemoryKey-0123456789abcdef";
const std::string INPUT =
    "1\n00:00:01,000 --> 00:00:02,000\nGood morning\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\nHow are you?\n";

// Everything the memory's files hold, the write-ahead log included.
std::string memory_bytes(const test::TempDir& dir) {
  // The contents are joined with no separator, which is enough for a substring search. Only the
  // top level of the cache folder is listed.
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("cache")))
    all += dir.read(entry.path().string());
  return all;
}

TEST(MemoryWithGoogleClient, EachServiceAndTargetHasItsOwnTranslations) {
  test::TempDir dir;
  FakeServer one(KEY), two(KEY);
  memory::StoreOptions store;
  store.file = dir.file("cache/translations.sqlite3");
  const std::string in = dir.write("in.srt", INPUT);

  // The steps run in order on one store file, so each expected count depends on the steps before
  // it: "keyless again" expects 0 because "keyless" has already stored both cues for "vi". A step
  // that is moved or inserted can change the counts of later ones.
  struct Step {
    const char* name;
    FakeServer* server;
    bool keyed;
    std::string target;
    // Both cues of INPUT fit in one batch, so a step that has to ask the service costs one
    // request, not two.
    std::size_t requests;    // what the step sends
    std::string login = "";  // user and password in the address
  };
  const Step steps[] = {
      {"keyless", &one, false, "vi", 1},
      {"keyless again", &one, false, "vi", 0},
      {"another target", &one, false, "ja", 1},
      {"keyed", &one, true, "vi", 1},
      {"keyed again", &one, true, "vi", 0},
      {"another endpoint", &two, false, "vi", 1},
      {"first endpoint again", &one, false, "vi", 0},
      // The same service as without them: the memory answers.
      {"credentials in the address", &one, false, "vi", 0, "kotrel-user:Pa55-secret@"},
      {"credentials, another target", &one, false, "fr", 1, "kotrel-user:Pa55-secret@"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    GoogleClientOptions options;
    options.base_url = s.server->base_url() + (s.keyed ? "" : "/");
    // find gives the position of "//" and the 2 steps past it, so the login lands right before the
    // host: "//host" becomes "//user:password@host".
    if (!s.login.empty()) options.base_url.insert(options.base_url.find("//") + 2, s.login);
    if (s.keyed) options.api_key = KEY;
    auto google = std::make_shared<GoogleClientProvider>(options);
    // Client and provider are built anew for each step, so what one step learned reaches the next
    // through the store file.
    memory::MemoryProvider provider(google, store);
    // The servers' counts keep growing, so the step's share is a difference. Adding up both
    // servers also catches a request sent to the wrong one.
    const std::size_t before = one.request_count() + two.request_count();
    test::RecordingReporter reporter;
    const std::string out = dir.file("out.srt");
    run_task(in, out, s.target, {}, reporter, provider, JobContext{.batch_pause = milliseconds(0)});
    EXPECT_EQ(one.request_count() + two.request_count() - before, s.requests);
    EXPECT_EQ(test::as_lf(dir.read(out)), "1\n00:00:01,000 --> 00:00:02,000\n" +
                                              FakeServer::translate(s.target, "Good morning") +
                                              "\n\n2\n00:00:03,000 --> 00:00:04,000\n" +
                                              FakeServer::translate(s.target, "How are you?") +
                                              "\n");
  }
  for (const std::string& secret : {KEY, std::string("Pa55-secret"), std::string("kotrel-user")})
    EXPECT_EQ(memory_bytes(dir).find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace kotrel
