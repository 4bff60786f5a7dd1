/*
 * Pins down how one item's facts become a color descriptor, with a bucket ID, label, symbol and
 * swatch for the chosen mode and theme. The first tests walk the bucket edges, then check that the
 * legend lists the buckets in a fixed order. The rest follow a swatch through the theme's ramp
 * transform, from classic, which leaves it alone, to themes that rotate, stretch or fade it. Many
 * swatch checks compare doubles exactly, so reordering the arithmetic can break them.
 */
#include "Quorrel/layout/SemanticColorPolicy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using Policy = SemanticColorPolicy;
using std::chrono::seconds;

constexpr std::int64_t kDay = 86'400;
const Timestamp kReference{seconds(1'800'000'000)};

// A negative age puts the modification after the reference. Without a horizon the policy falls
// back on its default, which the cases below place at 730 days.
SemanticColorDescriptor ofAge(std::int64_t ageSeconds, std::optional<Timestamp> horizon = std::nullopt) {
  SemanticColorFacts facts;
  facts.modifiedAt = kReference - seconds(ageSeconds);
  return Policy::descriptor(facts, SemanticColorMode::modifiedAge, ColorTheme::classic, kReference, horizon);
}

TEST(SemanticColorPolicy, SortsAgesIntoRangesAroundTheHorizon) {
  // Each range includes its lower edge. The step from long tail to nearing lies midway between 180
  // days and the horizon: (180 + 730) / 2 = 455, so 454 is still long tail.
  const std::vector<std::pair<std::int64_t, std::string>> defaultHorizon{
      {-1, "age.future"},          {0, "age.today"},           {kDay, "age.week"},
      {7 * kDay, "age.month"},     {28 * kDay, "age.sixMonths"}, {180 * kDay, "age.longTail"},
      {454 * kDay, "age.longTail"}, {455 * kDay, "age.nearingHorizon"}, {730 * kDay, "age.beyondHorizon"},
  };
  for (const auto& [age, bucket] : defaultHorizon) {
    EXPECT_EQ(ofAge(age).bucketID, bucket) << age;
  }
  // A horizon 30 days back clamps to 180 days: nothing is long-tail or nearing.
  const Timestamp recent = kReference - seconds(30 * kDay);
  // With the horizon at 180 the midpoint is 180 too, so an age goes straight from sixMonths at 179
  // days to beyondHorizon.
  EXPECT_EQ(ofAge(180 * kDay, recent).bucketID, "age.beyondHorizon");
  EXPECT_EQ(ofAge(179 * kDay, recent).bucketID, "age.sixMonths");
  // A horizon in the future is ignored; one 50 years back clamps to 7,300 days.
  EXPECT_EQ(ofAge(455 * kDay, kReference + seconds(kDay)).bucketID, "age.nearingHorizon");
  // 50 * 365 is 18,250 days, cut to 7,300. The midpoint is then 3,740, which leaves 3,000 in the
  // long tail and 7,299 in the nearing range.
  const Timestamp longAgo = kReference - seconds(50 * 365 * kDay);
  EXPECT_EQ(ofAge(3000 * kDay, longAgo).bucketID, "age.longTail");
  EXPECT_EQ(ofAge(7299 * kDay, longAgo).bucketID, "age.nearingHorizon");
  EXPECT_EQ(ofAge(7300 * kDay, longAgo).bucketID, "age.beyondHorizon");

  SemanticColorFacts facts;
  // The cutoff second itself counts as no usable date; one second later is a real date, merely
  // very old.
  facts.modifiedAt = Timestamp{seconds(Policy::kAgeTimestampCutoffSeconds)};
  EXPECT_EQ(Policy::descriptor(facts, SemanticColorMode::modifiedAge, ColorTheme::classic, kReference, {}).bucketID,
            "age.unknown");
  facts.modifiedAt = Timestamp{seconds(Policy::kAgeTimestampCutoffSeconds + 1)};
  EXPECT_EQ(Policy::descriptor(facts, SemanticColorMode::modifiedAge, ColorTheme::classic, kReference, {}).bucketID,
            "age.beyondHorizon");
  EXPECT_TRUE(Policy::descriptor({}, SemanticColorMode::modifiedAge, ColorTheme::classic, kReference, {}).isUnknown);
  EXPECT_EQ(ofAge(0).label, "Modified today");
  EXPECT_EQ(ofAge(2 * kDay).label, "1\u20137 days old");
}

TEST(SemanticColorPolicy, SortsGrowthWatchAndDepthIntoBuckets) {
  // The edges sit at 2^20 (1,048,576) and 2^30 (1,073,741,824) on both sides of zero, and a delta
  // exactly on an edge takes the larger bucket. One less in size falls back: -1,073,741,823 is
  // decrease, not largeDecrease.
  const std::vector<std::pair<std::int64_t, std::string>> growth{
      {-1'073'741'824, "largeDecrease"}, {-1'073'741'823, "decrease"},      {-1'048'576, "decrease"},
      {-1'048'575, "smallDecrease"},     {0, "unchanged"},                  {1'048'575, "smallIncrease"},
      {1'048'576, "increase"},           {1'073'741'824, "largeIncrease"},
  };
  for (const auto& [delta, bucket] : growth) {
    EXPECT_EQ(rawValue(Policy::growthBucket(delta)), bucket) << delta;
  }
  // Seconds since the last activity. Upper edges are exclusive, so 10 has left activeNow and 1,800
  // is older. A negative time, from activity dated after the reference, counts as activeNow and
  // not as unknown.
  const std::vector<std::pair<double, std::string>> watch{
      {9.9, "activeNow"}, {10, "lastMinute"}, {1'799, "lastThirtyMinutes"}, {1'800, "older"}, {-5, "activeNow"}};
  for (const auto& [since, bucket] : watch) {
    EXPECT_EQ(rawValue(Policy::watchBucket(since)), bucket) << since;
  }
  SemanticColorFacts facts;
  // Captures facts by reference, so each describe call sees the fields as the lines above it left
  // them.
  const auto describe = [&](SemanticColorMode mode) {
    return Policy::descriptor(facts, mode, ColorTheme::classic, kReference, std::nullopt);
  };
  EXPECT_EQ(describe(SemanticColorMode::recentWatchActivity).bucketID, "watch.unknown");
  // Known to have no activity is a state of its own: it gives a neutral bucket, where an unset
  // field gives unknown.
  facts.watchActivity = SemanticWatchActivity::none();
  EXPECT_EQ(describe(SemanticColorMode::recentWatchActivity).bucketID, "watch.none");
  EXPECT_TRUE(describe(SemanticColorMode::recentWatchActivity).isNeutral);
  facts.watchActivity = SemanticWatchActivity::recordedAt(kReference - seconds(30));
  EXPECT_EQ(describe(SemanticColorMode::recentWatchActivity).bucketID, "watch.lastMinute");
  EXPECT_EQ(describe(SemanticColorMode::growthDelta).bucketID, "growth.unknown");

  for (auto [depth, label, symbol] : std::vector<std::tuple<std::int64_t, std::string, std::string>>{
           {0, "Root", "scope"}, {1, "Depth 1", "1.circle"}, {6, "Depth 6+", "6.circle"}, {40, "Depth 6+", "6.circle"}}) {
    facts.hierarchyDepth = depth;
    EXPECT_EQ(describe(SemanticColorMode::hierarchyDepth).label, label);
    EXPECT_EQ(describe(SemanticColorMode::hierarchyDepth).symbolName, symbol);
  }
  facts.hierarchyDepth = -1;
  EXPECT_EQ(describe(SemanticColorMode::hierarchyDepth).bucketID, "depth.unknown");
}

TEST(SemanticColorPolicy, GivesTopFoldersASlotByTheirTrimmedLowerCasedName) {
  // Trimming and lower-casing feed the bucket ID, while the label keeps the capitals of the
  // trimmed name.
  const auto photos = Policy::topFolderDescriptor(" Photos\n", ColorTheme::classic);
  const auto lower = Policy::topFolderDescriptor("photos", ColorTheme::classic);
  EXPECT_EQ(photos.bucketID, lower.bucketID);
  EXPECT_EQ(photos.label, "Photos");
  EXPECT_EQ(photos.symbolName, "folder");
  EXPECT_EQ(photos.swatch.opacity, 1);
  EXPECT_EQ(Policy::topFolderDescriptor("   ", ColorTheme::classic).bucketID, "folder.unknown");
  EXPECT_EQ(Policy::topFolderDescriptor(std::nullopt, ColorTheme::classic).bucketID, "folder.unknown");
  // A lone 0xFF byte is not valid UTF-8; the name must come through unchanged instead of failing.
  EXPECT_EQ(Policy::topFolderDescriptor("\xFF", ColorTheme::classic).label, "\xFF");
}

TEST(SemanticColorPolicy, ListsEveryBucketOfAModeInLegendOrder) {
  const auto kinds = Policy::legendDescriptors(SemanticColorMode::fileKind, ColorTheme::classic, {});
  ASSERT_EQ(kinds.size(), 13u);
  EXPECT_EQ(kinds[6].bucketID, "kind.application");
  EXPECT_EQ(kinds[7].bucketID, "kind.ai model");
  EXPECT_EQ(kinds[7].symbolName, "cpu");
  EXPECT_EQ(kinds.back().bucketID, "kind.unknown");
  EXPECT_EQ(kinds.back().label, "Unknown");
  EXPECT_EQ(Policy::legendDescriptors(SemanticColorMode::hierarchyDepth, ColorTheme::classic, {}).size(), 8u);
  EXPECT_EQ(Policy::legendDescriptors(SemanticColorMode::modifiedAge, ColorTheme::classic, {}).size(), 9u);
  EXPECT_EQ(Policy::legendDescriptors(SemanticColorMode::growthDelta, ColorTheme::classic, {}).size(), 8u);
  EXPECT_EQ(Policy::legendDescriptors(SemanticColorMode::recentWatchActivity, ColorTheme::classic, {}).size(), 7u);
  EXPECT_EQ(Policy::legendDescriptors(SemanticColorMode::topFolder, ColorTheme::classic, {}).size(), 1u);

  // Names that share a slot are listed together, sorted, the first three named.
  std::vector<std::string> names;
  for (int index = 0; index < 60; ++index) {
    names.push_back("folder" + std::to_string(index));
  }
  // Neither extra name may add to the 60: the blank one belongs to folder.unknown, and the second
  // folder1 is a duplicate.
  names.push_back("  ");
  names.push_back("folder1");
  const auto legend = Policy::legendDescriptors(SemanticColorMode::topFolder, ColorTheme::classic, names);
  EXPECT_EQ(legend.back().bucketID, "folder.unknown");
  std::size_t listed = 0;
  // Stops before the last entry, folder.unknown, which holds no named folder.
  for (std::size_t index = 0; index + 1 < legend.size(); ++index) {
    const std::string& label = legend[index].label;
    const std::size_t more = label.find(" (+");
    // A label such as "a, b, c (+4)" has two commas, so three names are shown, and stoul reads the
    // 4 after " (+" and stops at the bracket: 3 + 4 = 7 folders. This works because the test names
    // hold no commas.
    const std::size_t shown = static_cast<std::size_t>(std::count(label.begin(), label.end(), ',')) + 1;
    listed += shown + (more == std::string::npos ? 0 : std::stoul(label.substr(more + 3)));
    if (index > 0) {
      // Characters from index 12 on hold the slot number. They are compared as integers, since as
      // text 10 would sort before 9.
      EXPECT_LT(std::stoi(legend[index - 1].bucketID.substr(12)), std::stoi(legend[index].bucketID.substr(12)));
    }
  }
  EXPECT_EQ(listed, 60u);
}

TEST(SemanticColorPolicy, FactsAndSwatchesCompareEveryField) {
  SemanticColorFacts none;
  none.watchActivity = SemanticWatchActivity::none();
  EXPECT_NE(SemanticColorFacts{}, none);
  EXPECT_EQ(SemanticWatchActivity::recordedAt(kReference), SemanticWatchActivity::recordedAt(kReference));
  EXPECT_NE(SemanticWatchActivity::recordedAt(kReference), SemanticWatchActivity::recordedAt(kReference + seconds(1)));
  // 365 and 5 are the same angle but different swatches: the comparison does not wrap hues.
  EXPECT_NE((SemanticColorSwatch{0.5, 0.1, 365, 1}), (SemanticColorSwatch{0.5, 0.1, 5, 1}));
  EXPECT_EQ(SemanticColorFacts::ofFileKind("a.mp3", NodeKind::file).fileKindCategory, FileKindCategory::audio);
  EXPECT_EQ(fromRawValue<SemanticAgeRange>("sixmonths"), std::nullopt);
  EXPECT_EQ(fromRawValue<SemanticAgeRange>("sixMonths"), SemanticAgeRange::sixMonths);
}

TEST(SemanticColorPolicy, ClassicKeepsTheRampsAsTheyAre) {
  EXPECT_TRUE(SemanticRampTransform::forTheme(ColorTheme::classic).isIdentity());
  const auto active = Policy::watchDescriptor(Policy::WatchBucket::activeNow, ColorTheme::classic);
  // The hue stays at 365 here, since the identity transform must not even wrap it.
  EXPECT_EQ(active.swatch, (SemanticColorSwatch{0.72, 0.22, 365, 1.0}));
  EXPECT_EQ(Policy::ageDescriptor(SemanticAgeRange::today, ColorTheme::classic).swatch,
            (SemanticColorSwatch{0.76, 0.16, 145, 1}));
  EXPECT_EQ(Policy::depthDescriptor(Policy::DepthBucket::root, ColorTheme::classic).swatch,
            (SemanticColorSwatch{0.82, 0.1, 290, 1}));
  EXPECT_EQ(Policy::unknownDescriptor("age", ColorTheme::classic).swatch, (SemanticColorSwatch{0.52, 0.01, 250, 0.58}));
  // Any other theme wraps the Watch ramp's 365 into 0 to 360.
  const double synthwaveHue = Policy::watchDescriptor(Policy::WatchBucket::activeNow, ColorTheme::synthwave).swatch.hueDegrees;
  EXPECT_GE(synthwaveHue, 0);
  EXPECT_LT(synthwaveHue, 360);
}

TEST(SemanticColorPolicy, PrideFadesTheAgeRampTowardAMutedChroma) {
  const auto pride = [](SemanticAgeRange range) { return Policy::ageDescriptor(range, ColorTheme::pride).swatch; };
  const auto plain = [](SemanticAgeRange range, std::optional<double> pivot) {
    return SemanticRampTransform::apply(Policy::ageDescriptor(range, ColorTheme::classic).swatch,
                                        Policy::rampTransform(RampKind::age, ColorTheme::pride), pivot);
  };
  // The far end of the ramp hits the muted chroma exactly, while today, at the near end, keeps its
  // transformed chroma. Future lies outside the fade, so its whole swatch matches the plain
  // transform.
  EXPECT_EQ(pride(SemanticAgeRange::beyondHorizon).chroma, 0.045);
  EXPECT_EQ(pride(SemanticAgeRange::today).chroma, plain(SemanticAgeRange::today, 81.5).chroma);
  EXPECT_EQ(pride(SemanticAgeRange::future), plain(SemanticAgeRange::future, std::nullopt));
}

TEST(SemanticColorPolicy, ForestFollowsOnlyInChromaOnTheAgeRamp) {
  const SemanticRampTransform forest = SemanticRampTransform::forTheme(ColorTheme::forest);
  const SemanticRampTransform age = Policy::rampTransform(RampKind::age, ColorTheme::forest);
  const SemanticRampTransform depth = Policy::rampTransform(RampKind::depth, ColorTheme::forest);
  // The fields are hue rotation, arc scale and chroma scale. Forest drops the rotation for ages
  // yet keeps it for depth; on both ramps the arc scale is 1.
  EXPECT_EQ(age, (SemanticRampTransform{0, 1, forest.chromaScale}));
  EXPECT_EQ(depth, (SemanticRampTransform{forest.hueRotationDegrees, 1, forest.chromaScale}));
  EXPECT_EQ(Policy::rampTransform(RampKind::age, ColorTheme::sunset), SemanticRampTransform::forTheme(ColorTheme::sunset));
}

TEST(SemanticRampTransform, ComparesAThemesHueStatisticsWithClassic) {
  const SemanticRampTransform::PaletteStatistics classic{10, 100, 0.1};
  // Rotations take the short way round: 200 - 10 = 190 becomes -170, and -190 - 10 = -200 becomes
  // 160.
  EXPECT_EQ(SemanticRampTransform::relativeTo({200, 100, 0.1}, classic).hueRotationDegrees, -170);
  EXPECT_EQ(SemanticRampTransform::relativeTo({-190, 100, 0.1}, classic).hueRotationDegrees, 160);
  // A narrower hue spread is softened by the power: 50 / 100 = 0.5 gives about 0.80. The wider 150
  // / 100 is taken as it is.
  EXPECT_NEAR(SemanticRampTransform::relativeTo({10, 50, 0.1}, classic).arcScale, std::pow(0.5, 0.32), 1e-12);
  EXPECT_EQ(SemanticRampTransform::relativeTo({10, 150, 0.1}, classic).arcScale, 1.5);
  EXPECT_NEAR(SemanticRampTransform::relativeTo({10, 100, 0.05}, classic).chromaScale, 0.5, 1e-12);

  const SemanticColorSwatch wrapped =
      SemanticRampTransform::apply({0.72, 0.22, 365, 1}, SemanticRampTransform{0, 1, 0.9}, 310.0);
  EXPECT_NEAR(wrapped.hueDegrees, 5, 1e-9);
  // Chroma is scaled first, to 0.198, and then gamut-mapped at the wrapped hue. The match is
  // exact, so a change in that order can show up here.
  EXPECT_EQ(wrapped.chroma, (OKLCh{0.72, 0.22 * 0.9, wrapped.hueDegrees}.gamutMapped().c));
  EXPECT_EQ(wrapped.lightness, 0.72);
  EXPECT_EQ(wrapped.opacity, 1);

  for (ColorTheme theme : builtInColorThemes()) {
    const SemanticRampTransform transform = SemanticRampTransform::forTheme(theme);
    EXPECT_GE(transform.hueRotationDegrees, -180) << rawValue(theme);
    EXPECT_LE(transform.hueRotationDegrees, 180) << rawValue(theme);
    EXPECT_GT(transform.arcScale, 0) << rawValue(theme);
    EXPECT_GT(transform.chromaScale, 0) << rawValue(theme);
  }
}

}  // namespace
}  // namespace quorrel
