/*
 * Drives the settings window through its controller and checks what its widgets show and what
 * reaches the settings store. The fixture gives the controller a function that supplies services
 * built on the test's own defaults. Tests call openSettings before they use window() or find(),
 * because both dereference the pointer the controller holds. Widgets are then looked up by object
 * name and clicked or sent keys, which works although the window is not visible.
 */
#include "Quorrel/settings/ui/SettingsWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/settings/ui/DockIconSwatch.h"
#include "Quorrel/settings/ui/GeneralTabView.h"
#include "Quorrel/settings/ui/SettingsSidebar.h"
#include "Quorrel/settings/ui/SettingsSidebarRow.h"
#include "Quorrel/settings/ui/SettingsWindow.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class SettingsWindowTest : public testing::SettingsDefaultsTest {
 protected:
  // Members are initialised before this body runs, so the controller may exist before the
  // application does. Its constructor must therefore build no widget, since Qt aborts on a widget
  // made without a QApplication.
  SettingsWindowTest() { ensureOffscreenApplication(); }

  // The lambda reads defaults when it is called, and the service fields it does not name keep
  // their default values.
  SettingsWindowController controller{[this] { return SettingsTabServices{.defaults = defaults}; }, true};

  SettingsWindow& window() { return *controller.window(); }
  // Searches the whole widget tree below the window and gives null unless a child has both this
  // name and this type, so a renamed widget surfaces as a null pointer.
  template <class Widget>
  Widget* find(const char* name) {
    return window().findChild<Widget*>(QString::fromLatin1(name));
  }
};

TEST_F(SettingsWindowTest, OpensOnceOnVisualsAndKeepsItsSectionWhenClosed) {
  controller.openSettings(std::nullopt);
  ASSERT_NE(controller.window(), nullptr);
  EXPECT_FALSE(window().isVisible()) << "the test harness never shows it";
  EXPECT_EQ(window().windowTitle(), "Quorrel Settings");
  EXPECT_EQ(window().navigation().selectedSection(), SettingsSection::visualization);
  EXPECT_EQ(window().sidebar().findChildren<SettingsSidebarRow*>().size(), 13);
  SettingsWindow* first = controller.window();

  // Leaves the default section first; otherwise the reopening below would look the same whether
  // the section was kept or reset.
  controller.openSettings(SettingsSection::safety);
  window().close();
  controller.openSettings(std::nullopt);
  EXPECT_EQ(controller.window(), first);
  EXPECT_EQ(window().navigation().selectedSection(), SettingsSection::safety);
  EXPECT_TRUE(find<SettingsSidebarRow>("settings.sidebar.safety")->isSelected());
}

// A symbol we do not draw shows as an empty space beside its text on a machine without an icon
// theme, so each symbol the window names must have a drawing of ours.
TEST_F(SettingsWindowTest, EverySymbolTheWindowShowsIsDrawnWithoutAnIconTheme) {
  // Names used outside the section list have to be added here by hand; the loop below picks up the
  // symbol of a new section by itself.
  std::vector<std::string_view> symbols{"chevron.left",     "chevron.right",        "control",
                                        "lock.shield.fill", "lock.open",            "exclamationmark.triangle.fill",
                                        "checkmark.shield", "pause.circle.fill",    "questionmark.diamond",
                                        "checkmark.circle", "arrow.counterclockwise"};
  for (const SettingsSection section : allCases<SettingsSection>()) {
    symbols.push_back(sectionSymbolName(section));
  }
  for (const std::string_view symbol : symbols) {
    // A missing drawing may come back as a null image, whose height is 0. The loops then never
    // run, inked stays false and the check fails with the symbol's name.
    const QImage drawn = SymbolIcons::tinted(symbol, Qt::black).pixmap(18, 18).toImage();
    bool inked = false;
    for (int y = 0; y < drawn.height() && !inked; ++y) {
      for (int x = 0; x < drawn.width() && !inked; ++x) {
        inked = qAlpha(drawn.pixel(x, y)) > 0;
      }
    }
    EXPECT_TRUE(inked) << symbol;
  }
}

TEST_F(SettingsWindowTest, ArrowKeysMoveTheSelectionAndStopAtTheEnds) {
  controller.openSettings(SettingsSection::general);
  auto* general = find<SettingsSidebarRow>("settings.sidebar.general");
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  // sendEvent delivers to the row at once and needs no keyboard focus. It takes no ownership, so
  // the event can live on the stack.
  QApplication::sendEvent(general, &up);
  EXPECT_EQ(window().navigation().selectedSection(), SettingsSection::general);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(general, &down);
  EXPECT_EQ(window().navigation().selectedSection(), SettingsSection::visualization);
  EXPECT_TRUE(find<SettingsSidebarRow>("settings.sidebar.visualization")->isSelected());
  EXPECT_FALSE(general->isSelected());
}

TEST_F(SettingsWindowTest, EachShowingOfASectionMakesItsTabAgainFromTheStore) {
  controller.openSettings(SettingsSection::general);
  auto* tab = dynamic_cast<GeneralTabView*>(window().tab());
  ASSERT_NE(tab, nullptr);
  find<DockIconSwatch>("settings.general.dockIconBackground.plum")->click();
  EXPECT_EQ(defaults->stringValue(settings::dockIconBackground.key), "plum");
  EXPECT_TRUE(find<DockIconSwatch>("settings.general.dockIconBackground.plum")->isSelected());

  defaults->set(settings::presentationMode.key, std::string("dockOnly"));  // no notice: the open tab misses it
  // Going to another section and back replaces the tab, and only the new one reads the value
  // written behind the old one's back.
  controller.openSettings(SettingsSection::about);
  controller.openSettings(SettingsSection::general);
  EXPECT_TRUE(find<QRadioButton>("settings.general.presentation.dockOnly")->isChecked());
}

TEST_F(SettingsWindowTest, AChangeLogValueBetweenChoicesSelectsNone) {
  // Stored before opening, because the tab takes its values when it is made. An index of -1 is how
  // QComboBox says that no entry is current; the history box beside it still shows its own choice.
  defaults->set(settings::changeLogInterval.key, 0.3);
  controller.openSettings(SettingsSection::changeLog);
  EXPECT_EQ(find<QComboBox>("settings.changeLog.refresh")->currentIndex(), -1);
  EXPECT_EQ(find<QComboBox>("settings.changeLog.history")->currentText(), "30 entries");
}

TEST_F(SettingsWindowTest, VolumesWithoutAnyShowTheirAbsence) {
  controller.openSettings(SettingsSection::volumes);
  auto* none = find<QLabel>("settings.volumes.none");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text(), "No volumes detected.");
}

}  // namespace
}  // namespace quorrel
