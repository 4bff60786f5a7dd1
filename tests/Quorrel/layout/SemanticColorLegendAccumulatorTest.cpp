/*
 * Checks how colour descriptors collected from treemap items are merged into legend entries.
 * Descriptors sharing a bucket become one entry whose label joins their distinct names, and the
 * entries come out sorted by bucket identifier. Callers choose per request whether the entry for
 * unknown items is included.
 */
#include "Quorrel/layout/SemanticColorLegendAccumulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/layout/SemanticColorPolicy.h"

namespace quorrel {
namespace {

SemanticColorDescriptor folderBucket(int slot, std::string name, double lightness = 0.5) {
  return {"folder.slot." + std::to_string(slot), {lightness, 0.1, 20, 1}, std::move(name), "folder", false, false};
}

std::vector<std::string> bucketIDs(const std::vector<SemanticColorDescriptor>& entries) {
  std::vector<std::string> ids;
  for (const auto& entry : entries) {
    ids.push_back(entry.bucketID);
  }
  return ids;
}

TEST(SemanticColorLegendAccumulator, KeepsThreeDistinctNamesAndTheFirstDescriptor) {
  SemanticColorLegendAccumulator legend;
  legend.add(folderBucket(4, "Music", 0.3));
  // Same bucket and name with another lightness: the label must not repeat Music, and the swatch
  // stays at the first value, 0.3.
  legend.add(folderBucket(4, "Music", 0.9));
  legend.add(folderBucket(4, "Movies", 0.9));
  const auto three = legend.entries(false, ColorTheme::classic);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0].label, "Music, Movies");
  EXPECT_EQ(three[0].swatch.lightness, 0.3);

  legend.add(folderBucket(4, "Mail"));
  // Maps is the fourth distinct name, so it appears only as "(+more)"; the repeated Music after it
  // changes nothing.
  legend.add(folderBucket(4, "Maps"));
  legend.add(folderBucket(4, "Music"));
  const auto entries = legend.entries(true, ColorTheme::classic);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Music, Movies, Mail (+more)");
  // The unknown entry comes from the flag, since no unknown item was added.
  EXPECT_EQ(entries[1], SemanticColorPolicy::unknownDescriptor("folder", ColorTheme::classic));
}

TEST(SemanticColorLegendAccumulator, IgnoresUnknownsAndSortsByIdentifierText) {
  SemanticColorLegendAccumulator legend;
  // A blank folder name yields the unknown descriptor. Adding it creates no bucket, so the flag
  // alone decides whether one unknown entry appears.
  legend.add(SemanticColorPolicy::topFolderDescriptor("  ", ColorTheme::classic));
  EXPECT_EQ(bucketIDs(legend.entries(true, ColorTheme::classic)), (std::vector<std::string>{"folder.unknown"}));
  EXPECT_TRUE(legend.entries(false, ColorTheme::classic).empty());

  for (int slot : {2, 11, 0, 10, 1}) {
    legend.add(folderBucket(slot, "n"));
  }
  // Identifiers are compared as text, not as numbers, so slot 10 and slot 11 come before slot 2.
  EXPECT_EQ(bucketIDs(legend.entries(false, ColorTheme::classic)),
            (std::vector<std::string>{"folder.slot.0", "folder.slot.1", "folder.slot.10", "folder.slot.11",
                                      "folder.slot.2"}));
}

}  // namespace
}  // namespace quorrel
