/*
 * Checks when the legend for free and otherwise used space appears for a treemap, and which
 * entries it then lists. One test varies the view and the render key given to the factory, the
 * other builds contents directly and reads their entries.
 */
#include "Quorrel/viewer/window/CapacitySpaceLegendContent.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(CapacitySpaceLegendContent, ShowsForTheTreemapRenderOfTheFolderShownWithCapacity) {
  TreemapLayoutKey key;
  key.zoomedPath = "/data";
  key.freeSpaceBytes = 4'000'000'000;
  key.unscannedSpaceBytes = 0;
  struct Case {
    bool treemap;
    bool render;
    std::string zoomed;
    std::int64_t free, otherUsed;
    bool shown;
  } cases[] = {
      {true, true, "/data", 4'000'000'000, 0, true},
      {true, true, "/data", 0, 1, true},
      {true, true, "/data", 0, 0, false},
      {false, true, "/data", 4'000'000'000, 1, false},  // another visualisation
      {true, false, "/data", 4'000'000'000, 1, false},
      {true, true, "/data/sub", 4'000'000'000, 1, false},  // zoomed, before the new render
  };
  for (const auto& c : cases) {
    key.freeSpaceBytes = c.free;
    key.unscannedSpaceBytes = c.otherUsed;
    // A null key stands for having no treemap render. In the last row the key still says /data
    // while the view shows /data/sub, so there is no legend until both paths agree.
    EXPECT_EQ(CapacitySpaceLegendContent::of(c.treemap, c.render ? &key : nullptr, c.zoomed).has_value(), c.shown)
        << c.treemap << c.render << c.zoomed << c.free << c.otherUsed;
  }
}

TEST(CapacitySpaceLegendContent, EntriesNameOnlyTheTilesPresentOtherUsedFirst) {
  using EntryKind = CapacitySpaceLegendContent::EntryKind;
  // The fields are other used bytes, free bytes and style; sizes print in decimal units, so
  // 12'000'000'000 reads 12 GB.
  const CapacitySpaceLegendContent both{12'000'000'000, 40'000'000'000, FreeSpaceStyle::polkaDot};
  const auto entries = both.entries();
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0], (CapacitySpaceLegendContent::Entry{EntryKind::otherUsed, "Other used \xC2\xB7 12 GB (estimated)",
                                                           "Occupied, not mapped to scanned files"}));
  EXPECT_EQ(entries[1], (CapacitySpaceLegendContent::Entry{EntryKind::free, "Free \xC2\xB7 40 GB", "Available for new files"}));
  const CapacitySpaceLegendContent freeOnly{0, 40'000'000'000, FreeSpaceStyle::solid};
  ASSERT_EQ(freeOnly.entries().size(), 1U);
  EXPECT_EQ(freeOnly.entries()[0].kind, EntryKind::free);
}

}  // namespace
}  // namespace quorrel
