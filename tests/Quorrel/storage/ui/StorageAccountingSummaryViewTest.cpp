/*
 * Drives the storage summary page and the dashboard window under an offscreen Qt application and
 * checks what a user would see. The fixture builds a page and shows it without a real window; a
 * test then hands it a complete set of inputs and looks up the resulting cards by object name.
 * Buttons are clicked in code, and their effects are read from recording callbacks or from the
 * sheet the page opens. Where a check depends on layout or on something having closed, pending
 * events are run first. The last test instead puts a real view model behind the window, with a
 * stub reader and a queue that the test drains itself.
 */
#include "Quorrel/storage/ui/StorageAccountingSummaryView.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include "Quorrel/storage/ui/LocalSnapshotInspectorSheet.h"
#include "Quorrel/storage/ui/LocalSnapshotSummaryView.h"
#include "Quorrel/storage/ui/OtherUserHomesEvidenceCard.h"
#include "Quorrel/storage/ui/StorageAccountingGuideDialog.h"
#include "Quorrel/storage/ui/StorageAccountingPreview.h"
#include "Quorrel/storage/ui/StorageDashboardWindow.h"
#include "Quorrel/storage/ui/StorageMetricCards.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// Coverage whose scan was denied another user's home, which the early check also found closed
// with a second one.
ScanCoverageSnapshot summaryViewCoverage() {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::partial;
  ScanProgress progress;
  // The total of 3 is larger than the one path listed below, so the report counts items that it
  // does not name.
  progress.unreadableCount = 3;
  fields.bestKnownProgress = progress;
  fields.unreadableReport = ScanUnreadableReport::make({ScanUnreadableObservation::classify("/home/alex", EACCES)}, 3, 0);
  fields.accessPreflightReport.observations = {ScanAccessCheckObservation::make(
      {}, "/home/sam", ScanAccessCheckKind::otherUserHome, ScanAccessCheckOutcome::posixDenied, {}, {})};
  return ScanCoverageSnapshot(std::move(fields));
}

// The id is random on each call, so a test that compares inventories must keep one value and pass
// that same value each time.
LocalSnapshotInventory summaryViewInventory() {
  LocalSnapshotRecord restorePoint;
  restorePoint.id = Uuid::random();
  restorePoint.name = "com.apple.TimeMachine.2026-12-01-101500.local";
  restorePoint.classification = SnapshotClassification::timeMachineLocal;
  return {{restorePoint}, std::nullopt};
}

// Our widgets carry no meta-object of their own, so they are found by name.
template <typename Section>
Section* summarySection(const QWidget& summary, const char* name) {
  // Null means either that no descendant has this name or that the one found is of another type,
  // so a test must check the result before using it.
  return dynamic_cast<Section*>(summary.findChild<QWidget*>(QString::fromLatin1(name)));
}

class StorageAccountingSummaryViewTest : public ::testing::Test {
 protected:
  // Qt aborts when a widget is built before the application object exists, so this has to run
  // ahead of each test body.
  void SetUp() override { ensureOffscreenApplication(); }

  std::unique_ptr<StorageAccountingSummaryView> summaryWith(StorageDashboardEnvironment environment) {
    // The purge callback captures the fixture, so the page must be destroyed before it. Pages held
    // in a test's local variables are.
    auto summary = std::make_unique<StorageAccountingSummaryView>(
        UserDefaults::open("storage-summary-test", {}), std::move(environment),
        StorageAccountingSummaryView::Actions{
            .selectBand = {},
            .purgeLocalRestorePoints = [this](LocalSnapshotInventory inventory) { purged_.push_back(inventory); },
            .deleteLocalRestorePoint = {}});
    // Set before show(): the widget then counts as visible and gets real layout geometry, but no
    // window appears.
    summary->setAttribute(Qt::WA_DontShowOnScreen);
    summary->resize(760, 700);
    summary->show();
    return summary;
  }

  std::vector<LocalSnapshotInventory> purged_;
};

TEST_F(StorageAccountingSummaryViewTest, CardsShareOneHeightWithoutOverlapAtEveryWidth) {
  auto summary = summaryWith({});
  summary->setInputs({.result = *storageAccountingPreviewResult("whole-volume")});
  // With cards at least 210 wide, 1040 has room for at most four in a row, 700 for three and 480
  // for two. The six cards therefore have to wrap at each of these widths.
  for (const int width : {1040, 700, 480}) {
    summary->resize(width, 700);
    // A resize leaves layout requests in the event queue; without this the frames below could
    // still be those of the previous width.
    QApplication::processEvents();
    const StorageMetricCards& cards = *summary->metricCards();
    std::vector<QRect> frames;
    // The cast relies on the six metric kinds having the values 0 to 5 without a gap.
    for (int kind = 0; kind < 6; ++kind) {
      frames.push_back(cards.card(static_cast<StorageMetricKind>(kind))->geometry());
    }
    for (std::size_t index = 0; index < frames.size(); ++index) {
      EXPECT_EQ(frames[index].height(), frames[0].height()) << width;
      EXPECT_GE(frames[index].width(), 210) << width;
      EXPECT_LE(frames[index].right(), cards.width()) << width;
      // Wrapped text needs more height as a card narrows, so the minimum is asked for at the width
      // the card really got.
      EXPECT_GE(frames[index].height(), cards.card(static_cast<StorageMetricKind>(index))->layout()->totalHeightForWidth(
                                            frames[index].width()))
          << "never shorter than its content";
      // Starting after index checks each pair once: 15 pairs for six cards.
      for (std::size_t other = index + 1; other < frames.size(); ++other) {
        EXPECT_FALSE(frames[index].intersects(frames[other])) << width << ": " << index << " and " << other;
      }
    }
    EXPECT_GE(cards.height(), cards.heightForWidth(cards.width())) << "the page gives the grid its height";
    const QWidget& page = *summary->widget();
    // The page fills the viewport when its content is short and otherwise has exactly the
    // content's height. In a viewport 700 high, content of 500 gives 700 and content of 1600 gives
    // 1600.
    EXPECT_EQ(page.height(), std::max(summary->viewport()->height(), page.heightForWidth(page.width())))
        << width << ": no blank below the last section";
  }
}

TEST_F(StorageAccountingSummaryViewTest, TheHomesCardOpensUnreadableItemsWithTheEarlyCheckHomeOrIsDisabled) {
  // Declared before the page because the callback holds a reference to it, and locals are
  // destroyed in reverse order.
  std::vector<UnreadableItemsSnapshot> shown;
  auto withAction = summaryWith({.evidence = {.showUnreadableItems =
                                                  [&](const UnreadableItemsSnapshot& snapshot) { shown.push_back(snapshot); }},
                                 .currentUserHome = "/home/me"});
  withAction->setInputs({.result = *storageAccountingPreviewResult("whole-volume"), .scanCoverage = summaryViewCoverage()});
  auto* card = summarySection<OtherUserHomesEvidenceCard>(*withAction, "storage.other-user-homes-evidence");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->accessibleName(), "Other user homes not fully measured");
  // click() runs the connected handler before it returns, so the snapshot can be checked without
  // processing events.
  card->button()->click();
  ASSERT_EQ(shown.size(), 1U);
  // One row comes from the scan's own report and one from the early check. The current user's
  // home, /home/me, matches neither path, so both belong to other users.
  ASSERT_EQ(shown[0].rows.size(), 2U);
  EXPECT_EQ(shown[0].rows[1].path, "/home/sam");

  // Without a showUnreadableItems action the card still appears, since the finding matters by
  // itself, but its button has nothing to open.
  auto withoutAction = summaryWith({.currentUserHome = "/home/me"});
  withoutAction->setInputs({.result = *storageAccountingPreviewResult("whole-volume"), .scanCoverage = summaryViewCoverage()});
  EXPECT_FALSE(summarySection<OtherUserHomesEvidenceCard>(*withoutAction, "storage.other-user-homes-evidence")->button()->isEnabled());
  // Each call replaces the whole input, so leaving out scanCoverage withdraws the coverage given
  // before.
  withoutAction->setInputs({.result = *storageAccountingPreviewResult("whole-volume")});
  QApplication::processEvents();
  EXPECT_EQ(summarySection<OtherUserHomesEvidenceCard>(*withoutAction, "storage.other-user-homes-evidence"), nullptr) << "no coverage, no card";
}

TEST_F(StorageAccountingSummaryViewTest, TheInspectorFollowsTheInventoryAndTheBuildsPurgeCapability) {
  // The capability comes from the environment, not from the inputs, and has to reach the
  // inspector's state unchanged.
  auto summary = summaryWith({.purgeCapabilityAvailable = false});
  summary->setInputs({.result = *storageAccountingPreviewResult("whole-volume")});
  EXPECT_EQ(summarySection<LocalSnapshotSummaryView>(*summary, "storage.local-restore-points"), nullptr) << "no inventory, no summary";
  summary->showSnapshotInspector();
  EXPECT_EQ(summary->snapshotInspector(), nullptr) << "nothing to inspect";

  const LocalSnapshotInventory inventory = summaryViewInventory();
  summary->setInputs({.result = *storageAccountingPreviewResult("whole-volume"), .localSnapshotInventory = inventory});
  auto* card = summarySection<LocalSnapshotSummaryView>(*summary, "storage.local-restore-points");
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->inspectButton(), nullptr);
  card->inspectButton()->click();
  LocalSnapshotInspectorSheet* sheet = summary->snapshotInspector();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_FALSE(sheet->state().purgeCapabilityAvailable) << "the app-store build";
  EXPECT_EQ(sheet->state().inventory, inventory);

  // The sheet pointer from before is used again below, so the page must update the open sheet in
  // place and not replace it with a new one.
  summary->setInputs({.result = *storageAccountingPreviewResult("whole-volume"),
                      .localSnapshotInventory = inventory,
                      .localSnapshotPurgeState = LocalSnapshotPurgeState{LocalSnapshotPurgeState::Running{}}});
  EXPECT_EQ(sheet->state().purgeState, LocalSnapshotPurgeState{LocalSnapshotPurgeState::Running{}}) << "an open inspector follows the page";
  // Dropping the inventory closes the sheet. From here the old pointer may dangle, so the page is
  // asked for its inspector instead.
  summary->setInputs({.result = *storageAccountingPreviewResult("whole-volume")});
  QApplication::processEvents();
  EXPECT_EQ(summary->snapshotInspector(), nullptr) << "closed once its inventory is gone";
}

TEST_F(StorageAccountingSummaryViewTest, CtrlRWaitsForTheReadAndTheGuideOpensWindowModalUntilReturn) {
  // Lives outside the inner block so that it outlasts the window and the model, and is still there
  // for the settling step at the end.
  MainQueue queue;
  std::vector<std::string> anchors;
  // Atomic so that the count stays right if the reader is called on another thread.
  std::atomic<int> reads = 0;
  {
    // Both callbacks return empty values at once, so a refresh completes without measuring a disk,
    // and reads counts how many refreshes got through.
    auto reader = std::make_shared<StorageDashboardFilesystemReader>(
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), Clock::system()),
        [&](const StorageCapacityRequest&, const ScanIOControl&) {
          ++reads;
          return StorageCapacityObservation{};
        },
        [](const std::string&, const ScanIOControl&) { return LocalSnapshotInventory{}; });
    auto model = StorageDashboardViewModel::make({queue, std::make_shared<MainQueue>(), reader, {}},
                                                 {"/data", "", ScanRootKind::directory}, {});
    StorageDashboardWindow window(model, UserDefaults::open("storage-guide-test", {}),
                                  {.openHelp = [&](std::string_view anchor) { anchors.emplace_back(anchor); }});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.present(std::nullopt);
    // Looked up by type alone, which returns the first shortcut found; the key comparison below
    // confirms that it is the refresh one.
    auto* refreshShortcut = window.findChild<QShortcut*>();
    ASSERT_NE(refreshShortcut, nullptr);
    EXPECT_EQ(refreshShortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_R));
    Q_EMIT refreshShortcut->activated();  // while the first read runs: ignored
    // The end of loading is seen by draining the queue here, as no event loop runs in the test.
    // The limit of 20 seconds turns a hang into a failure.
    ASSERT_TRUE(queue.drainUntil([&] { return !*model->isLoading; }, std::chrono::seconds(20)));
    EXPECT_EQ(reads, 1);
    Q_EMIT refreshShortcut->activated();
    // This wait relies on isLoading being true again as soon as activated() returns; otherwise it
    // could end at once, with reads still at 1.
    ASSERT_TRUE(queue.drainUntil([&] { return !*model->isLoading; }, std::chrono::seconds(20)));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(window.guideButton()->text(), "Guide");
    window.guideButton()->click();
    StorageAccountingGuideDialog* guide = window.guide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->windowModality(), Qt::WindowModal);
    EXPECT_GE(guide->minimumWidth(), 620);
    EXPECT_EQ(guide->content().questions.size(), 12U) << "no result: the scope question too";
    EXPECT_EQ(guide->entries().size(), 18U);
    EXPECT_TRUE(std::ranges::none_of(guide->entries(), [](const QToolButton* entry) { return entry->isChecked(); }));
    guide->helpButton()->click();
    EXPECT_EQ(anchors, std::vector<std::string>{"storage-accounting"});
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers synchronously and does not take ownership, which is why the event can
    // live on the stack; postEvent would need one on the heap.
    QApplication::sendEvent(guide, &returnKey);
    QApplication::processEvents();
    EXPECT_EQ(window.guide(), nullptr) << "Return closes the guide";
  }
  settleBackgroundWork(queue);
}

}  // namespace
}  // namespace quorrel
