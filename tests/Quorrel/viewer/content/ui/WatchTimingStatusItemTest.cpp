/*
 * Clicks the status item's button over a new model, checks that the button and the details both
 * show 0/30, then toggles the details away again.
 */
#include "Quorrel/viewer/content/ui/WatchTimingStatusItem.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include "Quorrel/viewer/content/ui/WatchTimingPopover.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

TEST(WatchTimingStatusItemTest, PressingTogglesTheDetailsOfTheCurrentRecord) {
  ensureOffscreenApplication();
  testing::ViewerModelHarness harness;
  const auto model = harness.make();
  {
    // The inner scope destroys the item before the queue is drained, while the model it was given
    // still exists.
    WatchTimingStatusItem item(*model);
    item.show();
    EXPECT_EQ(item.button()->text(), QStringLiteral("Watch 0/30"));
    EXPECT_EQ(item.button()->accessibleName(), QStringLiteral("Show Watch redraw timing details"));
    item.button()->click();
    ASSERT_TRUE(item.isShowingDetails());
    EXPECT_EQ(item.details()->width(), WatchTimingPopover::fixedWidth);
    EXPECT_EQ(item.details()->findChild<QLabel*>(QStringLiteral("viewer.watch-timing.count"))->text(),
              QStringLiteral("0/30"));
    item.toggleDetails();
    // No event loop runs here, so deferred deletions are delivered by hand before the state is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(item.isShowingDetails());
  }
  harness.queue.drain();
}

}  // namespace
}  // namespace quorrel
