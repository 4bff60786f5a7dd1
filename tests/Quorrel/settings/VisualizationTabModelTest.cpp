/*
 * Checks that the visualization tab model and the stored settings stay in step in both directions.
 * Most tests build a model on an isolated store, change something through the model or behind its
 * back, then compare the raw stored value with the notifications a recorder caught. Since building
 * a model may itself write, and store setters post, tests that count posts either clear the
 * recorder after their setup or include those posts in the expected number. The last test covers
 * the treemap label steppers, a separate model on its own store.
 */
#include "Quorrel/settings/VisualizationTabModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Quorrel/layout/CustomColorThemeSetting.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/settings/TreemapLabelSettingsModel.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;

// The recorder is given these names to listen for, so an expectation of no posts speaks for this
// list alone. A control that posts under a new name needs that name here, or its posts go
// unnoticed.
const std::vector<std::string_view> kVisualizationNotifications{
    notify::colorThemeChanged,          notify::semanticColorModeChanged,
    notify::semanticColorLegendVisibilityChanged, notify::aiModelPatternSettingsChanged,
    notify::pathChainStepDelayChanged,  notify::fileListAppearanceChanged,
    notify::fileBrowserAppearanceChanged, notify::experimentalVisualizationsChanged,
    notify::freeSpaceSettingsChanged,   notify::treemapLayoutSettingsChanged,
    notify::leaderboardSettingsChanged};

class VisualizationTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  // Keeps the posting order and any repeats, so a single comparison checks which notifications
  // came, how often and in what order.
  std::vector<std::string> postedNames() const {
    std::vector<std::string> names;
    for (const Notification& notification : posted.posted) {
      names.push_back(notification.name);
    }
    return names;
  }

  // Listening starts before the test body runs, so anything posted while a model is being built is
  // recorded too.
  testing::PostedNotifications posted{kVisualizationNotifications};
};

TEST_F(VisualizationTabModelTest, AnEmptyStoreShowsEveryDefaultAndHidesFreeSpaceOnce) {
  const VisualizationTabModel model(defaults);
  EXPECT_FALSE(model.showFreeSpace());
  // Nothing in the test sets these two keys. The model stores the hidden state together with a
  // marker, and the empty list at the end shows that doing so posts nothing.
  EXPECT_EQ(defaults->boolValue(settings::freeSpaceVisible.key), false);
  EXPECT_EQ(defaults->boolValue(settings::freeSpaceDefaultOffMarkerKey), true);
  EXPECT_EQ(model.freeSpaceStyle(), FreeSpaceStyle::solid);
  EXPECT_EQ(model.placement(), FreeSpacePlacement::left);
  EXPECT_FALSE(model.largerItemsTowardBottom());
  EXPECT_EQ(model.colorTheme(), ColorTheme::casino);
  EXPECT_EQ(model.semanticColorMode(), SemanticColorMode::modifiedAge);
  EXPECT_FALSE(model.showSemanticColorLegend());
  EXPECT_TRUE(model.markRecognizedAIModels());
  EXPECT_TRUE(model.chainAnimationEnabled());
  EXPECT_EQ(model.stepDelayText(), "100 ms");
  EXPECT_EQ(model.fileListFontSizeText(), "13 pt");
  EXPECT_EQ(model.fileBrowserDisplayStyle(), FileBrowserDisplayStyle::detailsList);
  EXPECT_TRUE(model.fileBrowserShowParentDirectoryEntry());
  EXPECT_EQ(model.fileBrowserMinimumVisibleColumns(), 3);
  EXPECT_FALSE(model.experimentalVisualizationsExpanded());
  EXPECT_FALSE(model.experimentalHeatmapVisualizationEnabled());
  EXPECT_EQ(model.largestFilesCount(), 100);
  EXPECT_EQ(model.leaderboardRowDesign(), LeaderboardRowDesign::table);
  EXPECT_EQ(model.customColorTheme(), CustomColorTheme::casinoSeed());
  EXPECT_TRUE(posted.posted.empty());
}

// The values are put into the store raw, past the setters, so they can lie outside what the tab
// offers. The model adapts what it shows and leaves the stored value alone.
TEST_F(VisualizationTabModelTest, StoredValuesShowAsTheStoreReadsThemAndAreNotRewritten) {
  defaults->set(settings::fileBrowserMinimumVisibleColumns.key, std::int64_t{9});
  defaults->set(settings::chainAnimationStepDelayMilliseconds.key, std::int64_t{500});
  defaults->set(settings::fileListFontSize.key, 30.0);
  defaults->set(settings::leaderboardCountKey, std::int64_t{75});
  defaults->set(settings::semanticColorMode.key, std::string("recentWatchActivity"));
  defaults->set(settings::freeSpacePlacementKey, std::string("automatic"));
  defaults->set(settings::heatmapVisualizationEnabled.key, true);
  const VisualizationTabModel model(defaults);
  // The stored 9 is cut to the upper end 5, not replaced by the default of 3. The font size
  // behaves alike: 30 shows as 20, not as the default 13.
  EXPECT_EQ(model.fileBrowserMinimumVisibleColumns(), 5);
  // The stored 500 shows as 100, which is also the default, so this line cannot tell a cut to the
  // upper end from a fall back to the default.
  EXPECT_EQ(model.stepDelayText(), "100 ms");
  EXPECT_EQ(model.fileListFontSizeText(), "20 pt");
  // 75 is not taken as a count and 100 is shown, yet the stored 75 is still there further down.
  EXPECT_EQ(model.largestFilesCount(), 100);
  EXPECT_EQ(model.semanticColorMode(), SemanticColorMode::recentWatchActivity);
  EXPECT_EQ(model.placement(), FreeSpacePlacement::left);
  EXPECT_TRUE(model.experimentalVisualizationsExpanded()) << "the options start open while the heat map is on";
  EXPECT_TRUE(model.experimentalHeatmapVisualizationEnabled());
  // Reading the raw strings and the number again proves that building the model and showing its
  // values did not write the adapted ones back.
  EXPECT_EQ(defaults->stringValue(settings::semanticColorMode.key), "recentWatchActivity");
  EXPECT_EQ(defaults->stringValue(settings::freeSpacePlacementKey), "automatic");
  EXPECT_EQ(defaults->integerValue(settings::leaderboardCountKey), 75);
  EXPECT_TRUE(posted.posted.empty());
}

// Each control writes its key through its setter and posts its notification once; the value shown
// writes nothing.
TEST_F(VisualizationTabModelTest, EachChangeWritesItsKeyAndPostsItsNotificationOnce) {
  // One row for each control: the change to make, the key it must write, the exact value expected
  // there and the notification to expect.
  struct Handler {
    std::function<void(VisualizationTabModel&)> change;
    std::string_view key;
    // Carries the type as well as the value: the delay, column and count rows expect 64-bit
    // integers, the font size a double.
    DefaultsValue stored;
    std::string_view notification;  // empty: none
    bool stepper = false;             // a stepper moves again on each step
  };
  // Each row moves away from the default, because setting the value already shown writes nothing
  // and the row would fail. The stepper rows count from the defaults: the delay goes 100 + 10 =
  // 110, the font size 13 - 1 = 12 and the columns 3 + 1 = 4.
  const std::vector<Handler> handlers{
      {[](auto& m) { m.setColorTheme(ColorTheme::earth); }, settings::colorTheme.key, std::string("earth"),
       notify::colorThemeChanged},
      {[](auto& m) { m.setSemanticColorMode(SemanticColorMode::topFolder); }, settings::semanticColorMode.key,
       std::string("topFolder"), notify::semanticColorModeChanged},
      {[](auto& m) { m.setShowSemanticColorLegend(true); }, settings::semanticColorLegendVisible.key, true,
       notify::semanticColorLegendVisibilityChanged},
      {[](auto& m) { m.setMarkRecognizedAIModels(false); }, settings::recognizedAIModelsPatternEnabled.key, false,
       notify::aiModelPatternSettingsChanged},
      {[](auto& m) { m.setChainAnimationEnabled(false); }, settings::chainAnimationEnabled.key, false, {}},
      {[](auto& m) { m.stepPathChainStepDelay(1); }, settings::chainAnimationStepDelayMilliseconds.key,
       std::int64_t{110}, notify::pathChainStepDelayChanged, true},
      {[](auto& m) { m.stepFileListFontSize(-1); }, settings::fileListFontSize.key, 12.0,
       notify::fileListAppearanceChanged, true},
      {[](auto& m) { m.setFileBrowserDisplayStyle(FileBrowserDisplayStyle::columnBrowser); },
       settings::fileBrowserDisplayStyle.key, std::string("columnBrowser"), notify::fileBrowserAppearanceChanged},
      {[](auto& m) { m.setFileBrowserShowParentDirectoryEntry(false); }, settings::showParentDirectoryEntry.key, false,
       notify::fileBrowserAppearanceChanged},
      {[](auto& m) { m.stepFileBrowserMinimumVisibleColumns(1); }, settings::fileBrowserMinimumVisibleColumns.key,
       std::int64_t{4}, notify::fileBrowserAppearanceChanged, true},
      {[](auto& m) { m.setExperimentalHeatmapVisualizationEnabled(true); }, settings::heatmapVisualizationEnabled.key,
       true, notify::experimentalVisualizationsChanged},
      {[](auto& m) { m.setPlacement(FreeSpacePlacement::right); }, settings::freeSpacePlacementKey,
       std::string("right"), notify::freeSpaceSettingsChanged},
      {[](auto& m) { m.setLargerItemsTowardBottom(true); }, settings::treemapVerticalOrdering.key,
       std::string("largerTowardBottom"), notify::treemapLayoutSettingsChanged},
      {[](auto& m) { m.setShowFreeSpace(true); }, settings::freeSpaceVisible.key, true,
       notify::freeSpaceSettingsChanged},
      {[](auto& m) { m.setFreeSpaceStyle(FreeSpaceStyle::polkaDot); }, settings::freeSpaceStyle.key,
       std::string("polkaDot"), notify::freeSpaceSettingsChanged},
      {[](auto& m) { m.setLargestFilesCount(250); }, settings::leaderboardCountKey, std::int64_t{250},
       notify::leaderboardSettingsChanged},
      {[](auto& m) { m.setLeaderboardRowDesign(LeaderboardRowDesign::bars); }, settings::leaderboardRowDesign.key,
       std::string("bars"), notify::leaderboardSettingsChanged},
  };
  for (const Handler& handler : handlers) {
    // All rows share the same assertions, so the key is added to a failure message to tell which
    // row it came from.
    SCOPED_TRACE(std::string(handler.key));
    // Empties the store before the model is built, so that each row starts from the defaults and
    // does not inherit the previous row's write.
    defaults->removePersistentDomain();
    VisualizationTabModel model(defaults);
    // Cleared after construction, so that only posts caused by the change are compared.
    posted.posted.clear();
    handler.change(model);
    EXPECT_EQ(defaults->object(handler.key), handler.stored);
    // A row without a notification, such as the chain animation switch, must post none of the
    // recorded names, which is why an empty list is expected and not a list holding an empty name.
    const std::vector<std::string> expected =
        handler.notification.empty() ? std::vector<std::string>{} : std::vector{std::string(handler.notification)};
    EXPECT_EQ(postedNames(), expected);
    // The recorder is not cleared before the second change, so an unchanged list means the repeat
    // posted nothing. Steppers are left out because repeating one is a real change: the delay
    // would go on from 110 to 120.
    if (!handler.stepper) {
      handler.change(model);
      EXPECT_EQ(postedNames(), expected) << "the value shown is no change";
    }
  }
}

TEST_F(VisualizationTabModelTest, SteppersStopAtTheirEndsAndTheDelayShowsInstantAtZero) {
  // One step above zero, so the first step down reaches the end and the second has nowhere to go.
  defaults->set(settings::chainAnimationStepDelayMilliseconds.key, std::int64_t{10});
  defaults->set(settings::fileListFontSize.key, 19.5);
  VisualizationTabModel model(defaults);
  EXPECT_EQ(model.fileListFontSizeText(), "20 pt") << "halves round away from zero";
  model.stepPathChainStepDelay(-1);
  EXPECT_EQ(model.stepDelayText(), "Instant");
  model.stepPathChainStepDelay(-1);
  EXPECT_EQ(model.pathChainStepDelayMilliseconds(), 0);
  model.stepPathChainStepDelay(1);
  EXPECT_EQ(model.stepDelayText(), "10 ms");
  // Steps are one point wide, so 19.5 would become 20.5 but stops at the upper end, 20. The second
  // step has to stay there.
  model.stepFileListFontSize(1);
  model.stepFileListFontSize(1);
  EXPECT_EQ(defaults->doubleValue(settings::fileListFontSize.key), 20.0);
  // The default is 3, so two steps reach the lower end, 1, and the other four must leave it there.
  for (int step = 0; step < 6; ++step) {
    model.stepFileBrowserMinimumVisibleColumns(-1);
  }
  EXPECT_EQ(defaults->integerValue(settings::fileBrowserMinimumVisibleColumns.key), 1);
}

TEST_F(VisualizationTabModelTest, HidingExperimentalOptionsTurnsTheHeatmapOffAndLeavesTheHeatmapView) {
  // Both settings are stored before the model is built, so it starts with the heat map switched on
  // and as the active view.
  SettingsStore::setHeatmapVisualizationEnabled(true, *defaults);
  SettingsStore::setActiveVisualization(VisualizationKind::heatmap, *defaults);
  VisualizationTabModel model(defaults);
  // The two setters above may have posted, and their posts must not count towards the single one
  // expected below.
  posted.posted.clear();

  model.setExperimentalVisualizationsExpanded(false);
  EXPECT_FALSE(model.experimentalHeatmapVisualizationEnabled());
  EXPECT_EQ(defaults->boolValue(settings::heatmapVisualizationEnabled.key), false);
  // Switching the heat map off while it is the active view would leave a view that is no longer
  // offered, so the active one goes back to the treemap. Both writes together yield one recorded
  // post.
  EXPECT_EQ(defaults->stringValue(settings::activeVisualization.key), "treemap");
  EXPECT_EQ(postedNames(), std::vector{std::string(notify::experimentalVisualizationsChanged)});

  model.setExperimentalVisualizationsExpanded(true);
  EXPECT_TRUE(model.experimentalVisualizationsExpanded());
  EXPECT_FALSE(model.experimentalHeatmapVisualizationEnabled()) << "showing the options turns nothing on";
  // Still the one post from hiding the options; showing them again adds none.
  EXPECT_EQ(posted.posted.size(), 1u);
}

TEST_F(VisualizationTabModelTest, AThemeChangedElsewhereIsShownAndWrittenBackOnce) {
  VisualizationTabModel model(defaults);
  // The write goes to the store, not to the model. The model hears of it through the notification,
  // takes the theme over and writes it once more, which posts a second time. That post finds the
  // theme already shown, so the exchange ends instead of going round for ever.
  SettingsStore::setColorTheme(ColorTheme::sakura, *defaults);
  EXPECT_EQ(model.colorTheme(), ColorTheme::sakura);
  EXPECT_EQ(posted.posted.size(), 2u) << "the outside write and one write-back";

  CustomColorThemeSetting::write(CustomColorTheme::seedColors(ColorTheme::magma), *defaults);
  EXPECT_EQ(model.customColorTheme(), CustomColorTheme::seedColors(ColorTheme::magma));
  EXPECT_EQ(posted.posted.size(), 3u) << "the same theme is not written back";

  posted.posted.clear();
  // Restoring removes the keys without going through the model, which must then show the defaults
  // again and store the theme name anew.
  SettingsStore::restoreDefaults(*defaults);
  EXPECT_EQ(model.colorTheme(), ColorTheme::casino);
  EXPECT_EQ(model.customColorTheme(), CustomColorTheme::casinoSeed());
  EXPECT_EQ(defaults->stringValue(settings::colorTheme.key), "casino") << "the removed key is written back";
}

TEST_F(VisualizationTabModelTest, OnePickStoresAllTwentyColoursWithCasinoInTheGaps) {
  // A stored theme may lack colours. This one holds only audio, and the model fills the gaps from
  // the casino seed when it reads it.
  CustomColorTheme partial;
  partial[FileKindCategory::audio] = CustomThemeColor{0.1, 0.2, 0.3};
  defaults->set(settings::customColorThemeKey, DefaultsData{*partial.jsonData()});
  VisualizationTabModel model(defaults);
  EXPECT_EQ(model.customColorTheme().categoryColor(FileKindCategory::video),
            CustomColorTheme::casinoSeed().categoryColor(FileKindCategory::video));
  EXPECT_EQ(model.customColorTheme().categoryColor(FileKindCategory::audio), (CustomThemeColor{0.1, 0.2, 0.3}));

  model.pickAgeRangeColor(SemanticAgeRange::week, SRGBComponents{0.4, 0.5, 0.6});
  // Parses the stored bytes directly, so a gap in them would show; reading through the model would
  // hide it, as the model fills gaps itself.
  const auto stored = CustomColorTheme::fromJsonData(defaults->object(settings::customColorThemeKey)->dataValue()->bytes);
  ASSERT_TRUE(stored);
  for (const auto& colour : stored->colorsByCategory) {
    EXPECT_TRUE(colour.has_value());
  }
  for (const auto& colour : stored->colorsByAgeRange) {
    EXPECT_TRUE(colour.has_value());
  }
  // The three sources of a stored colour, one line each: the pick just made, the partial theme
  // stored earlier and the casino seed.
  EXPECT_EQ((*stored)[SemanticAgeRange::week], (CustomThemeColor{0.4, 0.5, 0.6}));
  EXPECT_EQ((*stored)[FileKindCategory::audio], (CustomThemeColor{0.1, 0.2, 0.3}));
  EXPECT_EQ((*stored)[FileKindCategory::video], CustomColorTheme::casinoSeed()[FileKindCategory::video]);
  EXPECT_EQ(model.colorTheme(), ColorTheme::casino) << "a pick never changes the theme";
  // The recorder was not cleared, so the raw write at the top and building the model posted
  // nothing; the one post is the pick's.
  EXPECT_EQ(posted.posted.size(), 1u);
}

TEST_F(VisualizationTabModelTest, PickedColoursAreStoredOpaqueWithinRange) {
  struct Case {
    PickedColor picked;
    CustomThemeColor stored;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // No colour at all becomes white. Components are held between 0 and 1, so 1.5 becomes 1 and -0.2
  // becomes 0. A component that is not finite becomes 0, and that includes positive infinity,
  // which does not end up at 1.
  for (const Case& pick : {Case{std::nullopt, {1, 1, 1}}, Case{SRGBComponents{1.5, -0.2, 0.5}, {1, 0, 0.5}},
                           Case{SRGBComponents{nan, 0.3, infinity}, {0, 0.3, 0}}}) {
    // The store is kept between cases, but all three expected colours differ, so a pick that
    // failed to write would leave the previous colour and be noticed.
    VisualizationTabModel model(defaults);
    model.pickCategoryColor(FileKindCategory::code, pick.picked);
    EXPECT_EQ(CustomColorThemeSetting::read(*defaults)[FileKindCategory::code], pick.stored);
  }
}

TEST_F(VisualizationTabModelTest, StartingFromForestSwitchesToCustomPostingOnceMoreOnlyIfNeeded) {
  VisualizationTabModel model(defaults);
  // Stores the forest palette as the custom theme and then selects that theme. Those are two
  // changes, hence two posts.
  model.startCustomColorsFrom(ColorTheme::forest);
  EXPECT_EQ(model.customColorTheme(), CustomColorTheme::seedColors(ColorTheme::forest));
  EXPECT_EQ(CustomColorThemeSetting::read(*defaults), CustomColorTheme::seedColors(ColorTheme::forest));
  EXPECT_EQ(model.colorTheme(), ColorTheme::custom);
  EXPECT_EQ(defaults->stringValue(settings::colorTheme.key), "custom");
  EXPECT_EQ(posted.posted.size(), 2u);

  posted.posted.clear();
  // The custom theme is already selected, so only the palette changes and one post remains.
  model.startCustomColorsFrom(ColorTheme::graphite);
  EXPECT_EQ(model.customColorTheme(), CustomColorTheme::seedColors(ColorTheme::graphite));
  EXPECT_EQ(posted.posted.size(), 1u) << "already custom";
}

TEST_F(VisualizationTabModelTest, TheCustomThemeSwatchesShowThePaletteInTheEditor) {
  VisualizationTabModel model(defaults);
  model.pickCategoryColor(FileKindCategory::video, SRGBComponents{1, 0, 0});
  // The first swatch belongs to the video category. The pick has not selected the custom theme, so
  // its swatches must follow the edited palette even while another theme is in use.
  const SRGBComponents video = model.swatchColors(ColorTheme::custom)[0];
  EXPECT_NEAR(video[0], 1, 0.02);
  EXPECT_NEAR(video[1], 0, 0.02);
  EXPECT_NEAR(video[2], 0, 0.02);
  EXPECT_NE(model.swatchColors(ColorTheme::forest), model.swatchColors(ColorTheme::custom));
}

TEST(TreemapLabelSettingsModelTest, StepsStopAtTheOfferedEndsAndWriteDoublesAtOnce) {
  // Declared first and so destroyed last, after the store opened in it and the model using that
  // store.
  testing::SettingsFolder folder;
  const auto defaults = folder.open();
  const testing::PostedNotifications posted{kVisualizationNotifications};
  TreemapLabelSettingsModel model(defaults);
  using Label = TreemapLabelSettingsModel;
  EXPECT_EQ(model.valueText(Label::minimumWidth), "60 pt");
  EXPECT_EQ(model.valueText(Label::fontSize), "10 pt");
  // 10 is both the default size and the lowest one offered, so stepping down is refused from the
  // start.
  EXPECT_FALSE(model.canStep(Label::fontSize, -1));
  model.step(Label::fontSize, -1);
  EXPECT_FALSE(defaults->object(settings::treemapLabelFontSize.key)) << "nothing below 10 is written";
  // Width moves in steps of 5: 60 + 5 = 65.
  model.step(Label::minimumWidth, 1);
  EXPECT_EQ(defaults->doubleValue(settings::treemapLabelMinimumWidth.key), 65.0);

  // Written behind the model's back and without a notification, yet the next call shows it, so the
  // model must read the store on each call and not keep a copy.
  defaults->set(settings::treemapLabelMinimumWidth.key, 137.9);
  EXPECT_EQ(model.valueText(Label::minimumWidth), "137 pt") << "the fraction is cut off";
  // A full step would pass 142, so it stops at the upper end, 140, and no further step is offered.
  model.step(Label::minimumWidth, 1);
  EXPECT_EQ(defaults->doubleValue(settings::treemapLabelMinimumWidth.key), 140.0);
  EXPECT_FALSE(model.canStep(Label::minimumWidth, 1));
  defaults->set(settings::treemapLabelFontSize.key, 16.0);
  EXPECT_FALSE(model.canStep(Label::fontSize, 1));
  // Converting a double this large to an integer is undefined in C++, so the upper end has to be
  // applied before the fraction is cut off.
  defaults->set(settings::treemapLabelMinimumWidth.key, 1e300);
  EXPECT_EQ(model.valueText(Label::minimumWidth), "140 pt");
  EXPECT_TRUE(posted.posted.empty()) << "the treemap reads the keys themselves";
}

}  // namespace
}  // namespace quorrel
