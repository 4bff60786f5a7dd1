/*
 * Checks the performance report from its number formats up to the saved file. The text tests split
 * a report into lines and compare exact columns, so a change of padding or precision fails them.
 * The file tests work in temporary folders, with modification times and the current time set by
 * hand, so neither the order of pruning nor the file name depends on the clock.
 */
#include "Quorrel/tray/PerformanceReport.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryDirectory;

// getline drops the line breaks and gives no extra line after a final one, so a trailing newline
// has to be checked on the text itself.
std::vector<std::string> reportLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Gives `path` the modification time `secondsSinceEpoch`.
void setModified(const std::string& path, long secondsSinceEpoch) {
  const timeval times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
  // lutimes changes a symbolic link itself and not its target. The function returns void because
  // gtest's ASSERT macros require it.
  ASSERT_EQ(::lutimes(path.c_str(), times), 0);
}

std::vector<std::string> names(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path().filename());
  // Directory iteration has no defined order; sorting makes the result repeatable.
  std::ranges::sort(found);
  return found;
}

TEST(PerformanceReport, WritesCountsAndDurationsInTheirFixedForms) {
  for (const auto& [count, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1_000"}, {1234567, "1_234_567"}}) {
    EXPECT_EQ(formatSpanCount(count), text);
  }
  // Precision grows with the unit: whole nanoseconds, then one decimal for µs, two for ms and
  // three for s. A negative duration is shown as zero. Ten billion seconds would be 10^19 ns, more
  // than a signed 64-bit integer can hold, so the seconds must be formatted without that
  // conversion.
  const struct {
    SpanDuration duration;
    std::string text;
  } durations[] = {
      {SpanDuration::of(0ns), "0s"},
      {SpanDuration::of(999ns), "999ns"},
      {SpanDuration::of(1us), "1.0µs"},
      {SpanDuration::of(1500us), "1.50ms"},
      {SpanDuration::of(2s), "2.000s"},
      {SpanDuration{-3, 0}, "0s"},
      {SpanDuration{10'000'000'000, 0}, "10000000000s"},
  };
  for (const auto& [duration, text] : durations) {
    EXPECT_EQ(formatSpanDuration(duration), text) << text;
  }
}

TEST(PerformanceReport, LaysOutItsColumnsAndSaysWhenNoSpansWereRecorded) {
  const std::vector<std::string> empty = reportLines(makePerformanceReport({}, Timestamp{}));
  ASSERT_EQ(empty.size(), 7u) << "eight lines, the last one empty";
  EXPECT_EQ(empty[0], "Quorrel Performance Report");
  EXPECT_TRUE(empty[1].starts_with("Generated "));
  EXPECT_EQ(empty[2], std::string(96, '='));
  // 46 characters are the name column of 36 and the count column of 10, both left-aligned.
  EXPECT_EQ(empty[4].substr(0, 46), "Span                                count     ");
  // The header is 106 wide with its trailing padding, and so longer than the rules of 96.
  EXPECT_EQ(empty[4].size(), 36u + 10u + 5 * 12u);
  EXPECT_EQ(empty[5], std::string(96, '-'));
  EXPECT_EQ(empty[6], "(no spans recorded)");
  EXPECT_TRUE(makePerformanceReport({}, Timestamp{}).ends_with("(no spans recorded)\n"));

  // The row does not follow the order of these fields: the 1ns value is not printed, and the 3s
  // value moves to the last column. The name of 40 overruns its 36, so the count follows it
  // without a space.
  Instrumentation::SpanReport longName{std::string(40, 'x'), 1234, 2s, 1ns, 3s, 1ms, 1ms, 2ms};
  const std::vector<std::string> rows = reportLines(makePerformanceReport({longName}, Timestamp{}));
  EXPECT_EQ(rows[6], std::string(40, 'x') + "1_234     2.000s      1.00ms      1.00ms      2.00ms      3.000s      ")
      << "a long name is not cut and shifts its row";
}

TEST(PerformanceReport, KeepsTheFiftyNewestReportsAndNothingElseIsTouched) {
  const TemporaryDirectory folder;
  // Times rise with the index, so perf-1000 is the oldest and perf-1059 the newest. Keeping 50 of
  // the 60 removes perf-1000 to perf-1009.
  for (int index = 0; index < 60; ++index) {
    const std::string name = "perf-" + std::to_string(1000 + index) + ".txt";
    setModified(folder.writeFile(name, "r"), 1'000'000 + index);
  }
  // These names only resemble a report's: no digits, a letter among them, another name, a leading
  // dot. Being older than each report, they would be the first to go if they were counted.
  for (const char* other : {"perf-.txt", "perf-12a.txt", "notes.txt", ".perf-1.txt"}) {
    setModified(folder.writeFile(other, "x"), 1);
  }
  testing::makeDirectory(folder / "perf-7.txt");
  // The link has a valid report name but is neither counted nor removed. Its target is among the
  // files pruned, so it is left dangling, and the folder listing still shows it.
  ASSERT_EQ(::symlink("perf-1000.txt", (folder / "perf-8.txt").c_str()), 0);

  const auto removed = prunePerformanceReports(folder.path(), 50);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->size(), 10u);
  const std::vector<std::string> left = names(folder.path());
  // The name test looks at the name alone, so the folder perf-7.txt and the link perf-8.txt match
  // it as well.
  EXPECT_EQ(std::ranges::count_if(left, [](const std::string& name) { return isPerformanceReportFileName(name); }),
            50 + 2) << "50 reports, the folder and the symbolic link";
  for (const char* kept : {"perf-1059.txt", "perf-1010.txt", "perf-.txt", "perf-12a.txt", "notes.txt", ".perf-1.txt"}) {
    EXPECT_TRUE(std::ranges::find(left, kept) != left.end()) << kept;
  }
  EXPECT_TRUE(std::ranges::find(left, "perf-1009.txt") == left.end()) << "the oldest go";
}

TEST(PerformanceReport, SavesIntoTheLogsFolderOrSaysWhyNot) {
  const TemporaryDirectory home;
  const Timestamp now{std::chrono::seconds(1'797'000'000)};
  // None of these folders exists yet, so saving has to create the whole chain. The file name
  // carries the given time in whole seconds.
  const std::string logs = home / "state/Quorrel/Logs";
  const PerformanceReportOutcome saved = savePerformanceReport(logs, performanceReportSpanSource(), now);
  EXPECT_EQ(saved, (PerformanceReportOutcome{"Performance report saved", logs + "/perf-1797000000.txt"}));
  std::ifstream written(logs + "/perf-1797000000.txt");
  std::string firstLine;
  std::getline(written, firstLine);
  EXPECT_EQ(firstLine, "Quorrel Performance Report");

  // A regular file where a parent folder should be makes the creation fail whatever the user's
  // permissions, even for root.
  const std::string blocked = home.writeFile("file-not-folder");
  const PerformanceReportOutcome refused = savePerformanceReport(blocked + "/Logs", {}, now);
  EXPECT_EQ(refused.message, "Could not create log directory");
  EXPECT_TRUE(refused.informativeText.starts_with(blocked + "/Logs\n")) << refused.informativeText;
}

}  // namespace
}  // namespace quorrel
