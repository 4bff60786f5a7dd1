/*
 * Checks how the keys that identify treemap and sunburst layouts are built from viewer state,
 * colouring, display settings and pixel size. A shared root state is changed one input at a time,
 * and then either single key fields are read or whole keys are compared. Key equality is the
 * contract under test: an input that does not count for the chosen mode must leave the key equal,
 * while one that counts must make it differ. Pixel sizes are checked on their own, since a size
 * has to be valid before it can enter a key.
 */
#include "Quorrel/viewer/layoutjobs/VisualizationLayoutKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorrel/preferences/SettingKeys.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {
namespace {

// NaN compares false with every number, so a guard written as width <= 0 would let it through. It
// needs refusal cases of its own.
constexpr double kKeysNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kKeysInfinity = std::numeric_limits<double>::infinity();

// Everything except mode and horizon stays at its default, so two keys built from the same state
// through this helper can differ only because of those two.
VisualizationColoring colouredBy(SemanticColorMode mode, std::optional<Timestamp> horizon = std::nullopt) {
  VisualizationColoring coloring;
  coloring.semanticColorMode = mode;
  coloring.ageHorizon = horizon;
  return coloring;
}

// The state counts as being at the root because zoomedPath equals rootPath; tests leave the root
// by changing zoomedPath alone. Capacity, free bytes and tree size are not set here, so a test
// that depends on them must fill them in.
VisualizationKeyState atRoot() {
  VisualizationKeyState state;
  state.rootPath = "/r";
  state.zoomedPath = "/r";
  state.indexVersion = 7;
  state.now = Timestamp(std::chrono::seconds(1'000'000'001));
  state.showFreeSpace = true;
  state.showOtherUsedSpace = true;
  state.scanScope = StorageAccountingScanScope::wholeVolume;
  return state;
}

TEST(VisualizationPixelSizeTest, RoundsHalvesAwayFromZeroAndRefusesSizesNoViewHas) {
  // 100.25 points at scale 2 give 200.5 pixels, exactly a half. Rounding to even would yield 200,
  // so 201 pins the direction.
  const auto size = VisualizationPixelSize::of(100.25, 50, 2);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 201);
  EXPECT_EQ(size->height, 100);

  struct Case {
    double width, height, scale;
  };
  // Zero, negative, NaN and infinite inputs are refused, and so are finite ones that grow too
  // large: 1e10 is refused as it stands, and 1e300 times 1e300 overflows to infinity only once the
  // scale is applied.
  for (const Case& refused : {Case{0, 10, 1}, Case{10, -1, 1}, Case{kKeysNaN, 10, 1}, Case{10, kKeysInfinity, 1},
                              Case{10, 10, kKeysNaN}, Case{10, 10, 0}, Case{1e10, 10, 1}, Case{10, 1e300, 1e300}}) {
    EXPECT_FALSE(VisualizationPixelSize::of(refused.width, refused.height, refused.scale))
        << refused.width << " x " << refused.height << " @" << refused.scale;
  }
}

TEST(TreemapLayoutKeyTest, CapacityTilesFollowTheVolumeTable) {
  struct Case {
    const char* name;
    std::int64_t rootSize;
    StorageAccountingScanScope scope;
    bool zoomed;
    std::int64_t unscanned;
    std::optional<std::int64_t> scannedCapacity;
    std::int64_t free;
  };
  const Case cases[] = {
      {"the volume holds more than free and tree", 500, StorageAccountingScanScope::wholeVolume, false, 200,
       std::nullopt, 300},
      {"the tree claims more than the volume uses", 800, StorageAccountingScanScope::wholeVolume, false, 0, 700, 300},
      {"an unknown scope has no other-used tile", 500, StorageAccountingScanScope::unknown, false, 0, std::nullopt,
       300},
      {"zoomed: no capacity tiles at all", 800, StorageAccountingScanScope::wholeVolume, true, 0, std::nullopt, 0},
  };
  // With 1000 bytes of capacity and 300 free, the volume uses 700. A tree of 500 leaves 200
  // unscanned. A tree of 800 exceeds the 700, so unscanned stops at 0 instead of going to -100,
  // and the scanned capacity is held to 700.
  for (const Case& c : cases) {
    VisualizationKeyState state = atRoot();
    state.capacityBytes = 1000;
    state.freeBytes = 300;
    state.rootSize = c.rootSize;
    state.scanScope = c.scope;
    // The zoomed case reuses the tree of 800, which at the root would set a scanned capacity of
    // 700, so the empty value shows that zooming switches it off.
    if (c.zoomed) {
      state.zoomedPath = "/r/sub";
    }
    const TreemapLayoutKey key = makeTreemapLayoutKey(state, {}, {}, {10, 10});
    EXPECT_EQ(key.unscannedSpaceBytes, c.unscanned) << c.name;
    EXPECT_EQ(key.scannedCapacityBytes, c.scannedCapacity) << c.name;
    EXPECT_EQ(key.freeSpaceBytes, c.free) << c.name;
  }
}

TEST(TreemapLayoutKeyTest, FreeSpaceIsPolkaDotOnlyWhenShownAtTheRootAndSetSo) {
  TreemapDisplaySettings polkaDot;
  polkaDot.freeSpaceStyle = FreeSpaceStyle::polkaDot;
  // The polka dot needs three things at once: the setting, the root as zoomed path, and free space
  // being shown. Each later check takes away one of them and expects solid.
  VisualizationKeyState state = atRoot();
  EXPECT_EQ(makeTreemapLayoutKey(state, {}, polkaDot, {10, 10}).freeSpaceStyle, FreeSpaceStyle::polkaDot);
  EXPECT_EQ(makeTreemapLayoutKey(state, {}, {}, {10, 10}).freeSpaceStyle, FreeSpaceStyle::solid);
  state.zoomedPath = "/r/sub";
  EXPECT_EQ(makeTreemapLayoutKey(state, {}, polkaDot, {10, 10}).freeSpaceStyle, FreeSpaceStyle::solid);
  state = atRoot();
  state.showFreeSpace = false;
  EXPECT_EQ(makeTreemapLayoutKey(state, {}, polkaDot, {10, 10}).freeSpaceStyle, FreeSpaceStyle::solid);
}

TEST(TreemapLayoutKeyTest, DisplaySettingsReadTheirDefaultsWhenAbsent) {
  const std::shared_ptr<UserDefaults> defaults = UserDefaults::open("layout-keys-test", {});
  EXPECT_TRUE(TreemapDisplaySettings::read(*defaults).recognizedAIModelPatternEnabled);
  EXPECT_EQ(TreemapDisplaySettings::read(*defaults).freeSpacePlacement, FreeSpacePlacement::left);
  // Both stored values are the opposite of the defaults checked just above, so a reader that
  // ignored the store would fail here. The default checks have to run before these writes.
  defaults->set(settings::recognizedAIModelsPatternEnabled.key, false);
  defaults->set(settings::freeSpacePlacementKey, std::string("right"));
  EXPECT_FALSE(TreemapDisplaySettings::read(*defaults).recognizedAIModelPatternEnabled);
  EXPECT_EQ(TreemapDisplaySettings::read(*defaults).freeSpacePlacement, FreeSpacePlacement::right);
}

TEST(TreemapLayoutKeyTest, ReferenceTimesShareFiveMinuteBucketsAndOnlyGrowthCarriesTheBaseline) {
  // Reference times round up to a multiple of 300 seconds: 1'000'000'001 and 1'000'000'199 both
  // become 1'000'000'200, while 1'000'000'201 moves on to the next multiple. Keys therefore stay
  // equal within a bucket although the clock runs.
  VisualizationKeyState state = atRoot();
  // The baseline is set for the age colouring too, so its absence from that key shows it was left
  // out and not merely unknown.
  state.growthBaselineRevisionID = "rev";
  const VisualizationColoring age = colouredBy(SemanticColorMode::modifiedAge);
  const TreemapLayoutKey first = makeTreemapLayoutKey(state, age, {}, {10, 10});
  EXPECT_EQ(first.semanticReferenceTime, 1'000'000'200);
  EXPECT_FALSE(first.semanticBaselineRevisionID);
  state.now = Timestamp(std::chrono::seconds(1'000'000'199));
  EXPECT_EQ(makeTreemapLayoutKey(state, age, {}, {10, 10}), first) << "the same bucket";
  state.now = Timestamp(std::chrono::seconds(1'000'000'201));
  EXPECT_NE(makeTreemapLayoutKey(state, age, {}, {10, 10}), first) << "the next bucket";

  const TreemapLayoutKey growth =
      makeTreemapLayoutKey(state, colouredBy(SemanticColorMode::growthDelta), {}, {10, 10});
  EXPECT_EQ(growth.semanticBaselineRevisionID, "rev");
  EXPECT_EQ(growth.semanticReferenceTime, 0);
}

TEST(SunburstLayoutKeyTest, GrowthArrivesAsFileKindAndTheHorizonCountsOnlyForAge) {
  const VisualizationKeyState state = atRoot();
  // The mode goes through sunburstSemanticColorMode before the key is made, so these checks cover
  // the mapping and the key together. Modes that map to file kind must give exactly the file kind
  // key.
  const auto key = [&](SemanticColorMode mode, std::optional<Timestamp> horizon) {
    return makeSunburstLayoutKey(state, colouredBy(sunburstSemanticColorMode(mode), horizon), {10, 10});
  };
  const Timestamp horizon(std::chrono::seconds(900'000'000));
  EXPECT_EQ(key(SemanticColorMode::growthDelta, std::nullopt), key(SemanticColorMode::fileKind, std::nullopt));
  EXPECT_EQ(key(SemanticColorMode::recentWatchActivity, std::nullopt), key(SemanticColorMode::fileKind, std::nullopt));
  // A horizon given with a mode other than age must not reach the key, or equal pictures would be
  // laid out again under different keys.
  EXPECT_EQ(key(SemanticColorMode::topFolder, horizon), key(SemanticColorMode::topFolder, std::nullopt));
  EXPECT_NE(key(SemanticColorMode::modifiedAge, horizon), key(SemanticColorMode::modifiedAge, std::nullopt));
  EXPECT_EQ(key(SemanticColorMode::modifiedAge, horizon).semanticAgeHorizonTime, 900'000'000);
}

}  // namespace
}  // namespace quorrel
