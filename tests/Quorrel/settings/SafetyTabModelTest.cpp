/*
 * Checks the safety tab: the read-only switch, the rows about scans that ended in unexpected
 * exits, and the questions asked before evidence is cleared or a path is excluded. A fake crash
 * protection holds the snapshot, logs the calls it gets and signals when the snapshot changes; the
 * model turns that snapshot into rows and sends the user's choices back. Exclusions and clearing
 * pass through a pending confirmation, so nothing reaches the log until confirm is called.
 * Allowing the next attempt goes straight through.
 */
#include "Quorrel/settings/SafetyTabModel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

// The crash protection as the tab sees it, recording what it was asked.
class FakeSafetyCrashProtection final : public SafetyCrashProtection {
 public:
  const ScanCrashLoopSnapshot& snapshot() const override { return snapshot_; }
  // Only logged: the snapshot stays as it was and no signal is sent, so a test that needs new
  // evidence calls publish.
  void refresh() override { calls.push_back("refresh"); }
  // Changes the snapshot first and signals after, so a listener that reads it at once already
  // finds the allowance.
  void allowNextAttempt(const std::string& key) override {
    calls.push_back("allow " + key);
    snapshot_.oneShotOverrideTargetKeys.insert(key);
    snapshotPublished.emit();
  }
  // Removes the block and its one-time allowance before the single signal, so no listener sees an
  // allowance without its block. A key that is not there changes nothing but is still logged and
  // signalled.
  void clearHistory(const std::string& key) override {
    calls.push_back("clear " + key);
    std::erase_if(snapshot_.blocks, [&](const ScanCrashLoopBlock& block) { return block.target.stableKey == key; });
    snapshot_.oneShotOverrideTargetKeys.erase(key);
    snapshotPublished.emit();
  }
  // Only logged; the blocks stay in the snapshot, so a test can check the call but not an emptied
  // list.
  void clearAllHistory() override { calls.push_back("clear all"); }
  // Answers from the map by the block's key. A key without an entry gives nullopt, which is how a
  // test makes an item impossible to exclude.
  std::optional<ScanCrashLoopExclusionCandidate> exclusionCandidate(const ScanCrashLoopBlock& block) const override {
    const auto found = candidates.find(block.target.stableKey);
    return found == candidates.end() ? std::nullopt : std::optional(found->second);
  }
  // Logs the raw path, which lets a test compare the exact bytes handed over. The block is not
  // removed and the defaults are not written.
  void applyExclusion(const ScanCrashLoopExclusionCandidate& candidate, UserDefaults&) override {
    calls.push_back("exclude " + candidate.path);
  }

  // Replaces the whole snapshot and then signals, standing in for news that arrives from outside
  // the tab.
  void publish(ScanCrashLoopSnapshot snapshot) {
    snapshot_ = std::move(snapshot);
    snapshotPublished.emit();
  }

  std::vector<std::string> calls;
  std::map<std::string, ScanCrashLoopExclusionCandidate> candidates;  // none: the coordinator knows none

 private:
  ScanCrashLoopSnapshot snapshot_;
};

// Either part may be empty, as an exit can leave no path, no error or neither.
ScanCrashLoopIncident incidentAt(std::optional<std::string> path, std::optional<std::string> error) {
  ScanCrashLoopIncident incident;
  incident.lastObservedPath = std::move(path);
  incident.lastObservedErrorMessage = std::move(error);
  return incident;
}

// The exit count is given apart from the incidents, so a block can report 3 exits and carry no
// incident at all. The location is built from the label: "Photos" becomes /media/Photos.
ScanCrashLoopBlock pausedBlock(const std::string& key, const std::string& label, std::int64_t exits,
                               std::vector<ScanCrashLoopIncident> incidents) {
  return {.target = {key, "/media/" + label, label},
          .abnormalSessionCount = exits,
          .incidents = std::move(incidents),
          .concurrentTargets = {}};
}

class SafetyTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  SafetyTabModel makeModel(bool recovery = false) { return SafetyTabModel(defaults, recovery, protection); }

  // Shared with the model, so the test can publish to it and read its log while the model is using
  // it.
  std::shared_ptr<FakeSafetyCrashProtection> protection = std::make_shared<FakeSafetyCrashProtection>();
  testing::PostedNotifications posted{{settings_notifications::safeModeChanged}};
};

TEST(SafetyPathTest, StrictlyInsideIsLexicalAndNeverTheRootItself) {
  struct Case {
    const char* path;
    const char* root;
    bool inside;
  };
  // Paths are compared by whole components, so /ab is not inside /a, and a trailing slash makes no
  // difference. Dots are resolved first: /a/./b/../c becomes /a/c and is inside, while /a/..
  // becomes / and is not. A relative path on either side gives false. The paths need not exist, as
  // the answer comes from the text alone.
  const Case cases[] = {
      {"/a/b", "/a", true},      {"/a", "/a", false},      {"/a/", "/a", false},
      {"/", "/", false},         {"/ab", "/a", false},     {"/a/b", "/a/", true},
      {"/x", "/", true},         {"a/b", "/a", false},     {"/a/b", "a", false},
      {"/a/./b/../c", "/a", true}, {"/a/..", "/a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPathStrictlyInside(c.path, c.root), c.inside) << c.path << " in " << c.root;
  }
}

TEST_F(SafetyTabModelTest, CreatingTheTabPostsNothingAndTheSwitchWritesEachChangeOnce) {
  auto model = makeModel();
  EXPECT_TRUE(posted.posted.empty());
  EXPECT_TRUE(protection->calls.empty()) << "the snapshot is refreshed when the tab comes into view";
  EXPECT_FALSE(model.safeModeEnabled());
  EXPECT_EQ(model.safeModeStatusText(), "Filesystem actions are available");

  model.setSafeModeEnabled(true);
  // The second call repeats the value and must neither write nor post, hence the single post
  // below.
  model.setSafeModeEnabled(true);
  EXPECT_TRUE(SettingsStore::safeModeEnabled(*defaults));
  EXPECT_EQ(posted.posted.size(), 1u);
  EXPECT_EQ(model.safeModeStatusText(), "Read-Only Mode is on");

  model.appeared();
  EXPECT_EQ(protection->calls, std::vector<std::string>{"refresh"});
}

TEST_F(SafetyTabModelTest, RecoveryModeShowsTheSwitchOnAndKeepsIt) {
  // The value is stored as on before the model is made, so the check at the end can tell an
  // ignored "off" from one that was written. The post of this setup write is then dropped.
  SettingsStore::setSafeModeEnabled(true, *defaults);
  posted.posted.clear();
  auto model = makeModel(true);
  EXPECT_TRUE(model.safeModeEnabled());
  EXPECT_FALSE(model.canChangeSafeMode());
  EXPECT_TRUE(model.showsRecoveryNote());
  model.setSafeModeEnabled(false);
  EXPECT_TRUE(SettingsStore::safeModeEnabled(*defaults));
  EXPECT_TRUE(posted.posted.empty());
}

TEST_F(SafetyTabModelTest, RowsShowTheLatestEvidenceAndWhatCanBeDone) {
  // Two incidents, oldest first: the row must take both path and error from the last one, so "old
  // error" may not show up.
  ScanCrashLoopBlock photos = pausedBlock("sha256:aa", "Photos", 2,
                                          {incidentAt("/media/Photos/old", "old error"),
                                           incidentAt("/media/Photos/raw/x.cr2", "Input/output error")});
  photos.concurrentTargets = {{"sha256:bb", "/b", "Backup"}, {"sha256:cc", "/c", "Music"}, {"sha256:dd", "/d", "Docs"}};
  // Three depths of evidence: a full block, one whose incident has neither path nor error, and one
  // without incidents, where reading the last incident would be out of bounds. The second also
  // holds the one-time allowance.
  protection->publish({.blocks = {photos, pausedBlock("sha256:ee", "Scratch", 1, {incidentAt({}, {})}),
                                  pausedBlock("sha256:ff", "Empty", 3, {})},
                       .availabilityIssue = ScanCrashLoopAvailabilityIssue::capacityExceeded,
                       .oneShotOverrideTargetKeys = {"sha256:ee"}});
  // Only the first block gets a candidate, which is what makes canExclude true for it and false
  // for the second.
  protection->candidates["sha256:aa"] = {"sha256:aa", "Photos", "/media/Photos/raw/x.cr2"};
  const auto model = makeModel();

  EXPECT_EQ(model.availabilityIssueText(),
            "Scan crash protection could not track another simultaneous scan because its safety limit was reached.");
  const auto rows = model.rows();
  ASSERT_EQ(rows.size(), 3u) << "a capacity issue keeps the rows";
  EXPECT_EQ(rows[0].exitCountText, "2 unexpected exits in the past 7 days");
  EXPECT_EQ(rows[0].scanLocation, "/media/Photos");
  EXPECT_EQ(rows[0].lastObservedItem, "/media/Photos/raw/x.cr2");
  EXPECT_EQ(rows[0].latestError, "Input/output error");
  EXPECT_EQ(rows[0].concurrentScansText,
            "Other scans were active during the latest exit: Backup, Music, and Docs. Quorrel cannot tell which "
            "scan, if any, was related to the exit.");
  EXPECT_TRUE(rows[0].canExclude);
  EXPECT_EQ(rows[0].excludeHelp, "Add the exact last-observed path to Custom Exclusions and clear this warning.");
  EXPECT_EQ(rows[0].allowTitle, "Allow Next Scan");

  EXPECT_EQ(rows[1].exitCountText, "1 unexpected exit in the past 7 days");
  EXPECT_EQ(rows[1].lastObservedItem, "Not available");
  EXPECT_EQ(rows[1].latestError, "No crash error was available.");
  // The text is absent, not empty, when no other scan was active.
  EXPECT_FALSE(rows[1].concurrentScansText);
  EXPECT_FALSE(rows[1].canExclude);
  EXPECT_EQ(rows[1].excludeHelp, "No exact item below this scan location was recorded.");
  EXPECT_TRUE(rows[1].isNextAttemptAllowed);
  EXPECT_EQ(rows[1].allowTitle, "Next Scan Allowed");

  EXPECT_EQ(rows[2].lastObservedItem, "Not available") << "a block without incidents";
  // The three-name form with its final comma is covered by the first row; two names are joined by
  // "and" alone, and one stands as it is.
  EXPECT_EQ(joinedAsList({"A", "B"}), "A and B");
  EXPECT_EQ(joinedAsList({"A"}), "A");
}

TEST_F(SafetyTabModelTest, TheExclusionIsAskedAgainConfirmedOnceAndCancelChangesNothing) {
  protection->publish({.blocks = {pausedBlock("sha256:aa", "Photos", 2, {incidentAt("/media/Photos/x", {})})},
                       .availabilityIssue = std::nullopt,
                       .oneShotOverrideTargetKeys = {}});
  protection->candidates["sha256:aa"] = {"sha256:aa", "Photos", "/media/Photos/x"};
  auto model = makeModel();

  model.requestExclusion("sha256:aa");
  ASSERT_TRUE(model.confirmation());
  EXPECT_EQ(model.confirmation()->title, "Exclude the last-observed item?");
  EXPECT_EQ(model.confirmation()->message,
            "Quorrel will add this exact path to Custom Exclusions and clear the warning for Photos. Any retained "
            "scan for that location will close so the exclusion applies to its next scan:\n\n/media/Photos/x");
  // Dismissing drops the pending question without a call to the protection, so the log is still
  // empty.
  model.dismissConfirmation();
  EXPECT_FALSE(model.confirmation());
  EXPECT_TRUE(protection->calls.empty());

  model.requestExclusion("sha256:aa");
  EXPECT_EQ(model.confirmation()->confirmTitle, "Exclude Item and Clear Warning");
  model.confirm();
  // The first confirm uses up the pending question, so a second click finds none and the path is
  // excluded once.
  model.confirm();
  EXPECT_EQ(protection->calls, std::vector<std::string>{"exclude /media/Photos/x"});
  EXPECT_FALSE(model.confirmation());

  protection->candidates.clear();  // the location's source went, or the coordinator did
  model.requestExclusion("sha256:aa");
  EXPECT_FALSE(model.confirmation()) << "a candidate gone before the click opens nothing";
}

// The label and the crash's path come from the disk: shown escaped, acted on by their bytes.
TEST_F(SafetyTabModelTest, EvidenceReadsThroughTheDisplayHelperAndTheExclusionKeepsItsBytes) {
  // Holds a right-to-left override, which would reorder the text on screen, and a newline, which
  // would split the path over two lines.
  const std::string path = "/media/Ph\u202Eotos/a\nb";
  protection->publish({.blocks = {pausedBlock("sha256:aa", "Ph\u202Eotos", 2, {incidentAt(path, "bad\x1B[2J")})},
                       .availabilityIssue = std::nullopt,
                       .oneShotOverrideTargetKeys = {}});
  protection->candidates["sha256:aa"] = {"sha256:aa", "Ph\u202Eotos", path};
  auto model = makeModel();
  const auto rows = model.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "Ph\\u{202E}otos");
  EXPECT_EQ(rows[0].lastObservedItem, "/media/Ph\\u{202E}otos/a\\nb");
  EXPECT_EQ(rows[0].latestError, "bad\\u{1B}[2J");
  model.requestExclusion("sha256:aa");
  ASSERT_TRUE(model.confirmation());
  EXPECT_TRUE(model.confirmation()->message.ends_with(":\n\n/media/Ph\\u{202E}otos/a\\nb"));
  model.confirm();
  // The same path as above without any escaping; the spelled-out form would name a different file.
  EXPECT_EQ(protection->calls, std::vector<std::string>{"exclude " + path});
}

TEST_F(SafetyTabModelTest, ClearingOneLocationAndAllHistoryAreConfirmedFirst) {
  protection->publish(
      {.blocks = {pausedBlock("sha256:aa", "Photos", 2, {})}, .availabilityIssue = {}, .oneShotOverrideTargetKeys = {}});
  auto model = makeModel();
  int redraws = 0;
  const auto token = model.changed.subscribe([&] { ++redraws; });

  // Takes effect without a confirmation, and the row shows it at once because the model reads the
  // updated snapshot.
  model.allowNextAttempt("sha256:aa");
  EXPECT_TRUE(model.rows().front().isNextAttemptAllowed);
  model.requestHistoryClear("sha256:aa");
  EXPECT_EQ(model.confirmation()->message,
            "This lets Photos scan normally again. It does not change files or add an exclusion.");
  model.confirm();
  EXPECT_TRUE(model.rows().empty()) << "the row and its allowance go together";

  model.requestClearAllHistory();
  EXPECT_EQ(model.confirmation()->title, "Clear all scan-safety history?");
  // The first request is dropped, so the single "clear all" in the log must come from the second.
  model.dismissConfirmation();
  model.requestClearAllHistory();
  model.confirm();
  EXPECT_EQ(protection->calls, (std::vector<std::string>{"allow sha256:aa", "clear sha256:aa", "clear all"}));
  // Just more than zero: how often the tab redraws for one change is left open.
  EXPECT_GT(redraws, 0);
}

}  // namespace
}  // namespace quorrel
