/*
 * Tests the bar that splits a volume's capacity into bands, along with its selection, its note and
 * its palette setting. One helper supplies the accounting figures, and the tests change single
 * fields to reach the edge cases. Widths are computed from a band together with the result it came
 * from, so both must belong to the same figures.
 */
#include "Quorrel/storage/StorageAccountingBarModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorrel {
namespace {

using Bar = StorageAccountingBarModel;

// The figures add up to 1000: 600 scanned, 100 unexplained and 300 free, with the purgeable one
// absent. The total is a parameter so that it can be missing or 0.
StorageAccountingResult barResult(std::optional<std::int64_t> total) {
  StorageAccountingResult result;
  result.totalCapacityBytes = total;
  result.indexedAllocatedBytes = 600;
  result.estimatedPurgeableBytes = std::nullopt;
  result.systemSharedOrUnexplainedBytes = 100;
  result.basicFreeBytes = 300;
  return result;
}

TEST(StorageAccountingBarModelTest, FourBandsInOrderAndTheirShareOfTheWidth) {
  const StorageAccountingResult result = barResult(1000);
  const auto bands = Bar::bands(result);
  std::vector<std::string> ids;
  std::vector<std::int64_t> bytes;
  for (const StorageBand& band : bands) {
    ids.push_back(band.id);
    bytes.push_back(band.bytes);
  }
  // The order is part of the contract: the checks below pick bands by index.
  EXPECT_EQ(ids, (std::vector<std::string>{"scanned", "purgeable", "unexplained", "free"}));
  EXPECT_EQ(bytes, (std::vector<std::int64_t>{600, 0, 100, 300})) << "an absent figure is 0";
  // 600 of 1000 bytes take 300 of 500 points.
  EXPECT_DOUBLE_EQ(Bar::segmentWidth(bands[0], result, 500), 300);
  EXPECT_EQ(Bar::segmentAccessibilityLabel(bands[1]), "Purgeable, Estimated");
  EXPECT_EQ(Bar::legendAccessibilityLabel(bands[2]), "Unexplained, Not attributable, 100 bytes");

  // With no total, or a total of 0, there is no share to compute, and a division would give no
  // usable width.
  for (const std::optional<std::int64_t> total : {std::optional<std::int64_t>(), std::optional<std::int64_t>(0)}) {
    for (const StorageBand& band : Bar::bands(barResult(total))) {
      EXPECT_EQ(Bar::segmentWidth(band, barResult(total), 500), 0) << band.id;
    }
  }
  // A layout may pass a width that is not yet usable; the result must then be 0 and not NaN or
  // infinity.
  for (const double width : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(Bar::segmentWidth(bands[0], result, width), 0) << width;
  }
  // Plain arithmetic would give -5 / 1000 * 500 = -2.5, so a negative figure must be cut off at 0.
  StorageAccountingResult negative = result;
  negative.indexedAllocatedBytes = -5;
  EXPECT_EQ(Bar::segmentWidth(Bar::bands(negative)[0], negative, 500), 0);
}

// A click on the selected band clears the selection, while a click on another one moves it.
TEST(StorageAccountingBarModelTest, ClicksToggleAndOtherUsedHighlightsTwoBands) {
  using Selection = std::optional<std::string>;
  struct Case {
    Selection before;
    std::string clicked;
    Selection after;
  };
  // In the third row purgeable is already highlighted as part of otherUsed, but it is not the
  // selection itself, so the click selects it and does not clear.
  const std::vector<Case> cases{
      {std::nullopt, "purgeable", "purgeable"},
      {"purgeable", "purgeable", std::nullopt},
      {"otherUsed", "purgeable", "purgeable"},
      {"free", "scanned", "scanned"},
  };
  for (const Case& tested : cases) {
    EXPECT_EQ(Bar::toggledSelection(tested.before, tested.clicked), tested.after) << tested.clicked;
  }
  // No band has the id otherUsed; it stands for these two.
  EXPECT_EQ(Bar::highlightedBandIDs("otherUsed"), (std::set<std::string>{"purgeable", "unexplained"}));
  EXPECT_EQ(Bar::highlightedBandIDs("free"), (std::set<std::string>{"free"}));
  EXPECT_TRUE(Bar::highlightedBandIDs(std::nullopt).empty());
}

TEST(StorageAccountingBarModelTest, OpportunisticNoteAndPaletteSetting) {
  StorageAccountingResult result = barResult(1000);
  EXPECT_EQ(Bar::opportunisticNote(result), std::nullopt);
  // Sizes use decimal units, so 2000 bytes read as 2 KB.
  result.opportunisticAvailableBytes = 2000;
  EXPECT_TRUE(Bar::opportunisticNote(result)->starts_with("2 KB is available for opportunistic use."));

  const auto defaults = UserDefaults::open("storage-bar-test", {});
  EXPECT_FALSE(Bar::colorBlindPalette(*defaults));
  Bar::setColorBlindPalette(*defaults, true);
  // Reads the stored value by its key, because a changed key would lose the choice users have
  // already saved.
  EXPECT_EQ(defaults->boolValue("quorrel.storage.colorBlindPalette"), true);
  EXPECT_TRUE(Bar::colorBlindPalette(*defaults));
}

}  // namespace
}  // namespace quorrel
