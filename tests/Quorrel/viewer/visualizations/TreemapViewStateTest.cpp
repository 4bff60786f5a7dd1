/*
 * Checks how TreemapViewState turns stored settings and view events into colouring choices and
 * render requests, and how TreemapViewFit decides whether a finished render may still be shown. A
 * state reads its settings when constructed and again when handle is given the matching trigger;
 * handle also returns the priority of the render to request, or nothing.
 * TreemapObservedInputs::changes supplies such triggers by comparing two sets of inputs. The fit
 * tests then compare the view's folder, pixel size and colours with the key a render was made for.
 */
#include "Quorrel/viewer/visualizations/TreemapViewState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quorrel {
namespace {

std::shared_ptr<UserDefaults> treemapTestSettings() { return UserDefaults::open("treemap-view-state-test", {}); }

TEST(TreemapViewState, AbsentOrUnknownSettingsGiveTheDefaults) {
  const auto settings = treemapTestSettings();
  TreemapViewState state(*settings);
  EXPECT_EQ(state.colorTheme(), ColorTheme::casino);
  EXPECT_EQ(state.semanticColorMode(), SemanticColorMode::modifiedAge);
  EXPECT_TRUE(state.aiModelPatternEnabled());
  settings->set("quorrel.viz.colorTheme", std::string("plaid"));
  settings->set("quorrel.viz.semanticColorMode", std::string("byMood"));
  // The settings are passed along with the trigger, and a stored name that matches no theme or
  // mode falls back to the default instead of failing.
  state.handle(TreemapTrigger::colorThemeChanged, *settings);
  state.handle(TreemapTrigger::semanticColorModeChanged, *settings);
  EXPECT_EQ(state.colorTheme(), ColorTheme::casino);
  EXPECT_EQ(state.semanticColorMode(), SemanticColorMode::modifiedAge);
}

TEST(TreemapViewState, EachTriggerRequestsWithItsPriority) {
  using enum TreemapTrigger;
  constexpr auto I = TreemapRequestPriority::interactive;
  constexpr auto B = TreemapRequestPriority::background;
  // A default-constructed optional is empty, which here means that the trigger asks for no render.
  constexpr std::optional<TreemapRequestPriority> none;
  struct Case {
    // The mode matters for two triggers: a changed age horizon asks for a render only under
    // modifiedAge, and a changed baseline date does under growthDelta but not under modifiedAge.
    TreemapTrigger trigger;
    std::string mode;  // the stored colour mode while the trigger comes
    std::optional<TreemapRequestPriority> priority;
  } cases[] = {
      {appeared, "fileKind", I},
      {growthRetry, "growthDelta", I},
      {ageHorizonChanged, "modifiedAge", I},
      {ageHorizonChanged, "fileKind", none},
      {sizeChanged, "fileKind", B},
      {indexVersionChanged, "fileKind", B},
      {scanCompletionChanged, "fileKind", B},
      {baselineDateChanged, "growthDelta", I},
      {baselineDateChanged, "modifiedAge", none},
      {fileKindCategoryChanged, "fileKind", I},
      {zoomed, "fileKind", I},
      {colorSchemeChanged, "fileKind", B},
      {displayScaleChanged, "fileKind", B},
      {showFreeSpaceChanged, "fileKind", I},
      {showOtherUsedSpaceChanged, "fileKind", I},
      {freeSpaceSettingsChanged, "fileKind", B},
      {treemapLayoutSettingsChanged, "fileKind", I},
      {colorThemeChanged, "fileKind", B},
      {semanticColorModeChanged, "fileKind", I},
      {aiModelPatternSettingsChanged, "fileKind", I},
      {animatedFreeSpaceChanged, "fileKind", B},
  };
  for (const auto& c : cases) {
    const auto settings = treemapTestSettings();
    // The mode must be stored before the state is constructed, since no colour mode trigger is
    // sent first to make it read the setting again.
    settings->set("quorrel.viz.semanticColorMode", c.mode);
    TreemapViewState state(*settings);
    EXPECT_EQ(state.handle(c.trigger, *settings), c.priority) << static_cast<int>(c.trigger) << " in " << c.mode;
  }
}

TEST(TreemapViewState, TheObservedChangesAreTheTriggers) {
  TreemapObservedInputs before;
  TreemapObservedInputs after = before;
  EXPECT_TRUE(TreemapObservedInputs::changes(before, after).empty());
  after.parentPath = "/r/sub";
  after.displayScale = 2;
  after.snapshotIndexVersion = 7;
  // The triggers come in an order of their own, not in that of the assignments: the path was
  // changed first, yet the index version leads.
  EXPECT_EQ(TreemapObservedInputs::changes(before, after),
            (std::vector{TreemapTrigger::indexVersionChanged, TreemapTrigger::zoomed, TreemapTrigger::displayScaleChanged}));
  // The tree arriving under a version seen before still asks.
  TreemapObservedInputs arrived = after;
  arrived.hasSnapshot = true;
  // The version stays at 7 in both inputs; the tree becoming available is enough to report an
  // index change.
  EXPECT_EQ(TreemapObservedInputs::changes(after, arrived), std::vector{TreemapTrigger::indexVersionChanged});
}

TEST(TreemapViewState, TheHorizonFollowsTheScanUntilTheUserMovesIt) {
  const auto settings = treemapTestSettings();
  TreemapViewState state(*settings);
  const Timestamp first(std::chrono::seconds(1'600'000'000));
  const Timestamp second(std::chrono::seconds(1'650'000'000));
  const Timestamp chosen(std::chrono::seconds(1'700'000'000));
  // Until the user picks a date, a new earliest scan date becomes the horizon and asks for a
  // render at once.
  EXPECT_EQ(state.scanEarliestDateChanged(first), TreemapRequestPriority::interactive);
  EXPECT_EQ(state.ageHorizonDate(), first);
  EXPECT_EQ(state.setAgeHorizon(chosen), TreemapRequestPriority::interactive);
  // After the user's choice a later scan date neither asks for a render nor moves the horizon.
  EXPECT_EQ(state.scanEarliestDateChanged(second), std::nullopt);
  EXPECT_EQ(state.ageHorizonDate(), chosen);
  // The horizon given to the colouring is the user's date, not the other date passed in this call.
  EXPECT_EQ(state.coloring(ColorMode::dark, second).ageHorizon, chosen);
}

TEST(TreemapViewState, ARenderFitsByPixelsAndColouringButNotByIndexVersion) {
  // The view is measured in points and the key in pixels: at scale 2, 100.25 becomes 200.5 and
  // then 201, and 50 becomes 100.
  TreemapViewFit fit{"/r", 100.25, 50, 2, ColorMode::light, ColorTheme::casino, SemanticColorMode::fileKind, true};
  TreemapLayoutKey key;
  key.zoomedPath = "/r";
  key.pixelWidth = 201;  // 200.5 rounded half away from zero
  key.pixelHeight = 100;
  key.semanticColorMode = SemanticColorMode::fileKind;
  key.recognizedAIModelPatternEnabled = true;
  key.indexVersion = 3;
  // The key's colour mode and theme are left at their defaults, so this check also relies on those
  // being light and casino.
  EXPECT_TRUE(fit.fits(key, true));
  // Each call changes one field in a copy of the fitting key. Passing false leaves the folder out
  // of the comparison, so a misfit can only come from the changed field.
  const auto differs = [&](auto change) {
    TreemapLayoutKey other = key;
    change(other);
    return !fit.fits(other, false);
  };
  EXPECT_TRUE(differs([](TreemapLayoutKey& k) { k.pixelWidth = 200; }));
  EXPECT_TRUE(differs([](TreemapLayoutKey& k) { k.colorMode = ColorMode::dark; }));
  EXPECT_TRUE(differs([](TreemapLayoutKey& k) { k.colorTheme = ColorTheme::forest; }));
  EXPECT_TRUE(differs([](TreemapLayoutKey& k) { k.semanticColorMode = SemanticColorMode::topFolder; }));
  EXPECT_TRUE(differs([](TreemapLayoutKey& k) { k.recognizedAIModelPatternEnabled = false; }));
  // An older index version still fits, so a render of earlier data can stay on screen.
  EXPECT_FALSE(differs([](TreemapLayoutKey& k) { k.indexVersion = 1; }));
  // Another folder fits only as a fallback.
  TreemapLayoutKey elsewhere = key;
  elsewhere.zoomedPath = "/r/old";
  EXPECT_TRUE(fit.fits(elsewhere, false));
  // With true as the second argument the folder must match as well, so a render of /r/old is
  // turned down for /r.
  EXPECT_FALSE(fit.fits(elsewhere, true));
}

// There are two fallbacks. An absent or unreadable setting gives the usual default, modifiedAge,
// while a valid mode that this view does not offer, such as growthDelta, gives fileKind.
TEST(TreemapViewState, AViewOfferingSomeModesShowsAnyOtherStoredModeAsFileKind) {
  struct Case {
    std::optional<std::string> stored;
    SemanticColorMode shown;
  } cases[] = {
      {std::nullopt, SemanticColorMode::modifiedAge},
      {"garbage", SemanticColorMode::modifiedAge},
      {"growthDelta", SemanticColorMode::fileKind},
      {"recentWatchActivity", SemanticColorMode::fileKind},
      {"topFolder", SemanticColorMode::topFolder},
      {"hierarchyDepth", SemanticColorMode::hierarchyDepth},
  };
  for (const auto& c : cases) {
    const auto settings = treemapTestSettings();
    if (c.stored) {
      settings->set("quorrel.viz.semanticColorMode", *c.stored);
    }
    EXPECT_EQ(TreemapViewState(*settings, kSunburstSemanticColorModes).semanticColorMode(), c.shown)
        << c.stored.value_or("absent");
    // A change notification reads the setting by the same rule.
    TreemapViewState state(*treemapTestSettings(), kSunburstSemanticColorModes);
    // This state was built from other settings, so the trigger has to make it read the mode from
    // the ones passed here.
    state.handle(TreemapTrigger::semanticColorModeChanged, *settings);
    EXPECT_EQ(state.semanticColorMode(), c.shown) << c.stored.value_or("absent");
  }
}

TEST(TreemapViewFit, SunburstAndIcicleRendersFitOnlyTheirFolderSizeAndColours) {
  TreemapViewFit fit{"/r/a", 100.25, 50, 2, ColorMode::dark, ColorTheme::casino, SemanticColorMode::topFolder, true};
  // The root /r differs from the fit's folder /r/a and the key still fits, because the zoomed path
  // is what gets compared.
  SunburstLayoutKey sunburst{.rootPath = "/r",
                             .zoomedPath = "/r/a",
                             .indexVersion = 7,
                             .pixelWidth = 201,
                             .pixelHeight = 100,
                             .colorMode = ColorMode::dark,
                             .colorTheme = ColorTheme::casino,
                             .semanticColorMode = SemanticColorMode::topFolder,
                             .semanticReferenceTime = 5,
                             .semanticAgeHorizonTime = 0,
                             .highlightedCategory = FileKindCategory::video};
  EXPECT_TRUE(fit.fits(sunburst));  // any index version and highlighted kind
  // Each entry spoils one field of a fresh copy, so every one of them must be enough to reject the
  // render by itself.
  const std::function<void(SunburstLayoutKey&)> sunburstMisfits[] = {
      [](SunburstLayoutKey& key) { key.pixelWidth = 202; },
      [](SunburstLayoutKey& key) { key.zoomedPath = "/r"; },
      [](SunburstLayoutKey& key) { key.colorMode = ColorMode::light; },
      [](SunburstLayoutKey& key) { key.semanticColorMode = SemanticColorMode::fileKind; },
  };
  for (const auto& change : sunburstMisfits) {
    SunburstLayoutKey other = sunburst;
    change(other);
    EXPECT_FALSE(fit.fits(other));
  }
  // No semantic colour mode is given for this key, and the fit accepts it although its own mode is
  // topFolder.
  IcicleLayoutKey icicle{"/r", "/r/a", 9, 201, 100, ColorMode::dark, ColorTheme::casino};
  EXPECT_TRUE(fit.fits(icicle));
  // One pixel more than the 201 the view rounds to is already a misfit; there is no tolerance.
  icicle.pixelWidth = 202;
  EXPECT_FALSE(fit.fits(icicle));
}

}  // namespace
}  // namespace quorrel
