/*
 * Builds the real guide window on an offscreen application around a shared view model and checks
 * what the user would see and reach. Widgets are found by object name, so those names are a
 * contract between the window and these tests. Input comes either through clicks on widgets or
 * through direct changes to the model, and the window has to follow both. Page changes arrive
 * through the event loop, so settleGuide must run before a changed page is read. Pointers into a
 * page should be looked up again after the page may have been replaced.
 */
#include "Quorrel/guide/ui/FeatureGuideWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

using enum FeatureGuideTopic;

// The search covers all descendants and gives null when the name is missing or belongs to another
// widget type.
QPushButton* guideButton(QWidget& window, const char* identifier) {
  return window.findChild<QPushButton*>(QString::fromUtf8(identifier));
}

// Looks for the general button class, so a card may be any kind of button as long as it can be
// clicked and checked.
QAbstractButton* guideCard(QWidget& window, const char* identifier) {
  return window.findChild<QAbstractButton*>(QString::fromUtf8(identifier));
}

// Asks isHidden and not isVisible because several tests never show their window: isVisible would
// then be false for every label, while isHidden is true only for a label that was itself hidden.
// Labels nested at any depth are included.
QStringList shownTexts(const QWidget& within) {
  QStringList texts;
  for (const QLabel* label : within.findChildren<QLabel*>()) {
    if (!label->isHidden() && !label->text().isEmpty()) {
      texts << label->text();
    }
  }
  return texts;
}

// The changes of one click land on the next turn of the event loop; replaced pages go on the one after.
void settleGuide() {
  // Two turns are needed, one for the changes and one for the replaced page; the third is to
  // spare.
  for (int round = 0; round < 3; ++round) {
    QApplication::processEvents();
  }
}

// The two flags between isLocal and isBrowsable stay false for every volume made here.
VolumeInfo guideVolume(std::string path, std::string name, std::string type, bool isLocal, bool isBrowsable) {
  return VolumeInfo::make(std::move(path), ScanRootKind::volume, std::nullopt, std::move(name), isLocal, false, false,
                          isBrowsable, std::move(type), std::nullopt);
}

// No access mode is chosen yet, so a window on this model opens at the access step, which comes
// before topic 0.
std::shared_ptr<OnboardingViewModel> initialSetup() {
  return std::make_shared<OnboardingViewModel>(
      OnboardingViewModel::Arguments{.topics = {initialSetupTopics.begin(), initialSetupTopics.end()},
                                     .presentationMode = OnboardingPresentationMode::initialSetup,
                                     .includesCLI = true});
}

// Dismissal is switched off here, which is what hides Later and Never in the footer.
std::shared_ptr<OnboardingViewModel> guideOnRequest(std::vector<FeatureGuideTopic> topics,
                                                    std::vector<VolumeInfo> volumes = {}) {
  return std::make_shared<OnboardingViewModel>(
      OnboardingViewModel::Arguments{.volumes = std::move(volumes),
                                     .topics = std::move(topics),
                                     .presentationMode = OnboardingPresentationMode::featureGuide,
                                     .allowsAutomaticPromptDismissal = false,
                                     .includesCLI = true});
}

TEST(FeatureGuideWindow, AccessStepMarksOnlyTheChosenCardAndContinuesOnceOneIsChosen) {
  ensureOffscreenApplication();
  const auto model = initialSetup();
  int helpOpened = 0;
  // The second argument is what the read-only information button calls; tests that never press
  // that button pass an empty one.
  FeatureGuideWindow window(model, [&] { ++helpOpened; });
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorrel \u2014 Feature Guide"));
  EXPECT_EQ(window.findChild<QLabel*>("feature-guide.topic-title")->text(), "Choose how Quorrel handles files");
  EXPECT_EQ(window.findChild<QLabel*>("feature-guide.progress")->text(), "Initial safety choice");
  EXPECT_FALSE(guideButton(window, "feature-guide.back")->isEnabled());
  EXPECT_FALSE(guideButton(window, "feature-guide.later")->isHidden());
  EXPECT_FALSE(guideButton(window, "feature-guide.never")->isHidden());
  EXPECT_FALSE(guideButton(window, "feature-guide.continue")->isEnabled());
  // Continue is the default button even while it is disabled, so Return works as soon as a card is
  // chosen.
  EXPECT_TRUE(guideButton(window, "feature-guide.continue")->isDefault());

  QAbstractButton* readOnly = guideCard(window, "feature-guide.access-mode.read-only");
  QAbstractButton* cleanup = guideCard(window, "feature-guide.access-mode.cleanup-enabled");
  // Stops here if a card is missing, since both pointers are dereferenced from now on.
  ASSERT_NE(readOnly, nullptr);
  ASSERT_NE(cleanup, nullptr);
  EXPECT_TRUE(shownTexts(*readOnly).contains("Recommended"));
  EXPECT_FALSE(shownTexts(*cleanup).contains("Recommended"));
  for (QAbstractButton* card : {readOnly, cleanup}) {
    EXPECT_FALSE(card->isChecked());
    // The state is also given as text for assistive technology, and it must change together with
    // the checked state.
    EXPECT_EQ(card->accessibleDescription(), "Not selected");
  }
  // Both cards are clicked before the events are handled: the later choice must win and the first
  // card must lose its mark.
  readOnly->click();
  cleanup->click();
  settleGuide();
  EXPECT_EQ(*model->filesystemAccessMode, FilesystemAccessMode::cleanupEnabled);
  EXPECT_FALSE(readOnly->isChecked());
  EXPECT_EQ(readOnly->accessibleDescription(), "Not selected");
  EXPECT_TRUE(cleanup->isChecked());
  EXPECT_EQ(cleanup->accessibleDescription(), "Selected");
  EXPECT_TRUE(guideButton(window, "feature-guide.continue")->isEnabled());

  window.findChild<QAbstractButton*>("feature-guide.read-only-info")->click();
  EXPECT_EQ(helpOpened, 1);
}

TEST(FeatureGuideWindow, InitialSetupShowsAccessGuidanceAndFivePrivacyPointsThenEndsWithoutACompletionPage) {
  ensureOffscreenApplication();
  const auto model = initialSetup();
  int finished = 0;
  model->onFinish = [&](const FeatureGuideCompletion&) { ++finished; };
  FeatureGuideWindow window(model, {});
  // Changes the model behind the window's back, to show that the window follows the model and not
  // only its own buttons.
  model->filesystemAccessMode = FilesystemAccessMode::readOnly;
  model->advance();
  settleGuide();
  EXPECT_EQ(window.findChild<QLabel*>("feature-guide.topic-title")->text(), "Choose scan access");
  const QStringList accessTexts = shownTexts(*window.findChild<QWidget*>("feature-guide.topic"));
  EXPECT_TRUE(accessTexts.join('\n').contains("read permission for protected folders"));
  // Full Disk Access is a macOS permission, so neither its name nor a button leading to it belongs
  // on this page.
  EXPECT_FALSE(accessTexts.join('\n').contains("Full Disk Access"));
  EXPECT_EQ(window.findChild<QWidget*>("feature-guide.topic")->findChildren<QAbstractButton*>().size(), 0)
      << "no button to open system settings";

  guideButton(window, "feature-guide.continue")->click();
  settleGuide();
  EXPECT_EQ(guideButton(window, "feature-guide.continue")->text(), "Choose What to Scan");
  // The summary and one line per point.
  EXPECT_EQ(shownTexts(*window.findChild<QWidget*>("feature-guide.topic")).size(), 1 + 5);
  // The key goes to the window itself, not to a button, so the window has to pass Return on to its
  // default button. On the last topic that ends the run.
  QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&window, &returnKey);
  settleGuide();
  EXPECT_EQ(finished, 1);
  // Setup has no completion page: the switch that lives there was never made, and Finish, which
  // belongs to the footer, stays hidden.
  EXPECT_EQ(window.findChild<QCheckBox*>("feature-guide.hide-until-new-features"), nullptr);
  EXPECT_TRUE(guideButton(window, "feature-guide.finish")->isHidden());
}

TEST(FeatureGuideWindow, GuideOnRequestCannotBePutOffAndItsCompletionSwitchFlipsTheNote) {
  ensureOffscreenApplication();
  const auto model = guideOnRequest({automationPrivacy});
  int finished = 0;
  model->onFinish = [&](const FeatureGuideCompletion&) { ++finished; };
  FeatureGuideWindow window(model, {});
  EXPECT_TRUE(guideButton(window, "feature-guide.later")->isHidden());
  EXPECT_TRUE(guideButton(window, "feature-guide.never")->isHidden());
  const QStringList points = shownTexts(*window.findChild<QWidget*>("feature-guide.topic"));
  // Entry 0 is the summary, so points[6] below is the sixth of the seven points. The size is
  // asserted first to keep that index valid.
  ASSERT_EQ(points.size(), 1 + 7);
  EXPECT_TRUE(points[6].startsWith("The quorrel CLI")) << points[6].toStdString();

  guideButton(window, "feature-guide.continue")->click();
  settleGuide();
  EXPECT_EQ(window.findChild<QLabel*>("feature-guide.topic-title")->text(), "You're up to speed");
  EXPECT_EQ(window.findChild<QLabel*>("feature-guide.progress")->text(), "Complete");
  EXPECT_TRUE(guideButton(window, "feature-guide.continue")->isHidden());
  // The default button moves from Continue to Finish, so Return still goes forward on the last
  // page.
  EXPECT_TRUE(guideButton(window, "feature-guide.finish")->isDefault());
  auto* hide = window.findChild<QCheckBox*>("feature-guide.hide-until-new-features");
  auto* note = window.findChild<QLabel*>("feature-guide.hide-note");
  ASSERT_TRUE(hide->isChecked());
  EXPECT_TRUE(note->text().startsWith("It will reappear as What's New"));
  // The note is read straight after the click through the same pointer: its text must change at
  // once, without the page being rebuilt.
  hide->click();
  EXPECT_FALSE(*model->hideUntilNewFeatures);
  EXPECT_EQ(note->text(), "Feature Guide will remain available in the Quorrel tray menu.");
  guideButton(window, "feature-guide.finish")->click();
  EXPECT_EQ(finished, 1);
}

TEST(FeatureGuideWindow, VolumePageOffersNoLiveWatchOnANetworkShareAndListsSystemVolumesOnRequest) {
  ensureOffscreenApplication();
  const VolumeInfo removable = guideVolume("/media/ada/BACKUP", "BACKUP", "exfat", true, true);
  const VolumeInfo share = guideVolume("/mnt/studio", "studio", "nfs4", false, true);
  const VolumeInfo efi = guideVolume("/boot/efi", "EFI", "vfat", true, false);
  const auto model = guideOnRequest({volumeSelection}, {removable, share, efi});
  FeatureGuideWindow window(model, {});
  // The object name ends in the volume's root path. A volume that is not listed has no row and
  // gives null, so segments may be asked only for listed volumes.
  const auto row = [&](const VolumeInfo& volume) {
    return window.findChild<QWidget*>(QStringLiteral("feature-guide.volume:") + QString::fromStdString(volume.rootURL));
  };
  // Gives the choices in the order of the row's buttons and marks the checked one with a star, so
  // one comparison covers the offer, the order and the selection: a new local volume reads "Watch
  // Live", "Scan Only", "Skip*".
  const auto segments = [&](const VolumeInfo& volume) {
    QStringList labels;
    for (const QPushButton* segment : row(volume)->findChildren<QPushButton*>()) {
      labels << segment->text() + (segment->isChecked() ? "*" : "");
    }
    return labels;
  };
  EXPECT_EQ(segments(removable), (QStringList{"Watch Live", "Scan Only", "Skip*"}));
  EXPECT_EQ(segments(share), (QStringList{"Scan Only", "Skip*"}));
  EXPECT_TRUE(shownTexts(*row(share)).contains("Live watching not available (scan-only)."));
  EXPECT_FALSE(shownTexts(*row(removable)).contains("Live watching not available (scan-only)."));
  EXPECT_EQ(row(efi), nullptr);
  // The heading must be missing as well, not just the rows under it.
  EXPECT_EQ(window.findChild<QLabel*>("feature-guide.system-volumes"), nullptr);

  // Button 1 is Scan Only in this row. In the share's row, which lacks Watch Live, the same index
  // would be Skip.
  row(removable)->findChildren<QPushButton*>()[1]->click();
  settleGuide();
  EXPECT_EQ(model->selection(removable), VolumeSelection::scanOnly);
  EXPECT_EQ(segments(removable), (QStringList{"Watch Live", "Scan Only*", "Skip"}));

  window.findChild<QCheckBox*>("feature-guide.show-all-volumes")->click();
  settleGuide();
  ASSERT_NE(window.findChild<QLabel*>("feature-guide.system-volumes"), nullptr);
  ASSERT_NE(row(efi), nullptr);
  EXPECT_NE(row(efi)->graphicsEffect(), nullptr) << "system volumes are dimmed";
  // Showing the system volumes may rebuild the rows, so the choice has to come back from the model
  // and not from the old buttons.
  EXPECT_EQ(segments(removable), (QStringList{"Watch Live", "Scan Only*", "Skip"})) << "choices survive the switch";
}

// The footer is made before the pages: without care the window's first focus is Later, past the
// page's choices.
TEST(FeatureGuideWindow, APageTakesTheFocusOnItsFirstChoiceUnlessTheFooterHasIt) {
  ensureOffscreenApplication();
  const auto model = initialSetup();
  FeatureGuideWindow window(model, {});
  // Before a window is shown, focusWidget names the child that will get the focus once the window
  // is active, so this can be checked without showing it.
  EXPECT_EQ(window.focusWidget(), guideCard(window, "feature-guide.access-mode.read-only"));

  window.show();
  // From here on real focus is needed, which a widget gets only in the active window.
  QApplication::setActiveWindow(&window);
  // Without a chosen mode Continue would be disabled and could neither take the focus nor be
  // clicked.
  guideCard(window, "feature-guide.access-mode.cleanup-enabled")->click();
  settleGuide();
  guideButton(window, "feature-guide.continue")->setFocus();
  guideButton(window, "feature-guide.continue")->click();
  settleGuide();
  // The new page must not pull the focus to its own first choice when the user is paging from the
  // footer.
  EXPECT_EQ(window.focusWidget(), guideButton(window, "feature-guide.continue")) << "Return keeps paging";

  FeatureGuideWindow volumes(guideOnRequest({volumeSelection}, {guideVolume("/", "System", "ext4", true, true)}), {});
  const QWidget* row = volumes.findChild<QWidget*>(QStringLiteral("feature-guide.volume:/"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(volumes.focusWidget(), row->findChildren<QPushButton*>().front());
  // The rows' choices come before the switch under the list, also once the switch rebuilt them.
  auto* showAll = volumes.findChild<QCheckBox*>("feature-guide.show-all-volumes");
  showAll->click();
  settleGuide();
  // The tests run no event loop of their own, and processEvents leaves objects marked with
  // deleteLater alive. Without this line the lookup below could find an old row under the same
  // name.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the replaced rows
  const QWidget* rebuilt = volumes.findChild<QWidget*>(QStringLiteral("feature-guide.volume:/"));
  // Qt puts new widgets at the end of the tab order, so rebuilt rows would come after the older
  // switch unless the order is set again.
  EXPECT_EQ(rebuilt->findChildren<QPushButton*>().back()->nextInFocusChain(), showAll);
}

TEST(FeatureGuideWindow, EveryPageFitsTheMinimumSize) {
  ensureOffscreenApplication();
  const VolumeInfo root = guideVolume("/", "System", "ext4", true, true);
  // Each entry has a model of its own, and index says where it stands: -1 is the access step, 0
  // the first topic, and one past the last topic the completion page, which is 1 for a guide with
  // one topic.
  const struct {
    const char* name;
    std::shared_ptr<OnboardingViewModel> model;
    int index;
  } pages[] = {
      {"access", initialSetup(), -1},
      {"scan access", initialSetup(), 0},
      {"privacy", guideOnRequest({automationPrivacy}), 0},
      {"a topic", guideOnRequest({understandChanges}), 0},
      {"volumes", guideOnRequest({volumeSelection}, std::vector<VolumeInfo>(12, root)), 0},
      {"completion", guideOnRequest({welcome}), 1},
  };
  for (const auto& page : pages) {
    // The index is set before the window exists, so the page is there from the start and no access
    // mode has to be chosen first.
    page.model->currentTopicIndex = page.index;
    FeatureGuideWindow window(page.model, {});
    window.resize(FeatureGuideWindow::minimumWidth, FeatureGuideWindow::minimumHeight);
    window.show();
    settleGuide();
    EXPECT_EQ(window.size(), QSize(FeatureGuideWindow::minimumWidth, FeatureGuideWindow::minimumHeight)) << page.name;
    // The unchanged size alone proves little: an explicit minimum size overrides the hint in Qt,
    // and contents could then be squeezed. The hint tells what the page really needs.
    const QSize needed = window.minimumSizeHint();
    EXPECT_LE(needed.width(), FeatureGuideWindow::minimumWidth) << page.name;
    EXPECT_LE(needed.height(), FeatureGuideWindow::minimumHeight) << page.name;
  }
}

// All four callbacks raise the same counter, so a single zero at the end shows that none of them
// fired.
TEST(FeatureGuideWindow, ClosingMidRunEndsNothing) {
  ensureOffscreenApplication();
  const auto model = initialSetup();
  int ended = 0;
  model->onFinish = [&](const FeatureGuideCompletion&) { ++ended; };
  model->onLater = [&] { ++ended; };
  model->onNever = [&] { ++ended; };
  model->onTopicSeen = [&](FeatureGuideTopic) { ++ended; };
  model->filesystemAccessMode = FilesystemAccessMode::readOnly;
  // Moves from the access step to topic 0. This reports no topic, because the access step is not
  // one.
  model->advance();
  FeatureGuideWindow window(model, {});
  window.show();
  EXPECT_TRUE(window.close());
  settleGuide();
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(model->hasFinished());
  // The model keeps its place, so the run can go on from the same topic in a new window.
  EXPECT_EQ(*model->currentTopicIndex, 0);
}

}  // namespace
}  // namespace quorrel
