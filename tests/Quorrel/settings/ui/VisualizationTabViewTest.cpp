/*
 * Exercises the visualization tab on its own, without the settings window around it. The fixture
 * builds the tab on a fresh set of defaults, and the tests act on its widgets or its model and
 * then compare the stored settings with what the controls show. The tab is never shown, so
 * visibility is asked with isHidden() and isVisibleTo(), which do not depend on a parent being on
 * screen.
 */
#include "Quorrel/settings/ui/VisualizationTabView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QToolButton>

#include "Quorrel/layout/CustomColorThemeSetting.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/settings/ui/CustomColorWell.h"
#include "Quorrel/settings/ui/SettingsStepperRow.h"
#include "Quorrel/settings/ui/VisualizationCustomColorEditor.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class VisualizationTabViewTest : public testing::SettingsDefaultsTest {
 protected:
  template <class Widget>
  Widget* find(const char* name) {
    return tab.findChild<Widget*>(QString::fromLatin1(name));
  }

  // Members are initialised in declaration order, so this has to stay above tab; a constructor
  // body would run too late. The comma operator only serves to turn the call into a value for the
  // member.
  bool application = (ensureOffscreenApplication(), true);  // before any widget
  VisualizationTabView tab{defaults};
};

TEST_F(VisualizationTabViewTest, TheCustomEditorShowsOnlyWhileTheThemeIsCustom) {
  auto* theme = find<QComboBox>("settings.visualization.color-theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->count(), 17);
  EXPECT_EQ(theme->currentText(), "Casino");
  EXPECT_TRUE(tab.customColorEditor()->isHidden());

  // Emits the signal a user's choice would send, since setCurrentIndex() does not emit
  // activated(). The cast relies on the entries standing in the order of the ColorTheme values.
  theme->activated(static_cast<int>(ColorTheme::custom));
  EXPECT_EQ(defaults->stringValue(settings::colorTheme.key), "custom");
  EXPECT_FALSE(tab.customColorEditor()->isHidden());
  EXPECT_EQ(tab.customColorEditor()->findChildren<QToolButton*>().size(), 21) << "twenty wells and Start from";

  theme->activated(static_cast<int>(ColorTheme::bold));
  EXPECT_TRUE(tab.customColorEditor()->isHidden());
  EXPECT_FALSE(defaults->object(settings::customColorThemeKey)) << "choosing a theme leaves the custom colours alone";
}

TEST_F(VisualizationTabViewTest, AWellOpensADialogWithoutOpacityAndStoresEachColourItMovesTo) {
  CustomColorWell* video = tab.customColorEditor()->well(FileKindCategory::video);
  EXPECT_EQ(video->well()->accessibleName(), "Video custom color");
  EXPECT_EQ(video->well()->toolTip(), "Video color");
  // The click returns while the dialog is still open, which is what lets the test go on to steer
  // it.
  video->well()->click();
  QColorDialog* dialog = video->dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));

  // Storing happens on the change of colour itself, with no need to accept the dialog. Components
  // are scaled from 0-255 to 0-1, so 255 is stored as 1.
  dialog->setCurrentColor(QColor(255, 0, 0));
  EXPECT_EQ(CustomColorThemeSetting::read(*defaults)[FileKindCategory::video], (CustomThemeColor{1, 0, 0}));
  EXPECT_EQ(video->color(), QColor(255, 0, 0));
  dialog->setCurrentColor(QColor(0, 0, 255));
  EXPECT_EQ(CustomColorThemeSetting::read(*defaults)[FileKindCategory::video], (CustomThemeColor{0, 0, 1}));
  // Editing a custom colour does not switch the theme: the colours are stored while casino stays
  // selected.
  EXPECT_EQ(SettingsStore::colorTheme(*defaults), ColorTheme::casino);

  video->well()->click();
  EXPECT_EQ(video->dialog(), dialog) << "one dialog per well";
  dialog->close();
  // A default-constructed QColor is invalid and yields no components, so there is nothing to store
  // for it.
  EXPECT_FALSE(CustomColorWell::pickedComponents(QColor()));
}

TEST_F(VisualizationTabViewTest, TheCustomThemeEntryPreviewsTheStoredColours) {
  auto* theme = find<QComboBox>("settings.visualization.color-theme");
  tab.model().pickCategoryColor(FileKindCategory::video, SRGBComponents{0, 0, 1});
  const QImage icon = theme->itemIcon(static_cast<int>(ColorTheme::custom)).pixmap(theme->iconSize()).toImage();
  // Scales the point x = 4 of an 88-wide icon to the real pixmap: at a width of 176 it samples x =
  // 8. Multiplying first matters, as 4 / 88 alone is 0 in integers.
  const QColor first = icon.pixelColor(icon.width() * 4 / 88, icon.height() / 2);
  // The stored blue would be exactly 0 and 255 here; the margins leave room for blending when the
  // icon is drawn.
  EXPECT_LT(first.red(), 20);
  EXPECT_GT(first.blue(), 235);
}

TEST_F(VisualizationTabViewTest, DependentControlsFollowTheirSwitches) {
  auto* delay = find<SettingsStepperRow>("settings.visualization.step-delay");
  auto* heatmap = find<QCheckBox>("settings.visualization.heatmap");
  ASSERT_NE(delay, nullptr);
  ASSERT_NE(heatmap, nullptr);
  EXPECT_EQ(delay->valueText(), "100 ms");
  EXPECT_TRUE(delay->isEnabled());
  // The delay was enabled, so the animation starts switched on and this click turns it off.
  find<QCheckBox>("settings.visualization.chain-animation")->click();
  EXPECT_FALSE(delay->isEnabled());
  // isVisibleTo() tells whether the box would appear if the tab were shown; plain isVisible()
  // would be false in both states.
  EXPECT_FALSE(heatmap->isVisibleTo(&tab));
  find<QCheckBox>("settings.visualization.show-experimental")->click();
  EXPECT_TRUE(heatmap->isVisibleTo(&tab));
  EXPECT_FALSE(find<QWidget>("settings.visualization.free-space-style")->isEnabled());

  auto* width = find<SettingsStepperRow>("settings.visualization.treemap-label-minimum-width");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->valueText(), "60 pt");
  // One step adds 5, from 60 to 65, and both the text and the stored number follow at once.
  width->upButton()->click();
  EXPECT_EQ(width->valueText(), "65 pt");
  EXPECT_EQ(defaults->doubleValue(settings::treemapLabelMinimumWidth.key), 65.0);
}

TEST_F(VisualizationTabViewTest, TheLegendToggleFollowsItsKey) {
  auto* legend = find<QCheckBox>("settings.visualization.show-color-legend");
  EXPECT_FALSE(legend->isChecked());
  // Written through SettingsStore rather than by a click, so the open tab has to hear of the
  // change and update its box without being rebuilt.
  SettingsStore::setSemanticColorLegendVisible(true, *defaults);
  EXPECT_TRUE(legend->isChecked());
}

}  // namespace
}  // namespace quorrel
