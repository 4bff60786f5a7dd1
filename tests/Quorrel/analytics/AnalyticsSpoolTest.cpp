/*
 * Runs the analytics spool against real files in a temporary directory and a clock the test sets.
 * Most tests seed or grow pending.jsonl, open a spool on it, then compare the listed items and the
 * exact bytes left on disk. Byte comparison works because spoolLine builds its expected lines in
 * the same canonical JSON form the spool writes. Spools opened in one test share the fixture's
 * folder, so opening a second one shows what was stored.
 */
#include "Quorrel/analytics/AnalyticsSpool.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "Quorrel/analytics/CanonicalJson.h"
#include "platform/format/Base64.h"
#include "platform/fs/WholeFileRead.h"
#include "tests/Quorrel/analytics/AnalyticsTestSignals.h"
#include "tests/core/scanner/ChildProcess.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;
using testing::timestampAtSeconds;

constexpr double kStart = 1'765'800'000;  // seconds since 1970
constexpr double kSpoolDay = 86'400;

// The number is padded to 12 digits, so 7 becomes 00000000-0000-4000-8000-000000000007 and
// identifiers sort as their numbers do. A negative number would put a sign in the text, which is
// not a UUID.
Uuid spoolEventID(int number) { return *Uuid::fromText(fmt::format("00000000-0000-4000-8000-{:012}", number)); }

// Times here are seconds, while spoolLine takes milliseconds, so callers multiply by 1000 when
// they seed a file for the same event.
EncodedAnalyticsEvent spoolEvent(int number, double createdAtSeconds) {
  return testing::encodedSignal(AnalyticsEvent{AnalyticsEvent::CLIUsed{}}, spoolEventID(number), createdAtSeconds);
}

// lstat describes a symbolic link itself instead of what it points to, which the symbolic link
// test needs to tell a link from a regular file.
mode_t modeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

// The substitute text differs from an empty string, so a file that is absent cannot pass a check
// for an empty one.
std::string spoolFileText(const std::string& path) { return readWholeFile(path).value_or("(unreadable)"); }

// One spool line as the spool writes it.
std::string spoolLine(const Uuid& id, double createdAtMilliseconds, const std::string& signal,
                      std::optional<std::int64_t> retryCount) {
  nlohmann::json line{
      {"eventID", id.text()}, {"createdAt", createdAtMilliseconds}, {"canonicalJSON", base64Encode(signal)}};
  // Leaving the key out is a different input from writing 0: both list as 0, but the stored bytes
  // differ.
  if (retryCount) {
    line["retryCount"] = *retryCount;
  }
  return canonicalJsonText(line) + "\n";
}

std::vector<Uuid> idsOf(const std::vector<AnalyticsSpoolItem>& items) {
  std::vector<Uuid> ids;
  for (const auto& item : items) {
    ids.push_back(item.eventID);
  }
  return ids;
}

class AnalyticsSpoolTest : public ::testing::Test {
 protected:
  AnalyticsSpool openSpool(AnalyticsSpoolLimits limits = {}) {
    // The lambda shares ownership of the timestamp, so setNow moves the time of spools that are
    // already open.
    auto spool = AnalyticsSpool::open(directory(), limits, [now = now_] { return *now; });
    EXPECT_TRUE(spool) << (spool ? "" : spool.error().message());
    return std::move(*spool);
  }
  std::string directory() const { return folder_ / "Quorrel/Analytics/production"; }
  void setNow(double seconds) { *now_ = timestampAtSeconds(seconds); }
  void makeDirectoryTree() const { std::filesystem::create_directories(directory()); }

  TemporaryDirectory folder_;
  std::shared_ptr<Timestamp> now_ = std::make_shared<Timestamp>(timestampAtSeconds(kStart));
};

TEST_F(AnalyticsSpoolTest, ANewFolderIsPrivateWithTwoEmptyPrivateFiles) {
  AnalyticsSpool spool = openSpool();
  // The mask 07777 drops the file type and keeps the permission, set-id and sticky bits, so a
  // stray special bit fails the check too.
  EXPECT_EQ(modeOf(directory()) & 07777, 0700u);
  for (const std::string& path : {spool.pendingPath(), spool.sentPath()}) {
    EXPECT_TRUE(S_ISREG(modeOf(path))) << path;
    EXPECT_EQ(modeOf(path) & 07777, 0600u) << path;
    EXPECT_EQ(spoolFileText(path), "") << path;
  }
  ASSERT_EQ(chmod(directory().c_str(), 0755), 0);
  openSpool();
  EXPECT_EQ(modeOf(directory()) & 07777, 0700u) << "made private again on every open";
}

TEST_F(AnalyticsSpoolTest, LoadingKeepsTheGoodLinesAndRewritesTheFileWithOnlyThem) {
  const std::string signal = spoolEvent(1, kStart).canonicalJSON;
  const std::string type = nlohmann::json::parse(signal).at("type").dump();
  // Moves "type" to the front without changing a value, and relies on it being the last key. For
  // {"a":1,"type":"x"} the comma is at index 6, so substr(1, 5) takes "a":1 and the result is
  // {"type":"x","a":1}.
  const std::string nonCanonical = "{\"type\":" + type + "," + signal.substr(1, signal.rfind(",\"type\"") - 1) + "}";
  // The quarter millisecond is exact in a double, so the rewritten line must carry the fraction
  // through unchanged.
  const std::string good = spoolLine(spoolEventID(1), kStart * 1000 + 0.25, signal, 3);
  const std::string goodWithoutRetries = spoolLine(spoolEventID(2), kStart * 1000 + 1, signal, std::nullopt);
  const std::string invalidSignal = spoolLine(spoolEventID(3), kStart * 1000, "[]", 0);
  const std::string unordered = spoolLine(spoolEventID(4), kStart * 1000, nonCanonical, 0);
  const std::string missingSignal = R"({"createdAt":1765800000000,"eventID":")" + spoolEventID(5).text() + "\"}\n";
  // Half a line with no newline stands for a write that was cut short.
  const std::string partial = good.substr(0, good.size() / 2);
  makeDirectoryTree();
  // One good line comes first and the other after all the complete bad ones, so a loader that
  // stopped at the first bad line would lose the second.
  folder_.writeFile("Quorrel/Analytics/production/pending.jsonl",
                    good + "\n\nplain text\n42\n\"text\"\n" + invalidSignal + unordered + missingSignal +
                        "{\"eventID\":\"\xff\"}\n" + goodWithoutRetries + partial);

  AnalyticsSpool spool = openSpool();
  EXPECT_EQ(spoolFileText(spool.pendingPath()), good + goodWithoutRetries);
  const auto items = spool.pendingItems();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].retryCount, 3);
  EXPECT_EQ((*items)[1].retryCount, 0) << "a line without a count lists as none";
  EXPECT_EQ((*items)[1].canonicalJSON, signal);

  // The absent count is taken as 0, so the line gains a retryCount of 1 while its neighbour keeps
  // its 3.
  ASSERT_TRUE(spool.incrementRetryCounts(std::vector{spoolEventID(2)}));
  EXPECT_EQ(spoolFileText(spool.pendingPath()), good + spoolLine(spoolEventID(2), kStart * 1000 + 1, signal, 1));
}

TEST_F(AnalyticsSpoolTest, AppendReplacesTheSameIdentifierAndEvictsTheOldestBeyondTheLimit) {
  makeDirectoryTree();
  std::string full;
  for (int number = 0; number < 500; ++number) {
    const std::string signal = spoolEvent(number, kStart + number).canonicalJSON;
    full += spoolLine(spoolEventID(number), (kStart + number) * 1000, signal, 0);
  }
  folder_.writeFile("Quorrel/Analytics/production/pending.jsonl", full);
  AnalyticsSpool spool = openSpool();
  ASSERT_EQ(spool.pendingItems()->size(), 500u);
  // The file holds numbers 0 to 499, one second apart, so this 501st event pushes out number 0.
  // Comparing with true also fails on an error, since append returns either an error or whether
  // the event was kept.
  ASSERT_EQ(spool.append(spoolEvent(500, kStart + 500)), true);
  auto items = spool.pendingItems();
  ASSERT_EQ(items->size(), 500u);
  EXPECT_EQ(items->front().eventID, spoolEventID(1)) << "the oldest went";

  // Raises the count to 1 first; otherwise the 0 checked below would not show that the old entry
  // was replaced.
  ASSERT_TRUE(spool.incrementRetryCounts(std::vector{spoolEventID(7)}));
  // Replacing frees the old place, so nothing is evicted, and the new time, 500 seconds after
  // event 500, moves the entry to the back.
  ASSERT_EQ(spool.append(spoolEvent(7, kStart + 1000)), true);
  items = spool.pendingItems();
  ASSERT_EQ(items->size(), 500u);
  EXPECT_EQ(std::ranges::count(idsOf(*items), spoolEventID(7)), 1);
  EXPECT_EQ(items->back().eventID, spoolEventID(7));
  EXPECT_EQ(items->back().retryCount, 0) << "the new event's fields replace the old ones";

  EXPECT_EQ(spool.append(spoolEvent(900, kStart - 7 * kSpoolDay - 1)), false) << "older than 7 days";
  EXPECT_EQ(spool.pendingItems()->size(), 500u);

  AnalyticsSpool small = AnalyticsSpool::open(folder_ / "small", {.maximumPendingBytes = 1500}, [] {
    return timestampAtSeconds(kStart);
  }).value();
  const std::size_t signalBytes = spoolEvent(1, kStart).canonicalJSON.size();
  // Makes sure two signals cannot fit in 1500 bytes; the append that follows shows that one does.
  ASSERT_GT(signalBytes * 2, 1500u);
  ASSERT_EQ(small.append(spoolEvent(1, kStart)), true);
  // Eviction goes by creation time, not arrival, so the newcomer, one second older, is itself the
  // one dropped.
  EXPECT_EQ(small.append(spoolEvent(2, kStart - 1)), false) << "over the byte limit, the older one goes";
}

TEST_F(AnalyticsSpoolTest, AgeCountsToTheMillisecondAndEqualTimesSortByUpperCaseIdentifier) {
  AnalyticsSpool spool = openSpool();
  // Compared as typed, "B" sorts before "a"; in upper case A comes before B. The higher one is
  // appended first, so arrival order cannot give the expected result either.
  const Uuid lower = *Uuid::fromText("0000000a-0000-4000-8000-000000000000");
  const Uuid higher = *Uuid::fromText("0000000B-0000-4000-8000-000000000000");
  ASSERT_TRUE(spool.append(testing::encodedSignal(AnalyticsEvent{AnalyticsEvent::AppLaunched{}}, higher, kStart)));
  ASSERT_TRUE(spool.append(testing::encodedSignal(AnalyticsEvent{AnalyticsEvent::AppLaunched{}}, lower, kStart)));
  ASSERT_TRUE(spool.append(spoolEvent(1, kStart + 0.001)));
  EXPECT_EQ(idsOf(spool.pendingItems().value()), (std::vector{lower, higher, spoolEventID(1)}));

  setNow(kStart + 7 * kSpoolDay);
  EXPECT_EQ(spool.pendingItems()->size(), 3u) << "exactly 7 days old stays";
  // The first two are now 7 days and 1 ms old and go. Event 1 was created 1 ms later, so it is
  // exactly 7 days old and stays.
  setNow(kStart + 7 * kSpoolDay + 0.001);
  EXPECT_EQ(idsOf(spool.pendingItems().value()), std::vector{spoolEventID(1)});
  setNow(kStart + 7 * kSpoolDay + 1);
  EXPECT_TRUE(spool.pendingItems()->empty());
  EXPECT_EQ(spoolFileText(spool.pendingPath()), "") << "listing writes the prune";
}

TEST_F(AnalyticsSpoolTest, AcceptedSignalsAgeFromTheirAcceptance) {
  AnalyticsSpool spool = openSpool();
  ASSERT_TRUE(spool.append(spoolEvent(1, kStart)));
  ASSERT_TRUE(spool.append(spoolEvent(2, kStart)));
  ASSERT_TRUE(spool.incrementRetryCounts(std::vector{spoolEventID(1)}));
  const Timestamp acceptedAt = timestampAtSeconds(kStart + 8 * kSpoolDay);
  // Identifier 99 is not pending; it is passed over without an error and adds no sent item.
  ASSERT_TRUE(spool.markAccepted(std::vector{spoolEventID(1), spoolEventID(99)}, acceptedAt));
  setNow(kStart + 8 * kSpoolDay);
  EXPECT_TRUE(spool.pendingItems()->empty()) << "8 days old, still pending: dropped";
  const auto sent = spool.recentlySentItems().value();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].eventID, spoolEventID(1));
  EXPECT_EQ(sent[0].acceptedAt, acceptedAt);
  EXPECT_EQ(sent[0].retryCount, 1);

  AnalyticsSpool reopened = openSpool();
  EXPECT_EQ(reopened.recentlySentItems().value(), sent) << "the files hold what memory held";

  ASSERT_TRUE(reopened.removeAll());
  EXPECT_EQ(spoolFileText(reopened.pendingPath()), "");
  EXPECT_EQ(spoolFileText(reopened.sentPath()), "");
  EXPECT_EQ(modeOf(reopened.sentPath()) & 07777, 0600u);
}

TEST_F(AnalyticsSpoolTest, RetryCountsStopAtTheLargestValue) {
  makeDirectoryTree();
  const std::string signal = spoolEvent(1, kStart).canonicalJSON;
  const auto largest = std::numeric_limits<std::int64_t>::max();
  folder_.writeFile("Quorrel/Analytics/production/pending.jsonl",
                    spoolLine(spoolEventID(1), kStart * 1000, signal, largest));
  AnalyticsSpool spool = openSpool();
  // Adding 1 to the largest signed value would overflow, which C++ leaves undefined, so the count
  // has to stay put.
  ASSERT_TRUE(spool.incrementRetryCounts(std::vector{spoolEventID(1)}));
  EXPECT_EQ(spool.pendingItems()->at(0).retryCount, largest);
}

TEST_F(AnalyticsSpoolTest, ASpoolFileThatIsASymbolicLinkIsReplacedAndItsTargetLeftAlone) {
  makeDirectoryTree();
  const std::string target = folder_.writeFile("elsewhere.txt", "keep me\n");
  // Gives the target a mode other than 0600, so a permission change made through the link would
  // show.
  ASSERT_EQ(chmod(target.c_str(), 0644), 0);
  ASSERT_EQ(symlink(target.c_str(), (directory() + "/pending.jsonl").c_str()), 0);
  AnalyticsSpool spool = openSpool();
  ASSERT_TRUE(spool.append(spoolEvent(1, kStart)));
  EXPECT_TRUE(S_ISREG(modeOf(spool.pendingPath())));
  EXPECT_EQ(modeOf(spool.pendingPath()) & 07777, 0600u);
  EXPECT_EQ(spoolFileText(target), "keep me\n");
  EXPECT_EQ(modeOf(target) & 07777, 0644u);
}

TEST_F(AnalyticsSpoolTest, FailuresAreTypedAndChangeNothing) {
  folder_.writeFile("file");
  const auto onAFile = AnalyticsSpool::open(folder_ / "file", {}, [] { return timestampAtSeconds(kStart); });
  ASSERT_FALSE(onAFile);
  EXPECT_EQ(onAFile.error().code, AnalyticsSpoolErrorCode::directoryUnavailable);
  EXPECT_EQ(onAFile.error().fileError->kind(), FileErrorCode::notADirectory);
  const auto below = AnalyticsSpool::open(folder_ / "file/Analytics", {}, [] { return timestampAtSeconds(kStart); });
  ASSERT_FALSE(below);
  EXPECT_EQ(below.error().code, AnalyticsSpoolErrorCode::directoryUnavailable);

  AnalyticsSpool spool = openSpool();
  ASSERT_TRUE(spool.append(spoolEvent(1, kStart)));
  const std::string before = spoolFileText(spool.pendingPath());
  EncodedAnalyticsEvent spaced = spoolEvent(2, kStart);
  // The space after the opening brace keeps the JSON valid and its value the same, so the refusal
  // is about form alone.
  spaced.canonicalJSON.insert(1, " ");
  const auto refused = spool.append(spaced);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, AnalyticsSpoolErrorCode::invalidSignal);
  EXPECT_EQ(refused.error().signalError, AnalyticsEncodingError::nonCanonicalPayload());
  EXPECT_EQ(spoolFileText(spool.pendingPath()), before);
  EXPECT_EQ(spool.pendingItems()->size(), 1u);
}

TEST_F(AnalyticsSpoolTest, AnUnwritableDataHomeIsATypedErrorAndLeavesNothingBehind) {
  const std::string dataHome = folder_ / "data";
  // The same test body runs in two processes: the child gets the data home as its argument and
  // takes this branch, while the parent prepares the folder and checks it afterwards. The child
  // gives up its privileges because root is not held back by mode bits.
  if (const auto child = testing::childArgument()) {
    testing::becomeUnprivileged();
    const auto opened = AnalyticsSpool::open(*child + "/Quorrel/Analytics/production", {},
                                             [] { return timestampAtSeconds(kStart); });
    EXPECT_FALSE(opened);
    if (!opened) {
      EXPECT_EQ(opened.error().code, AnalyticsSpoolErrorCode::directoryUnavailable);
      EXPECT_EQ(opened.error().fileError->kind(), FileErrorCode::permissionDenied) << opened.error().message();
    }
    testing::finishChild();
  }
  // The unprivileged child must be able to pass through this outer folder, or the refusal would
  // come from here and not from the read-only data home.
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  testing::makeDirectory(dataHome, 0555);
  testing::expectChildPassed(testing::runCurrentTestInChild(dataHome));
  EXPECT_TRUE(std::filesystem::is_empty(dataHome));
}

TEST(AnalyticsSpoolDirectoryTest, EachEnvironmentHasItsFolderInTheDataHome) {
  XdgEnvironment xdg;
  xdg.dataHome = "/data";
  xdg.home = "/home/ada";
  EXPECT_EQ(AnalyticsSpool::directoryFor(AnalyticsDeploymentEnvironment::testflight, xdg),
            "/data/Quorrel/Analytics/testflight");
  // With a data home set, the home folder did not matter; with neither there is no place to put
  // the spool, and the result is empty.
  xdg.dataHome.reset();
  xdg.home.clear();
  EXPECT_EQ(AnalyticsSpool::directoryFor(AnalyticsDeploymentEnvironment::production, xdg), std::nullopt);
}

}  // namespace
}  // namespace quorrel
