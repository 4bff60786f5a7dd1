/*
 * Drives the volume rail and its icon palette with real widgets on an offscreen application. A
 * recording host supplies the entries and notes each requested action, while the settings,
 * notification center and queue are shared by the rails that one test creates. A change made
 * through any of these is followed by draining the queue before the widgets are read again. The
 * last test stands apart from the fixture and checks only how an icon's size follows its font.
 */
#include "Quorrel/app/ui/VolumeRailView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

#include <set>

#include "Quorrel/app/VolumeIconStore.h"
#include "Quorrel/app/ui/VolumeIconPaletteView.h"
#include "Quorrel/app/ui/VolumeIconView.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/observation/ObservationSignal.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

VolumeInfo railVolume(const std::string& path, const std::string& name) {
  return VolumeInfo::make(path, ScanRootKind::volume, std::nullopt, name, true, false, false, true, "ext4", std::nullopt);
}

// A host with fixed entries that records what the rail asked it to do.
class RecordingRailHost final : public VolumeRailHost {
 public:
  // The entries are rebuilt from the public fields on each call, in the order of volumes, so a
  // test changes what the rail can see by editing those fields.
  std::vector<VolumeRailEntry> entries(std::string_view currentRootPath, bool autoScan) const override {
    std::vector<VolumeRailEntry> entries;
    for (const VolumeInfo& volume : volumes) {
      // No entry claims a scan or viewer, so the entries differ only in their volume, active
      // state, auto-scan flag and fatigue warning.
      entries.push_back({.volume = volume,
                         .isActive = VolumeRailModel::isSameRoot(volume.rootURL, currentRootPath),
                         .hasScanOrViewer = false,
                         .autoScanUnscannedSelection = autoScan,
                         .watchFatigueWarning = fatigued.contains(volume.rootURL)
                                                    ? std::optional<std::string>("Watch is tired")
                                                    : std::nullopt});
    }
    return entries;
  }
  void perform(VolumeRailEntry::Action action, const VolumeInfo& volume) override {
    performed.emplace_back(action, volume.rootURL);
  }
  // Observers subscribe to changes, so editing volumes tells nobody until a test calls
  // changes.emit().
  ObservationToken observeChanges(std::function<void()> changed) override { return changes.subscribe(std::move(changed)); }

  std::vector<VolumeInfo> volumes;
  std::set<std::string> fatigued;
  std::vector<std::pair<VolumeRailEntry::Action, std::string>> performed;
  ObservationSignal<> changes;
};

class VolumeRailViewTest : public ::testing::Test {
 protected:
  VolumeRailViewTest() {
    ensureOffscreenApplication();
    // The tests rely on this order: entry 0 is the system disk and entry 1 the backup drive.
    host->volumes = {railVolume("/", "the system disk"), railVolume("/media/Backup", "Backup Drive")};
  }

  std::unique_ptr<VolumeRailView> rail(const std::string& root) {
    // Each rail gets the fixture's own services, which is what lets two rails in one test
    // influence each other. The caller owns the view, so it is destroyed before the fixture
    // members it uses.
    auto view = std::make_unique<VolumeRailView>(
        VolumeRailView::Services{host, settings, notifications, queue}, root);
    view->resize(VolumeRailView::expandedWidth, 300);
    view->show();
    return view;
  }
  static QList<QAbstractButton*> entries(const VolumeRailView& view) {
    return view.findChildren<QAbstractButton*>(QStringLiteral("volume-rail.entry"));
  }

  MainQueue queue;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("rail-test", {});
  std::shared_ptr<RecordingRailHost> host = std::make_shared<RecordingRailHost>();
};

TEST_F(VolumeRailViewTest, ClicksFollowTheSettingAndEntriesFollowTheHost) {
  // The trailing slash is deliberate input: the host lists "/media/Backup", and that entry must
  // still appear without the first-scan hint that the other one carries.
  const auto view = rail("/media/Backup/");
  ASSERT_EQ(entries(*view).size(), 2U);
  EXPECT_EQ(entries(*view)[1]->toolTip(), QStringLiteral("Backup Drive"));
  EXPECT_EQ(entries(*view)[0]->toolTip(), QStringLiteral("the system disk \u2014 start first scan"));
  entries(*view)[0]->click();

  // The setter is followed by a post on the fixture's center, the one this rail was given, and by
  // a drain; only then is the second click expected to choose the scanning action.
  SettingsStore::setVolumeRailAutoScanUnscannedSelection(true, *settings);
  notifications.post(std::string(settings_notifications::volumeRailAutoScanChanged));
  queue.drain();
  entries(*view)[0]->click();
  EXPECT_EQ(host->performed, (std::vector<std::pair<VolumeRailEntry::Action, std::string>>{
                                 {VolumeRailEntry::Action::showScanPlaceholder, "/"},
                                 {VolumeRailEntry::Action::openViewerAndStartScan, "/"}}));

  host->volumes.pop_back();
  host->changes.emit();
  queue.drain();
  // Draining the queue runs the rail's reaction, and processing Qt's events lets pending widget
  // work finish before the buttons are counted.
  QApplication::processEvents();
  EXPECT_EQ(entries(*view).size(), 1U);
}

TEST_F(VolumeRailViewTest, CollapsingIsStoredAndReachesEveryRail) {
  const auto first = rail("/");
  const auto second = rail("/media/Backup");
  first->findChild<QToolButton*>(QStringLiteral("volume-rail.collapse"))->click();
  queue.drain();
  EXPECT_FALSE(SettingsStore::volumeRailExpanded(*settings));
  // Only the first rail was clicked, so the second one's state shows that the change travelled
  // between them.
  EXPECT_FALSE(second->isExpanded());
  EXPECT_EQ(second->width(), VolumeRailView::collapsedWidth);
  EXPECT_FALSE(rail("/")->isExpanded()) << "a new window's rail starts collapsed";
}

TEST_F(VolumeRailViewTest, AFatiguedEntryCarriesAnOrangeBadgeAndAnOrangeName) {
  host->fatigued = {"/media/Backup"};
  const auto view = rail("/");
  const QImage face = entries(*view)[1]->grab().toImage();
  // Counts orange pixels in rows top up to but not including bottom, from column left to the right
  // edge. Red must exceed 150 while green stays under 140 and blue under 90, so white or grey
  // pixels never count: their channels are equal.
  const auto orangeIn = [&face](int top, int bottom, int left) {
    int orange = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < face.width(); ++x) {
        const QColor pixel = face.pixelColor(x, y);
        orange += pixel.red() > 150 && pixel.green() < 140 && pixel.blue() < 90 ? 1 : 0;
      }
    }
    return orange;
  };
  EXPECT_GT(orangeIn(0, 16, face.width() / 2), 4) << "the badge";
  // The name is sought in the lowest three tenths of the button: at a height of 60, rows 42 to 59.
  EXPECT_GT(orangeIn(face.height() * 7 / 10, face.height(), 0), 4) << "the name under the icon";
}

TEST_F(VolumeRailViewTest, ThePaletteStoresTheFirstPastedCharacterAndIgnoresWhitespace) {
  const VolumeInfo volume = railVolume("/media/Backup", "Backup Drive");
  VolumeIconPaletteView palette(volume, {settings, notifications, queue});
  auto* field = palette.findChild<QLineEdit*>(QStringLiteral("volume-icon-palette.emoji-field"));
  int posted = 0;
  // The store announces on the app's center.
  const NotificationObserverToken counting = NotificationCenter::defaultCenter().addObserver(
      std::string(settings_notifications::volumeIconsChanged), [&posted](const Notification&) { ++posted; });
  field->setText(QStringLiteral("  \n"));
  EXPECT_EQ(posted, 0);
  EXPECT_TRUE(field->text().isEmpty());
  // The three emoji joined by U+200D are five code points but one visible character. Keeping only
  // the first code point would store a different picture, so the whole sequence is expected back
  // without the text after it.
  field->setText(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 and more"));
  EXPECT_EQ(VolumeIconStore::icon(volume, *settings),
            (VolumeIconValue{VolumeIconValue::Emoji{"\U0001F468\u200D\U0001F469\u200D\U0001F467"}}));
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(posted, 1);

  palette.chooseSymbol("star");
  EXPECT_EQ(VolumeIconStore::icon(volume, *settings), (VolumeIconValue{VolumeIconValue::Symbol{"star"}}));
}

// Icon sizes hold at the standard body text size and follow the desktop's text size from there.
TEST(VolumeIconViewTest, AnIconGrowsAndShrinksWithTheTextSize) {
  ensureOffscreenApplication();
  const VolumeIconValue folder{VolumeIconValue::Symbol{"folder"}};
  const struct {
    int bodyPixels;
    int side;
  } cases[] = {{13, 40}, {26, 80}, {10, 31}};
  // The expected side is 40 scaled by the body size over 13 and rounded: 26 gives 80, and 10 gives
  // 30.77, hence 31.
  for (const auto& entry : cases) {
    VolumeIconView icon(folder, 40);
    QFont body = icon.font();
    body.setPixelSize(entry.bodyPixels);
    icon.setFont(body);
    EXPECT_EQ(icon.sizeHint(), QSize(entry.side, entry.side)) << entry.bodyPixels;
  }
}

}  // namespace
}  // namespace quorrel
