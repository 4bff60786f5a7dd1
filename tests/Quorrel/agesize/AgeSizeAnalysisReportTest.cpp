/*
 * Tests the age and size analysis without any window: labels, colour scale, report, content state
 * and request trigger. Most report tests start from the empty fixture result, fill a few cells or
 * bins, and wrap a shared copy in one report per metric. The report then derives texts,
 * intensities, enablement and arrow key steps from that copy. The remaining tests call free
 * functions directly, or feed the trigger a sequence of states in which the order matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Quorrel/agesize/AgeSizeAnalysisReport.h"
#include "Quorrel/agesize/AgeSizeAnalysisViewer.h"
#include "Quorrel/agesize/AgeSizeBucketLabels.h"
#include "platform/format/ByteCountFormatter.h"
#include "tests/Quorrel/agesize/AgeSizeAnalysisFixture.h"

namespace quorrel {
namespace {

using testing::emptyAgeSizeResult;
using testing::setAgeSizeCell;

constexpr std::int64_t kDay = 86'400;

TEST(AgeSizeBucketLabelsTest, DurationsTruncateToDaysMonthsAndYears) {
  // Months count 30 days and years 365, both rounded down: 364 days give 364 / 30 = 12mo, 729 days
  // give 1y, and 65,536 days give 65,536 / 365 = 179y. Anything shorter than a day, even 0, still
  // reads as 1d.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "1d"}, {86'399, "1d"}, {kDay, "1d"}, {29 * kDay, "29d"}, {30 * kDay, "1mo"},
      {364 * kDay, "12mo"}, {365 * kDay, "1y"}, {729 * kDay, "1y"}, {65'536 * kDay, "179y"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(ageDurationLabel(seconds), text) << seconds;
  }
}

TEST(AgeSizeBucketLabelsTest, EngineBinsReadInBothForms) {
  const auto& ages = AgeSizeAnalysisBins::ageBins();
  const auto& sizes = AgeSizeAnalysisBins::sizeBins();
  struct Case {
    std::string full, compact, actualFull, actualCompact;
  };
  // Age bin 0 holds the future files, so the bins with real ages start at index 1. The flag passed
  // to the label functions picks the compact form.
  const Case cases[] = {
      {"Less than 1d old", "<1d", ageBinLabel(ages[1], false), ageBinLabel(ages[1], true)},
      {"1d to 2d old", "1d–2d", ageBinLabel(ages[2], false), ageBinLabel(ages[2], true)},
      {"16d to 1mo old", "16d–1mo", ageBinLabel(ages[6], false), ageBinLabel(ages[6], true)},
      {"8mo to 1y old", "8mo–1y", ageBinLabel(ages[10], false), ageBinLabel(ages[10], true)},
      {"At least 179y old", "≥179y", ageBinLabel(ages.back(), false), ageBinLabel(ages.back(), true)},
      {"Future", "Future", ageBinLabel(ages[0], false), ageBinLabel(ages[0], true)},
      {"Zero KB", "Zero KB", sizeBinLabel(sizes[0], false), sizeBinLabel(sizes[0], true)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.actualFull, c.full);
    EXPECT_EQ(c.actualCompact, c.compact);
  }
  // The full form names the upper bound as exclusive; the compact one drops the space between
  // number and unit.
  EXPECT_EQ(sizeBinLabel(sizes[1], false), formatFileByteCount(1) + " to less than " + formatFileByteCount(1024));
  EXPECT_EQ(sizeBinLabel(sizes[1], true), "1byte–1KB");
  // The future test wins over any bounds; a lower bound below a day reads one day.
  EXPECT_EQ(ageBinLabel({"x", 10, 20, true}, true), "Future");
  EXPECT_EQ(ageBinLabel({"x", 5, 2 * kDay, false}, true), "1d–2d");
  // Only a stored lower bound of 0 reads as "below"; a negative one is raised to 0 but still a range.
  EXPECT_EQ(sizeBinLabel({"x", -5, 1000, }, true), "Zero KB–1KB");
  // A size bin from 0 uses the short "<" even in the full form, unlike the age label "Less than 1d
  // old".
  EXPECT_EQ(sizeBinLabel({"x", 0, 4096}, false), "<4KB");
}

TEST(AgeSizeDensityScaleTest, IntensityIsLogarithmicWithAFloorForAnyFiles) {
  const double nan = std::nan("");
  // A value or maximum that is zero, negative or NaN must give 0 before any logarithm or division
  // can spread a NaN into the colours.
  EXPECT_EQ(densityIntensity(0, 100), 0);
  EXPECT_EQ(densityIntensity(-1, 100), 0);
  EXPECT_EQ(densityIntensity(nan, 100), 0);
  EXPECT_EQ(densityIntensity(5, 0), 0);
  EXPECT_EQ(densityIntensity(5, nan), 0);
  EXPECT_EQ(densityIntensity(100, 100), 1);
  // The plain formula gives log(2) / log(1e12 + 1), about 0.025, which would be nearly invisible;
  // the floor lifts it to 0.12.
  EXPECT_EQ(densityIntensity(1, 1e12), 0.12);
  // A value above the maximum is capped at 1.
  EXPECT_EQ(densityIntensity(500, 100), 1);
  // The formula is log(1 + value) / log(1 + maximum), here log(10) / log(100) = 0.5.
  EXPECT_NEAR(densityIntensity(9, 99), std::log(10) / std::log(100), 1e-12);
}

TEST(AgeSizeDensityScaleTest, ColourRunsAlongTheStopsOnTheShorterHueArc) {
  for (const AgeSizeMetric metric : kAgeSizeMetrics) {
    // Five stops span 0 to 1. Intensities below the range, and NaN, fall back to the first stop.
    EXPECT_EQ(densityScaleColor(metric, 1), densityScaleStops(metric)[4]);
    EXPECT_EQ(densityScaleColor(metric, 0), densityScaleStops(metric)[0]);
    EXPECT_EQ(densityScaleColor(metric, -3), densityScaleStops(metric)[0]);
    EXPECT_EQ(densityScaleColor(metric, std::nan("")), densityScaleStops(metric)[0]);
  }
  // File count, stops 2 (hue 330) and 3 (hue 15): halfway goes through 352.5, not 172.5.
  const OKLCh middle = densityScaleColor(AgeSizeMetric::fileCount, 0.625);
  // 0.625 * 4 = 2.5, so the colour lies midway between stops 2 and 3. Hue 15 counts as 375 on the
  // short arc, and (330 + 375) / 2 = 352.5.
  EXPECT_NEAR(middle.h, 352.5, 1e-9);
  EXPECT_NEAR(middle.l, 0.67, 1e-9);
  // Every stop is light enough that black contrasts more than white, at both ends.
  for (const AgeSizeMetric metric : kAgeSizeMetrics) {
    EXPECT_TRUE(prefersDarkText(metric, 0));
    EXPECT_TRUE(prefersDarkText(metric, 1));
  }
}

TEST(AgeSizeAnalysisReportTest, CellsTakeTheirTextColourAndEnablementFromTheWholeGrid) {
  auto result = emptyAgeSizeResult();
  // Arguments after the result are row (age), column (size), files and bytes. The two maxima sit
  // in different cells so that mixing up the metrics would show.
  setAgeSizeCell(result, 0, 3, 4, 4'000);          // future files
  setAgeSizeCell(result, 2, 1, 999, 0);            // files with no allocated bytes
  setAgeSizeCell(result, 2, 2, 1'000, 2'000'000);  // the byte maximum
  setAgeSizeCell(result, 3, 2, 1'500'000, 1'000);  // the count maximum
  const auto shared = std::make_shared<const AgeSizeAnalysisResult>(result);
  const AgeSizeAnalysisReport bytes(shared, AgeSizeMetric::allocatedBytes);
  const AgeSizeAnalysisReport counts(shared, AgeSizeMetric::fileCount);

  // Each report finds the maximum for its own metric over the shared result.
  EXPECT_EQ(bytes.maximum(), 2'000'000);
  EXPECT_EQ(counts.maximum(), 1'500'000);
  EXPECT_EQ(bytes.cell({2, 2}).intensity, 1);
  EXPECT_EQ(bytes.cell({2, 2}).text, "2MB");
  const auto zeroBytes = bytes.cell({2, 1});
  EXPECT_EQ(zeroBytes.value, 0);
  // Enablement follows the file count, not the metric shown: 999 files with no bytes can still be
  // picked as a filter.
  EXPECT_TRUE(zeroBytes.enabled);
  EXPECT_EQ(zeroBytes.text, "Zero KB");
  // Counts are written out up to 999 and shortened with one decimal from 1,000 on.
  EXPECT_EQ(counts.cell({2, 1}).text, "999");
  EXPECT_EQ(counts.cell({2, 2}).text, "1.0K");
  EXPECT_EQ(counts.cell({3, 2}).text, "1.5M");
  EXPECT_EQ(counts.cell({3, 2}).intensity, 1);
  // Four files against 1,500,000 give log(5) / log(1,500,001), about 0.113, so the floor of 0.12
  // applies.
  EXPECT_GE(counts.cell({0, 3}).intensity, 0.12);

  const auto future = bytes.cell({0, 3});
  // The future row is disabled although this cell holds four files; age bin 0 is not offered as a
  // filter.
  EXPECT_FALSE(future.enabled);
  EXPECT_EQ(future.hint, "Informational");
  EXPECT_EQ(future.help, AgeSizeAnalysisReport::futureCellHelp);
  const auto empty = bytes.cell({5, 5});
  EXPECT_FALSE(empty.enabled);
  EXPECT_TRUE(empty.text.empty());
  const auto busy = bytes.cell({2, 2});
  EXPECT_EQ(busy.hint, AgeSizeAnalysisReport::applyHint);
  // The accessible label uses the full bin names and both measures whatever the metric, while the
  // cell text above is the compact "2MB".
  EXPECT_EQ(busy.accessibilityLabel, "1d to 2d old, " + sizeBinLabel(result.sizeBins[2].definition, false) +
                                         ": 1,000 files, 2 MB");
  EXPECT_EQ(busy.help, busy.accessibilityLabel);
}

TEST(AgeSizeAnalysisReportTest, ArrowKeysSkipEmptyCellsAndFutureRowsAndStopAtTheEdge) {
  auto result = emptyAgeSizeResult();
  setAgeSizeCell(result, 0, 4, 1, 10);  // future row
  setAgeSizeCell(result, 1, 4, 1, 10);
  setAgeSizeCell(result, 1, 9, 1, 10);
  setAgeSizeCell(result, 6, 4, 1, 10);
  const AgeSizeAnalysisReport report(std::make_shared<const AgeSizeAnalysisResult>(result), AgeSizeMetric::fileCount);
  using P = AgeSizeDensityPosition;
  using K = AgeSizeArrowKey;
  // A step stays in its row or column and jumps to the nearest enabled cell: down from {1, 4}
  // passes rows 2 to 5 and lands on {6, 4}. With no such cell the answer is nullopt, not the
  // starting position.
  const std::tuple<P, K, std::optional<P>> cases[] = {
      {P{1, 4}, K::right, P{1, 9}},
      {P{1, 9}, K::right, std::nullopt},  // nothing with files to the right
      {P{1, 9}, K::left, P{1, 4}},
      {P{1, 4}, K::down, P{6, 4}},
      {P{1, 4}, K::up, std::nullopt},  // only the future row lies above
      {P{6, 4}, K::up, P{1, 4}},
      {P{6, 4}, K::down, std::nullopt},
  };
  for (const auto& [from, key, expected] : cases) {
    EXPECT_EQ(report.step(from, key), expected) << from.row << "," << from.column << " key " << static_cast<int>(key);
  }
  // A default result has no bins, so {0, 0} is already outside the grid and step has to cope with
  // that.
  const AgeSizeAnalysisReport empty(std::make_shared<const AgeSizeAnalysisResult>(), AgeSizeMetric::fileCount);
  EXPECT_EQ(empty.step({0, 0}, K::right), std::nullopt);
}

TEST(AgeSizeAnalysisReportTest, DistributionsScaleToTheirOwnMaximumInEachMetric) {
  auto result = emptyAgeSizeResult();
  // The distributions read the measures stored on the bins, so the density cells can stay empty
  // here.
  result.ageBins[0].measure = {50, 5'000, false};  // future: never a filter
  result.ageBins[3].measure = {10, 0, false};
  result.ageBins[4].measure = {5, 1'000, false};
  result.sizeBins[7].measure = {1, 8'000'000, false};
  result.sizeBins[8].measure = {2, 2'000'000, false};
  const auto shared = std::make_shared<const AgeSizeAnalysisResult>(result);

  const auto bytesAges = AgeSizeAnalysisReport(shared, AgeSizeMetric::allocatedBytes).ageRows();
  const auto countAges = AgeSizeAnalysisReport(shared, AgeSizeMetric::fileCount).ageRows();
  const auto bytesSizes = AgeSizeAnalysisReport(shared, AgeSizeMetric::allocatedBytes).sizeRows();
  const auto countSizes = AgeSizeAnalysisReport(shared, AgeSizeMetric::fileCount).sizeRows();

  EXPECT_FALSE(bytesAges[0].enabled());
  // The future row still takes part in the scaling: its 5,000 bytes are the largest age value, so
  // its bar is full width although it is disabled.
  EXPECT_EQ(bytesAges[0].widthFraction, 1);
  EXPECT_TRUE(bytesAges[3].enabled());  // files without bytes: a grey bar, still a filter
  EXPECT_EQ(bytesAges[3].widthFraction, 0);
  EXPECT_EQ(bytesAges[3].intensity, 0);
  EXPECT_FALSE(bytesAges[5].enabled());  // no files
  // The same bin changes width with the metric: 0 of 5,000 bytes above, 10 of 50 files here.
  EXPECT_EQ(countAges[3].widthFraction, 10.0 / 50);
  EXPECT_EQ(countAges[3].figure, "10");
  EXPECT_EQ(bytesAges[4].figure, "1 KB");
  // Bin 7 leads by bytes and bin 8 by files, so the full-width bar moves when the metric changes.
  EXPECT_EQ(bytesSizes[7].widthFraction, 1);
  EXPECT_EQ(countSizes[8].widthFraction, 1);
  EXPECT_EQ(countSizes[7].widthFraction, 0.5);
  EXPECT_EQ(bytesAges[4].accessibilityLabel, bytesAges[4].label + ", 5 files, 1 KB");
  // An age row carries only an age bin and a size row only a size bin; the other side stays unset.
  EXPECT_EQ(bytesAges[4].age, result.ageBins[4].definition);
  EXPECT_FALSE(bytesAges[4].size);
  EXPECT_EQ(bytesSizes[8].size, result.sizeBins[8].definition);

  const auto none = AgeSizeAnalysisReport(std::make_shared<const AgeSizeAnalysisResult>(emptyAgeSizeResult()),
                                          AgeSizeMetric::fileCount)
                        .sizeRows();
  // With a maximum of 0 the width must come out as 0, not as the NaN of 0 / 0.
  EXPECT_TRUE(std::ranges::all_of(none, [](const auto& row) { return row.widthFraction == 0 && !row.enabled(); }));
}

TEST(AgeSizeAnalysisReportTest, CardsListsAndTheInvalidValuesLine) {
  auto result = emptyAgeSizeResult();
  result.analyzedFileCount = 12'345;
  // The negative byte total must read as zero in the card.
  result.total = {12'345, -7, false};
  InvestigationMatch big;
  big.path = "/r/big";
  big.name = "big";
  big.sizeBytes = 3'000'000;
  result.largestFiles = {big};
  const auto plain = std::make_shared<const AgeSizeAnalysisResult>(result);
  const AgeSizeAnalysisReport report(plain, AgeSizeMetric::allocatedBytes);
  EXPECT_EQ(report.filesText(), "12,345");
  EXPECT_EQ(report.allocatedText(), formatFileByteCount(0));
  EXPECT_EQ(report.largestFiles().at(0).value, "3 MB");
  EXPECT_EQ(report.invalidValuesLine(), std::nullopt);
  result.invalidModificationDateFileCount = 3;
  // The report above holds its own copy of the result, so the new count needs a new report. One
  // nonzero count is enough for the line to appear, and it then names both.
  EXPECT_EQ(AgeSizeAnalysisReport(std::make_shared<const AgeSizeAnalysisResult>(result), AgeSizeMetric::fileCount)
                .invalidValuesLine(),
            "Excluded invalid values: 0 sizes and 3 modification dates.");
}

TEST(AgeSizeAnalysisReportTest, ContentStateAndDisplayedResult) {
  using S = AgeSizeContentState;
  // The flags are scan complete, error present and result shown. They are tested in that order: an
  // unfinished scan hides even an error, an error hides a result, and a finished scan with neither
  // is still analyzing.
  const std::tuple<bool, bool, bool, S> cases[] = {
      {false, false, true, S::scanIncomplete}, {false, true, false, S::scanIncomplete},
      {true, true, true, S::unavailable},      {true, false, true, S::report},
      {true, false, false, S::analyzing},
  };
  for (const auto& [complete, error, shown, expected] : cases) {
    EXPECT_EQ(ageSizeContentState(complete, error, shown), expected);
  }
  const std::optional<AgeSizeAnalysisResult> result = emptyAgeSizeResult();
  // The pointer leads into the optional passed in, so that must outlive its use. A result counts
  // only when its scope equals the current path exactly; a parent such as "/r" does not match.
  EXPECT_EQ(ageSizeDisplayedResult(result, "/r/a", "/r/a"), &*result);
  EXPECT_EQ(ageSizeDisplayedResult(result, "/r", "/r/a"), nullptr);
  EXPECT_EQ(ageSizeDisplayedResult(result, std::nullopt, "/r/a"), nullptr);
  EXPECT_EQ(ageSizeDisplayedResult(std::nullopt, "/r/a", "/r/a"), nullptr);
}

TEST(AgeSizeAnalysisRequestTriggerTest, AsksOnCompletionVersionAndZoomOnly) {
  AgeSizeAnalysisRequestTrigger trigger;
  // Sets the state that later calls compare against, without itself asking for anything.
  trigger.shown({false, 1, "/r"});
  EXPECT_FALSE(trigger.changed({false, 1, "/r"}));
  EXPECT_TRUE(trigger.changed({true, 1, "/r"}));   // the scan completed
  // Each call also stores the state it was given, which is why repeating it returns false.
  EXPECT_FALSE(trigger.changed({true, 1, "/r"}));
  EXPECT_FALSE(trigger.changed({false, 1, "/r"}));  // no longer complete: nothing
  // A new version asks even while the scan is incomplete; only the completion flag works in one
  // direction.
  EXPECT_TRUE(trigger.changed({false, 2, "/r"}));   // a new snapshot
  EXPECT_TRUE(trigger.changed({false, 2, "/r/a"}));  // a new zoom
}

}  // namespace
}  // namespace quorrel
