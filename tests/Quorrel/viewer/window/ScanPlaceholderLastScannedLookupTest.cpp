/*
 * Writes baseline files into a temporary directory, starts the last-scanned lookup against them
 * and compares what its callback delivers. The store's files, the reader's identity and the lookup
 * share one root identity, so a stored file is found only through the matching location key.
 * Answers are nested optionals: the outer level says whether the callback ran, the inner one
 * whether it brought a date. The queue has to be drained for an answer to arrive, and background
 * work has to settle before the objects it uses go away.
 */
#include "Quorrel/viewer/window/ScanPlaceholderLastScannedLookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/Quorrel/BackgroundWork.h"
#include "tests/core/documents/baseline/BaselineTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

const BaselineStore::RootIdentity kLookupIdentity{"/media/Data", "A1B2", "/media/Data"};
// The lookup answered, with no date.
const std::optional<std::optional<Timestamp>> kAnsweredWithoutDate{std::optional<Timestamp>()};

class ScanPlaceholderLastScannedLookupTest : public ::testing::Test {
 protected:
  // Runs before any member is destroyed, so work still in flight finds the queue, directory and
  // store alive.
  ~ScanPlaceholderLastScannedLookupTest() override { settleBackgroundWork(queue); }

  // Starting scans named by `stamps` (seconds), each holding `header`.
  void store(const std::vector<std::pair<int, std::string>>& files) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    for (const auto& [stamp, header] : files) {
      ASSERT_TRUE(baselines.write(header, kLookupIdentity.locationKey(), Timestamp(std::chrono::seconds(stamp))));
    }
  }

  // The lookup's answer, or "none" when it did not answer.
  std::optional<std::optional<Timestamp>> lookUp(std::optional<BaselineStore::RootIdentity> identity,
                                                 bool closeFirst = false) {
    // The identity function returns whatever the test passed, so nullopt stands for a root that
    // cannot be identified.
    const ViewerFilesystemReader reader(
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10)),
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10)),
        [](const ViewerFilesystemReader::CapacityRequest&, const ScanIOControl&) { return StorageCapacityObservation{}; },
        [identity](const std::string&, const ScanIOControl&) { return identity; });
    std::optional<std::optional<Timestamp>> answer;
    std::stop_source window;
    ScanPlaceholderLastScannedLookup::start("/media/Data", reader, baselines, queue, window.get_token(),
                                            [&answer](std::optional<Timestamp> date) { answer = date; });
    // The stop is requested after the start but before the queue is first drained here.
    if (closeFirst) {
      window.request_stop();
    }
    // For a closed window the condition stays false, so the full two seconds pass and a wrong
    // answer has time to show up.
    queue.drainUntil([&] { return answer.has_value(); }, 2s);
    // The callback holds a reference to the local answer, so nothing may still be running on
    // return.
    settleBackgroundWork(queue);
    return answer;
  }

  MainQueue queue;
  testing::TemporaryDirectory directory;
  // Built from the directory's path, so it must stay declared after the directory.
  BaselineStore baselines{directory.path()};
};

TEST_F(ScanPlaceholderLastScannedLookupTest, TheNewestFileByNameGivesItsHeaderDate) {
  // Stamp 300 wins although it is neither the last written nor the one with the latest header
  // date: the answer is 5000, not 9000.
  store({{100, testing::BaselineBytes(2, 7.5).bytes()}, {300, testing::BaselineBytes(2, 5000).bytes()},
         {200, testing::BaselineBytes(2, 9000).bytes()}});
  EXPECT_EQ(lookUp(kLookupIdentity), std::optional<std::optional<Timestamp>>(Timestamp(5000s)));
}

TEST_F(ScanPlaceholderLastScannedLookupTest, GivesNoDateForNothingStoredNoIdentityOrABadNewestHeader) {
  EXPECT_EQ(lookUp(kLookupIdentity), kAnsweredWithoutDate);
  EXPECT_EQ(lookUp(std::nullopt), kAnsweredWithoutDate);
  int stamp = 0;
  // The newest header is in turn cut to 12 bytes, changed in its first six bytes, and built with 9
  // in place of 2.
  for (const std::string& newest : {testing::BaselineBytes(2, 10).bytes().substr(0, 12),
                                    "qRBASE" + testing::BaselineBytes(2, 10).bytes().substr(6),
                                    testing::BaselineBytes(9, 10).bytes()}) {
    // Each round outranks the files left by earlier ones: 1000 and 1001, then 2000 and 2001. The
    // readable file one second older shows that the lookup does not fall back to it.
    stamp += 1000;
    store({{stamp, testing::BaselineBytes(2, 7.5).bytes()}, {stamp + 1, newest}});
    EXPECT_EQ(lookUp(kLookupIdentity), kAnsweredWithoutDate) << newest.size();
  }
}

TEST_F(ScanPlaceholderLastScannedLookupTest, AWindowClosedBeforeTheAnswerHearsNothing) {
  store({{100, testing::BaselineBytes(2, 7.5).bytes()}});
  EXPECT_EQ(lookUp(kLookupIdentity, true), std::nullopt);
}

}  // namespace
}  // namespace quorrel
