/*
 * Builds the color legend from a plain set of inputs and works its controls as a user would: the
 * mode menu, the hide button and the horizon slider. Each control reports through a callback that
 * writes to a local variable, which the test then reads. A second legend without entries or a
 * horizon date shows which parts are left out.
 */
#include "Quorrel/visualizations/ui/SemanticColorLegendView.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

#include "Quorrel/layout/SemanticColorPolicy.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

using PanelContent = SemanticColorLegendContent;
constexpr double kPanelDay = 86'400;

Timestamp panelReference() { return Timestamp(std::chrono::seconds(1'800'000'000)); }
Timestamp panelDaysBefore(Timestamp date, double days) {
  // The days become fractional seconds first, then whole ticks of Timestamp, since the conversion
  // from floating point must be explicit.
  return date - std::chrono::duration_cast<Timestamp::duration>(std::chrono::duration<double>(days * kPanelDay));
}

// Entries and the horizon date stay unset here; a test adds them when it wants those parts shown.
PanelContent::Inputs panelInputs(SemanticColorMode mode) {
  PanelContent::Inputs inputs;
  inputs.mode = mode;
  inputs.availableModes = {kTreemapSemanticColorModes.begin(), kTreemapSemanticColorModes.end()};
  inputs.visualizationName = "Treemap";
  inputs.ageHorizonReferenceDate = panelReference();
  return inputs;
}

TEST(SemanticColorLegendViewTest, BuildsTheRowsAndReportsChoicesThroughItsCallbacks) {
  ensureOffscreenApplication();
  PanelContent::Inputs inputs = panelInputs(SemanticColorMode::modifiedAge);
  inputs.entries = SemanticColorPolicy::legendDescriptors(SemanticColorMode::modifiedAge, ColorTheme::casino, {});
  inputs.ageHorizonDate = panelDaysBefore(panelReference(), 1000);
  // These start empty or false, so a changed value proves its callback ran. They are declared
  // before the view, whose callbacks refer to them, and so outlive it.
  std::optional<SemanticColorMode> chosen;
  bool hidden = false;
  std::optional<Timestamp> horizon;
  SemanticColorLegendView view(inputs, {[&](SemanticColorMode mode) { chosen = mode; }, [&] { hidden = true; },
                                        [&](Timestamp date) { horizon = date; }});
  EXPECT_EQ(view.findChildren<QWidget*>("legendRow").size(), inputs.entries.size());
  EXPECT_EQ(view.findChildren<QFrame*>("legendDivider").size(), 2u);
  EXPECT_EQ(view.accessibleName(), "Treemap color legend");

  auto* menuButton = view.findChild<QToolButton*>("legendModeMenu");
  ASSERT_NE(menuButton, nullptr);
  EXPECT_EQ(menuButton->text(), "Color: Modified Age");
  // Triggering the second action stands for choosing it in the menu without opening it.
  menuButton->menu()->actions().at(1)->trigger();
  EXPECT_EQ(chosen, SemanticColorMode::topFolder);
  view.findChild<QToolButton*>("legendHide")->click();
  EXPECT_TRUE(hidden);

  auto* slider = view.findChild<QSlider*>("legendHorizonSlider");
  ASSERT_NE(slider, nullptr);
  // The horizon starts at 1000 days, so moving to the last step is a real change, without which
  // QSlider sends no signal. The last step means 7300 days before the reference date.
  slider->setValue(SemanticColorLegendView::kSliderSteps);
  ASSERT_TRUE(horizon);
  EXPECT_NEAR(std::chrono::duration<double>(panelReference() - *horizon).count() / kPanelDay, 7300, 1e-6);

  const SemanticColorLegendView plain(panelInputs(SemanticColorMode::modifiedAge), {});
  EXPECT_EQ(plain.findChildren<QFrame*>("legendDivider").size(), 1u);  // no horizon date: one divider
  EXPECT_EQ(plain.findChild<QSlider*>("legendHorizonSlider"), nullptr);
  EXPECT_TRUE(plain.findChildren<QWidget*>("legendRow").isEmpty());
}

}  // namespace
}  // namespace quorrel
