/*
 * Checks the wording of the crash loop warning and the decision behind its buttons, with no window
 * involved. A block describing one paused scan goes through forBlock, and the informative text
 * that comes back is cut at blank lines, so the tests can compare it paragraph by paragraph. The
 * order is exits, last item, last error, other active scans if there were any, then the choices.
 */
#include "Quorrel/crashloop/ScanCrashLoopWarningModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Quorrel/crashloop/CrashLoopTestSupport.h"

namespace quorrel {
namespace {

// Cuts at each pair of line feeds and keeps single ones, so "Last item observed:\n/x" stays one
// paragraph. The tail after the last separator is added even when empty, so the result holds at
// least one entry.
std::vector<std::string> crashLoopParagraphs(const std::string& text) {
  std::vector<std::string> paragraphs;
  std::size_t start = 0;
  for (std::size_t end = text.find("\n\n"); end != std::string::npos; end = text.find("\n\n", start)) {
    paragraphs.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  paragraphs.push_back(text.substr(start));
  return paragraphs;
}

// The session count is independent of the incident list: a block can claim 1,234 sessions while
// holding one incident. That incident supplies the path and error, and the concurrent targets are
// labelled "Disk 1", "Disk 2" and so on.
ScanCrashLoopBlock crashLoopBlockOf(std::int64_t sessions, std::optional<std::string> path,
                                    std::optional<std::string> error, int concurrentCount) {
  ScanCrashLoopIncident newest = testing::crashLoopIncident("photos", testing::crashLoopUuid(2), 0);
  newest.lastObservedPath = std::move(path);
  newest.lastObservedErrorMessage = std::move(error);
  ScanCrashLoopBlock block{testing::crashLoopTarget("photos", "Photo Library"), sessions, {newest}, {}};
  for (int index = 1; index <= concurrentCount; ++index) {
    block.concurrentTargets.push_back(testing::crashLoopTarget("k" + std::to_string(index), "Disk " + std::to_string(index)));
  }
  return block;
}

TEST(ScanCrashLoopWarningModelTest, TellsTheEvidenceInFourParagraphs) {
  const auto paragraphs = crashLoopParagraphs(
      ScanCrashLoopWarningModel::forBlock(crashLoopBlockOf(2, "/Volumes/photos/a.raw", "Input/output error", 0))
          .informativeText);
  EXPECT_EQ(paragraphs, (std::vector<std::string>{
                            "Quorrel ended unexpectedly in 2 sessions during the last 7 days while Photo Library was "
                            "being scanned. This does not prove that the location or last item caused the exits.",
                            "Last item observed:\n/Volumes/photos/a.raw",
                            "Last recorded scan error:\nInput/output error",
                            "Keep the scan paused, allow one attempt, or review the local evidence in Safety "
                            "settings."}));
}

TEST(ScanCrashLoopWarningModelTest, NamesAtMostFourConcurrentScansAndSaysWhatIsMissing) {
  // Six concurrent scans go in and four names come out, with no hint of the other two. The count
  // of 1234 also shows the thousands separator.
  const auto paragraphs = crashLoopParagraphs(
      ScanCrashLoopWarningModel::forBlock(crashLoopBlockOf(1234, std::nullopt, std::nullopt, 6)).informativeText);
  ASSERT_EQ(paragraphs.size(), 5u);
  EXPECT_TRUE(paragraphs[0].starts_with("Quorrel ended unexpectedly in 1,234 sessions")) << paragraphs[0];
  EXPECT_EQ(paragraphs[1], "Last item observed:\nNo item path was available.");
  EXPECT_EQ(paragraphs[2], "Last recorded scan error:\nNo scan error was recorded before the app exited.");
  EXPECT_EQ(paragraphs[3],
            "Other scans were active in the most recent session: Disk 1, Disk 2, Disk 3, Disk 4. Quorrel cannot "
            "determine which concurrent scan was responsible.");

  // With the incident list emptied, the text must fall back to the same wording as an incident
  // without a path.
  ScanCrashLoopBlock noIncidents = crashLoopBlockOf(2, "/x", "y", 0);
  noIncidents.incidents.clear();
  EXPECT_NE(ScanCrashLoopWarningModel::forBlock(noIncidents).informativeText.find("No item path was available."),
            std::string::npos);
}

// A file name may hold a line feed and a label a right-to-left override; neither may reshape the
// warning's paragraphs or reorder its sentence.
TEST(ScanCrashLoopWarningModelTest, ShowsNamesPathsAndErrorsFromTheDiskThroughTheDisplayHelper) {
  // Left raw, the two line feeds in the path would split its paragraph in two and make six in
  // total, so the count of five below already depends on the escaping.
  ScanCrashLoopBlock block = crashLoopBlockOf(2, "/Volumes/photos/a\n\nb.raw", "bad\u202Ename", 1);
  block.target.displayLabel = "Fotos\u202E";
  block.concurrentTargets[0].displayLabel = "\u05D3\u05D9\u05E1\u05E7";
  const auto paragraphs = crashLoopParagraphs(ScanCrashLoopWarningModel::forBlock(block).informativeText);
  ASSERT_EQ(paragraphs.size(), 5u);
  EXPECT_NE(paragraphs[0].find("while Fotos\\u{202E} was being scanned"), std::string::npos)
      << paragraphs[0];
  EXPECT_EQ(paragraphs[1], "Last item observed:\n/Volumes/photos/a\\n\\nb.raw");
  EXPECT_EQ(paragraphs[2], "Last recorded scan error:\nbad\\u{202E}name");
  // A right-to-left label without control characters is kept as it is but wrapped in U+2068 and
  // U+2069, which stop it from reordering the sentence around it.
  EXPECT_NE(paragraphs[3].find("session: \u2068\u05D3\u05D9\u05E1\u05E7\u2069. Quorrel"), std::string::npos)
      << paragraphs[3];
}

TEST(ScanCrashLoopWarningModelTest, MapsEachButtonToItsDecisionAndAnyOtherAnswerToKeepPaused) {
  EXPECT_EQ(ScanCrashLoopWarningModel::decision(0), ScanCrashLoopWarningDecision::keepPaused);
  EXPECT_EQ(ScanCrashLoopWarningModel::decision(1), ScanCrashLoopWarningDecision::tryOnce);
  EXPECT_EQ(ScanCrashLoopWarningModel::decision(2), ScanCrashLoopWarningDecision::reviewSafetySettings);
  EXPECT_EQ(ScanCrashLoopWarningModel::decision(std::nullopt), ScanCrashLoopWarningDecision::keepPaused);
  // The buttons are numbered 0 to 2, so 7 stands for an index that no button has.
  EXPECT_EQ(ScanCrashLoopWarningModel::decision(7), ScanCrashLoopWarningDecision::keepPaused);
}

}  // namespace
}  // namespace quorrel
