/*
 * Checks the store that keeps the crash history: how open attempts of a session that was killed
 * become incidents, how incidents age out or are cleared, and what happens when the disk refuses.
 * Calls on the store return a view at once, while the file is written later on a queue of the
 * store's own, so a test flushes before it looks at the disk. A store must be loaded before it is
 * used, which LoadedCrashLoopStore takes care of. Beginning a session is what turns the attempts
 * left open by the previous one into incidents. One test runs this same program again as a child
 * and kills it, to get a session that really was cut off.
 */
#include "Quorrel/crashloop/ScanCrashLoopStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopStateFile.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/crashloop/CrashLoopTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using CrashLoopIssue = ScanCrashLoopAvailabilityIssue;
using testing::crashLoopIncident;
using testing::crashLoopTarget;
using testing::crashLoopTime;
using testing::crashLoopUuid;

// Its value is the folder the child writes to, and its presence is what tells the child test to
// run at all.
constexpr const char* kCrashLoopChildDirectoryVariable = "QUORREL_CRASH_LOOP_CHILD_DIRECTORY";
// The first number after standard input, output and error. Parent and child agree on it, because
// the child cannot learn a descriptor number from the parent's memory after the exec.
constexpr int kCrashLoopChildReadyDescriptor = 3;

// Loads a store on `directory` and waits for it; flushes before it goes, so that no write of its
// queue outlives the test's main queue.
class LoadedCrashLoopStore {
 public:
  // The main queue is kept by reference and must outlive this object, since the destructor drains
  // it.
  LoadedCrashLoopStore(const std::string& directory, MainQueue& mainQueue,
                       const ScanCrashLoopConfiguration& configuration = {})
      : mainQueue_(mainQueue), store_(directory, configuration, mainQueue) {
    bool loaded = false;
    store_.load([&] { loaded = true; });
    EXPECT_TRUE(mainQueue_.drainUntil([&] { return loaded; }, 30s)) << "the store never loaded";
  }
  // Leaving a scope therefore means that the file is up to date, and tests read it right after the
  // closing brace.
  ~LoadedCrashLoopStore() { flush(); }

  // Gives the plain store for calls through the arrow. Note that `store.flush()` waits for the
  // disk, while a flush through the arrow would just start it and take a callback.
  ScanCrashLoopStore* operator->() { return &store_; }

  void flush() {
    bool flushed = false;
    store_.flush([&] { flushed = true; });
    EXPECT_TRUE(mainQueue_.drainUntil([&] { return flushed; }, 30s)) << "the store never flushed";
  }

 private:
  MainQueue& mainQueue_;
  ScanCrashLoopStore store_;
};

class ScanCrashLoopStoreTest : public ::testing::Test {
 protected:
  std::string directory() const { return folder_ / "v1"; }
  std::string statePath() const { return directory() + "/state.json"; }

  std::string stateBytes() const {
    std::ifstream file(statePath(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  // Reads what is on disk at this moment, so the caller has to flush the store first. A missing or
  // invalid file fails the test and gives an empty state, which keeps the lines that follow from
  // reading through an empty result.
  ScanCrashLoopPersistedState storedState() const {
    auto state = ScanCrashLoopStateFile::decode(stateBytes(), {});
    EXPECT_TRUE(state && *state) << "no valid state on disk";
    return state && *state ? **state : ScanCrashLoopPersistedState{};
  }

  void writeState(ScanCrashLoopPersistedState state) const {
    const ScanCrashLoopStateFile file(directory(), {});
    ASSERT_TRUE(file.write(*ScanCrashLoopStateFile::encode(state, {})));
  }

  // Serves to detect a write. A write puts a new file in the place of the old one, so an unchanged
  // inode number means that the file was left alone, even where the bytes would have been equal.
  ino_t stateInode() const {
    struct stat status {};
    EXPECT_EQ(stat(statePath().c_str(), &status), 0);
    return status.st_ino;
  }

  testing::TemporaryDirectory folder_;
  MainQueue mainQueue_;
};

// The other half of the next test: run in a child process, it begins a session with three open
// attempts on two locations, waits until they are on disk, says so and waits to be killed.
TEST(ScanCrashLoopStoreChildProcess, BeginsAttemptsAndWaitsToBeKilled) {
  // In an ordinary run the variable is not set and the test is skipped; otherwise it would wait
  // forever for a kill that does not come.
  const char* directory = std::getenv(kCrashLoopChildDirectoryVariable);
  if (directory == nullptr) {
    GTEST_SKIP() << "runs only as the child of a crash test";
  }
  MainQueue mainQueue;
  LoadedCrashLoopStore store(directory, mainQueue);
  store->beginSession(crashLoopUuid(0xAA), crashLoopTime(0));
  store->beginAttempt(crashLoopUuid(1), crashLoopTarget("alpha"), ScanCrashLoopScanKind::initial,
                      ScanCrashLoopScanPhase::admitted, crashLoopTime(1));
  store->beginAttempt(crashLoopUuid(2), crashLoopTarget("alpha"), ScanCrashLoopScanKind::manualFull,
                      ScanCrashLoopScanPhase::admitted, crashLoopTime(2));
  store->beginAttempt(crashLoopUuid(3), crashLoopTarget("beta"), ScanCrashLoopScanKind::initial,
                      ScanCrashLoopScanPhase::admitted, crashLoopTime(3));
  // Attempt 1 began before attempt 2 but is now observed last, at 5 against 2. The parent expects
  // alpha's incident to come from it, which tells "observed last" from "begun last".
  store->recordProgress(crashLoopUuid(1), ScanCrashLoopScanPhase::enumerating, "/Volumes/alpha/late", "Stalled",
                        crashLoopTime(5));
  // The flush must come before the byte is sent, as the parent kills this process as soon as it
  // reads it.
  store.flush();
  const char ready = 'r';
  (void)::write(kCrashLoopChildReadyDescriptor, &ready, 1);
  // pause() returns after a signal has been handled, so it is called again. The loop has no exit,
  // hence the store's destructor does not run and the session stays open on disk.
  for (;;) {
    ::pause();
  }
}

TEST_F(ScanCrashLoopStoreTest, AKilledSessionBecomesOneIncidentPerLocationFromItsLatestAttempt) {
  int pipeEnds[2];
  // The flag closes both ends when the child starts the new program. The copy made by dup2() does
  // not carry it, so descriptor 3 is the one that remains open there.
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  // The environment and the arguments are built before the fork. The test process may have other
  // threads, and between fork and exec the child should not allocate memory, since another thread
  // could have held the allocator's lock.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    // A sharded run's shard would filter the child's one test out.
    const std::string_view name(*variable);
    if (name.starts_with("GTEST_SHARD") || name.starts_with("GTEST_TOTAL_SHARDS")) {
      continue;
    }
    environment.emplace_back(*variable);
  }
  environment.push_back(std::string(kCrashLoopChildDirectoryVariable) + "=" + directory());
  // These are pointers into the strings above, so `environment` must not change from here on.
  // execve() finds the end of the list by the null pointer.
  std::vector<char*> envp;
  for (std::string& variable : environment) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  // On Linux this names the running program, so the child is the same test binary whatever the
  // working directory is.
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=ScanCrashLoopStoreChildProcess.*";
  char* argv[] = {program.data(), filter.data(), nullptr};

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipeEnds[1], kCrashLoopChildReadyDescriptor);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  pollfd ready{pipeEnds[0], POLLIN, 0};
  char readyByte = 0;
  // The parent has closed its own writing end. If the child dies early, the pipe reports its end
  // and read() returns 0, so the test fails at once and does not wait the full 60 seconds.
  const bool childIsReady = ::poll(&ready, 1, 60'000) == 1 && ::read(pipeEnds[0], &readyByte, 1) == 1;
  ::close(pipeEnds[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  // The child is collected before childIsReady is checked, so that a failed check does not leave a
  // process behind.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(childIsReady) << "the child never reported its attempts on disk";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  LoadedCrashLoopStore store(directory(), mainQueue_);
  const ScanCrashLoopStoreView view = store->beginSession(crashLoopUuid(0xBB), crashLoopTime(100));
  // Three open attempts give two incidents, because the two on alpha count as one.
  ASSERT_EQ(view.incidents.size(), 2u);
  EXPECT_EQ(view.availabilityIssue, std::nullopt);
  // Incidents are ordered by the time they were observed: beta at 3 comes before alpha at 5.
  const ScanCrashLoopIncident& beta = view.incidents[0];
  const ScanCrashLoopIncident& alpha = view.incidents[1];
  EXPECT_EQ(alpha.target.stableKey, "alpha");
  EXPECT_EQ(alpha.scanKind, ScanCrashLoopScanKind::initial) << "from the attempt observed last";
  EXPECT_EQ(alpha.phase, ScanCrashLoopScanPhase::enumerating);
  EXPECT_EQ(alpha.observedAt, crashLoopTime(5));
  EXPECT_EQ(alpha.lastObservedPath, "/Volumes/alpha/late");
  EXPECT_EQ(alpha.lastObservedErrorMessage, "Stalled");
  EXPECT_EQ(beta.target.stableKey, "beta");
  for (const ScanCrashLoopIncident& incident : view.incidents) {
    EXPECT_EQ(incident.sessionID, crashLoopUuid(0xAA));
    EXPECT_EQ(incident.cohortID, crashLoopUuid(0xAA)) << "one cohort";
  }
  // The incidents must also be on disk, together with the new session in place of the killed one.
  store.flush();
  EXPECT_EQ(storedState().currentSession->id, crashLoopUuid(0xBB));
  EXPECT_EQ(storedState().incidents, view.incidents);
}

TEST_F(ScanCrashLoopStoreTest, ASessionThatAnnouncedItsEndOrEndedLeavesNoIncident) {
  for (const bool endInOrder : {false, true}) {
    // The second round must not find the file of the first.
    std::filesystem::remove_all(directory());
    {
      LoadedCrashLoopStore store(directory(), mainQueue_);
      EXPECT_EQ(store->beginSession(crashLoopUuid(1), crashLoopTime(0)), ScanCrashLoopStoreView{});
      store->beginAttempt(crashLoopUuid(2), crashLoopTarget("alpha"), ScanCrashLoopScanKind::initial,
                          ScanCrashLoopScanPhase::admitted, crashLoopTime(1));
      store->recordTerminationIntent(crashLoopTime(2));
      // In the first round the session has just announced its end and stays in the file; in the
      // second it is removed. Neither may count as a crash, although alpha's attempt was still
      // open.
      if (endInOrder) {
        store->endSession(crashLoopTime(3));
      }
    }
    EXPECT_EQ(storedState().currentSession.has_value(), !endInOrder);
    LoadedCrashLoopStore store(directory(), mainQueue_);
    EXPECT_EQ(store->beginSession(crashLoopUuid(3), crashLoopTime(10)).incidents, std::vector<ScanCrashLoopIncident>{})
        << (endInOrder ? "ended" : "termination intent");
  }
}

// The session ran from 0 and the next one begins at 100, so observed times are moved into that
// range. The early attempt goes from -10 to 0 and keeps its start at -20. The future one goes from
// 1000 to 100, and its start at 500 comes down to 100 too, so that it does not lie after the
// observation. The resulting order is 0, 2, 100.
TEST_F(ScanCrashLoopStoreTest, InterruptedAttemptsAreDatedWithinTheirSessionAndRecordedOnce) {
  ScanCrashLoopPersistedState previous;
  const auto attempt = [](std::uint8_t id, const std::string& key, double startedAt, double observedAt) {
    return ScanCrashLoopPersistedAttempt{crashLoopUuid(id), crashLoopTarget(key), ScanCrashLoopScanKind::initial,
                                         ScanCrashLoopScanPhase::enumerating, crashLoopTime(startedAt),
                                         crashLoopTime(observedAt), std::nullopt, std::nullopt};
  };
  previous.currentSession = ScanCrashLoopPersistedSession{
      crashLoopUuid(0xAA), crashLoopTime(0), crashLoopTime(0), std::nullopt,
      {attempt(1, "early", -20, -10), attempt(2, "future", 500, 1000), attempt(3, "known", 1, 2)}};
  // Same session and same key as attempt 3, as if its incident had been recorded already. A second
  // one would be a duplicate, which the file format rejects.
  previous.incidents.push_back(crashLoopIncident("known", crashLoopUuid(0xAA), 2));
  writeState(previous);

  LoadedCrashLoopStore store(directory(), mainQueue_);
  const auto view = store->beginSession(crashLoopUuid(0xBB), crashLoopTime(100));
  ASSERT_EQ(view.incidents.size(), 3u) << "one incident already stood for the known location";
  EXPECT_EQ(view.incidents[0].target.stableKey, "early");
  EXPECT_EQ(view.incidents[0].observedAt, crashLoopTime(0)) << "no earlier than its session's start";
  EXPECT_EQ(view.incidents[0].scanStartedAt, crashLoopTime(-20));
  EXPECT_EQ(view.incidents[1].target.stableKey, "known");
  EXPECT_EQ(view.incidents[2].target.stableKey, "future");
  EXPECT_EQ(view.incidents[2].observedAt, crashLoopTime(100)) << "no later than now";
  EXPECT_EQ(view.incidents[2].scanStartedAt, crashLoopTime(100));
}

TEST_F(ScanCrashLoopStoreTest, IncidentsAgeOutExactlyAfterTheWindowAndFutureOnesComeToNow) {
  const double window = ScanCrashLoopConfiguration{}.detectionWindowSeconds;
  ScanCrashLoopPersistedState previous;
  // Seen from time 0, an incident exactly as old as the window is kept and one a second older is
  // dropped. The one dated an hour ahead is moved back to 0.
  previous.incidents = {crashLoopIncident("edge", crashLoopUuid(1), -window),
                        crashLoopIncident("older", crashLoopUuid(1), -window - 1),
                        crashLoopIncident("future", crashLoopUuid(1), 3600)};
  writeState(previous);
  LoadedCrashLoopStore store(directory(), mainQueue_);
  const auto view = store->currentView(crashLoopTime(0));
  ASSERT_EQ(view.incidents.size(), 2u);
  EXPECT_EQ(view.incidents[0].target.stableKey, "edge");
  EXPECT_EQ(view.incidents[1].target.stableKey, "future");
  EXPECT_EQ(view.incidents[1].observedAt, crashLoopTime(0));
  store.flush();
  EXPECT_EQ(storedState().incidents, view.incidents) << "pruning that dropped an incident is written";

  // The file is now up to date, so a second look at the same time must find nothing to drop and
  // must not replace it.
  const ino_t written = stateInode();
  EXPECT_EQ(store->currentView(crashLoopTime(0)), view);
  store.flush();
  EXPECT_EQ(stateInode(), written) << "nothing to prune, nothing written";
}

// A session holds at most 64 open attempts. One more is refused with an issue that does not last:
// finishing an attempt frees a place, and the same id is then accepted.
TEST_F(ScanCrashLoopStoreTest, TooManyOpenAttemptsExceedCapacityUntilTheNextGoodWrite) {
  LoadedCrashLoopStore store(directory(), mainQueue_);
  store->beginSession(crashLoopUuid(0xEE), crashLoopTime(0));
  for (std::uint8_t id = 0; id < 64; ++id) {
    EXPECT_EQ(store->beginAttempt(crashLoopUuid(id), crashLoopTarget("alpha"), ScanCrashLoopScanKind::initial,
                                  ScanCrashLoopScanPhase::admitted, crashLoopTime(1))
                  .availabilityIssue,
              std::nullopt);
  }
  // The view names the problem at once, without waiting for the disk.
  EXPECT_EQ(store->beginAttempt(crashLoopUuid(64), crashLoopTarget("beta"), ScanCrashLoopScanKind::initial,
                                ScanCrashLoopScanPhase::admitted, crashLoopTime(2))
                .availabilityIssue,
            CrashLoopIssue::capacityExceeded);
  store.flush();
  EXPECT_EQ(storedState().currentSession->activeAttempts.size(), 64u) << "the 65th is not recorded";

  // The outcome plays no part here; what matters is that attempt 0 is no longer open.
  EXPECT_EQ(store->finishAttempt(crashLoopUuid(0), ScanCrashLoopAttemptOutcome::interrupted, crashLoopTime(3))
                .availabilityIssue,
            std::nullopt);
  EXPECT_EQ(store->beginAttempt(crashLoopUuid(64), crashLoopTarget("beta"), ScanCrashLoopScanKind::initial,
                                ScanCrashLoopScanPhase::admitted, crashLoopTime(4))
                .availabilityIssue,
            std::nullopt);
  store.flush();
  EXPECT_EQ(storedState().currentSession->activeAttempts.back().target.stableKey, "beta");
}

TEST_F(ScanCrashLoopStoreTest, AttemptsKeepTheirLastGoodPathAndACompletedFullScanClearsItsLocation) {
  ScanCrashLoopPersistedState previous;
  previous.incidents = {crashLoopIncident("alpha", crashLoopUuid(1), -20),
                        crashLoopIncident("alpha", crashLoopUuid(2), -10)};
  writeState(previous);
  LoadedCrashLoopStore store(directory(), mainQueue_);
  store->beginSession(crashLoopUuid(3), crashLoopTime(0));
  const auto begin = [&](std::uint8_t id, ScanCrashLoopScanKind kind) {
    store->beginAttempt(crashLoopUuid(id), crashLoopTarget("alpha"), kind, ScanCrashLoopScanPhase::admitted,
                        crashLoopTime(1));
  };
  begin(7, ScanCrashLoopScanKind::initial);
  begin(8, ScanCrashLoopScanKind::initial);
  // Beginning id 7 again replaces its first entry and puts it after 8, so the order is 8, 7 and
  // there are two attempts, not three.
  begin(7, ScanCrashLoopScanKind::manualFull);
  store->recordProgress(crashLoopUuid(7), ScanCrashLoopScanPhase::enumerating, "/Volumes/alpha/x", "Slow",
                        crashLoopTime(2));
  // The path lies outside the root "/Volumes/alpha" and the message is blank, so both are cleaned
  // away to nothing. The earlier path and message then stay, while phase and time still move
  // forward.
  store->recordProgress(crashLoopUuid(7), ScanCrashLoopScanPhase::finalizing, "/Volumes/alphaX/y", " \n",
                        crashLoopTime(3));
  store.flush();
  const auto attempts = storedState().currentSession->activeAttempts;
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[1].id, crashLoopUuid(7)) << "begun again: one attempt, at the end";
  EXPECT_EQ(attempts[1].phase, ScanCrashLoopScanPhase::finalizing);
  EXPECT_EQ(attempts[1].lastObservedAt, crashLoopTime(3));
  EXPECT_EQ(attempts[1].lastObservedPath, "/Volumes/alpha/x");
  EXPECT_EQ(attempts[1].lastObservedErrorMessage, "Slow");

  struct Case {
    ScanCrashLoopScanKind kind;
    ScanCrashLoopAttemptOutcome outcome;
    bool clears;
  };
  std::uint8_t id = 20;
  // The order matters, because all rows share one history: the rows that must leave alpha's
  // incidents alone come first, and the one that clears them is last. A targeted recovery does not
  // count as proof even when it completes, and an initial scan that did not complete does not
  // either.
  for (const Case& c : {Case{ScanCrashLoopScanKind::targetedRecovery, ScanCrashLoopAttemptOutcome::completed, false},
                        Case{ScanCrashLoopScanKind::initial, ScanCrashLoopAttemptOutcome::interrupted, false},
                        Case{ScanCrashLoopScanKind::initial, ScanCrashLoopAttemptOutcome::unavailable, false},
                        Case{ScanCrashLoopScanKind::manualFull, ScanCrashLoopAttemptOutcome::completed, true}}) {
    // Ids start at 21, clear of attempts 7 and 8, which are still open.
    begin(++id, c.kind);
    const auto view = store->finishAttempt(crashLoopUuid(id), c.outcome, crashLoopTime(4));
    EXPECT_EQ(view.incidents.empty(), c.clears) << rawValue(c.kind) << " " << static_cast<int>(c.outcome);
  }
}

TEST_F(ScanCrashLoopStoreTest, AnUnreadableFileMakesTheStoreReadOnlyAndKeepsItsBytes) {
  std::filesystem::create_directories(directory());
  // This is well-formed JSON with a known version, but its incident lacks most fields and has a
  // bad id.
  const std::string damaged = R"({"schemaVersion":1,"incidents":[{"id":"x"}]})";
  std::ofstream(statePath()) << damaged;
  {
    LoadedCrashLoopStore store(directory(), mainQueue_);
    // Each call, even clearing the history, gives back this same view: no incidents, and the issue
    // found while loading.
    const ScanCrashLoopStoreView readOnly{{}, CrashLoopIssue::corruptState};
    EXPECT_EQ(store->beginSession(crashLoopUuid(1), crashLoopTime(0)), readOnly);
    EXPECT_EQ(store->beginAttempt(crashLoopUuid(2), crashLoopTarget("alpha"), ScanCrashLoopScanKind::initial,
                                  ScanCrashLoopScanPhase::admitted, crashLoopTime(1)),
              readOnly);
    EXPECT_EQ(store->clearAllHistory(), readOnly);
    EXPECT_EQ(store->endSession(crashLoopTime(2)), readOnly);
  }
  // The store was flushed when its scope ended, so a pending write would have replaced these bytes
  // by now.
  EXPECT_EQ(stateBytes(), damaged);
}

TEST_F(ScanCrashLoopStoreTest, AWriteThatFailsOnTheDiskComesBackAsReadOnly) {
  LoadedCrashLoopStore store(directory(), mainQueue_);
  int changes = 0;
  store->setChangeHandler([&] { ++changes; });
  std::filesystem::create_directories(statePath());  // a folder where the file should be
  // No issue yet: the view is returned before the write is tried. The failure shows up after the
  // flush, through the change handler and in the next view.
  EXPECT_EQ(store->beginSession(crashLoopUuid(1), crashLoopTime(0)).availabilityIssue, std::nullopt);
  store.flush();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(store->currentView(crashLoopTime(1)).availabilityIssue, CrashLoopIssue::unsafeStorage);

  // With the obstacle gone a write could succeed, so the missing file at the end shows that the
  // store did not try again.
  std::filesystem::remove(statePath());
  store->beginAttempt(crashLoopUuid(2), crashLoopTarget("alpha"), ScanCrashLoopScanKind::initial,
                      ScanCrashLoopScanPhase::admitted, crashLoopTime(2));
  store.flush();
  EXPECT_FALSE(std::filesystem::exists(statePath())) << "read-only for the rest of the launch";
}

TEST_F(ScanCrashLoopStoreTest, NoPlaceForTheHistoryIsStorageUnavailable) {
  // Built directly, because the wrapper needs a folder. The load still has to call back, so that
  // whoever waits for it is not left hanging.
  ScanCrashLoopStore store(std::nullopt, {}, mainQueue_);
  bool loaded = false;
  store.load([&] { loaded = true; });
  ASSERT_TRUE(mainQueue_.drainUntil([&] { return loaded; }, 30s));
  EXPECT_EQ(store.beginSession(crashLoopUuid(1), crashLoopTime(0)).availabilityIssue, CrashLoopIssue::storageUnavailable);
}

}  // namespace
}  // namespace quorrel
