/*
 * Checks the viewer's brief notices: how long a toast stays, which dismissals may clear it, and
 * how a window follows an access wait tracker. Time moves only when the harness advances it, so
 * limits are tested to the millisecond without real waiting.
 */
#include <gtest/gtest.h>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::ViewerModelHarness;

// A lambda without captures converts to this function pointer, so a table row can change one field
// in place; null leaves the toast plain.
ToastContent toastWith(std::string message, void (*adjust)(ToastContent&) = nullptr) {
  ToastContent toast = ToastContent::plain(std::move(message));
  if (adjust != nullptr) {
    adjust(toast);
  }
  return toast;
}

TEST(ViewerViewModelNotices, ASuccessGoesAfterFourSecondsAnErrorAfterEightAndWaitingToastsStay) {
  struct Case {
    const char* what;
    ToastContent toast;
    // Empty for a toast that must not go away by itself.
    std::optional<ViewerViewModel::Duration> lasts;
  };
  const Case cases[] = {
      {"success", toastWith("Moved"), 4s},
      {"error", toastWith("Failed", [](ToastContent& t) { t.isError = true; }), 8s},
      {"pending", toastWith("Working", [](ToastContent& t) { t.isPending = true; }), std::nullopt},
      {"undo", toastWith("Moved", [](ToastContent& t) { t.undoLabel = "Undo"; }), std::nullopt},
      {"recovery", toastWith("Moved", [](ToastContent& t) { t.recoveryLocation = "/trash/x"; }), std::nullopt},
  };
  for (const Case& c : cases) {
    // A new harness for each row keeps time and toasts from carrying over.
    ViewerModelHarness harness;
    auto model = harness.make();
    model->toasts().show(c.toast);
    // Checks both sides of the limit: a success is still shown at 3.999 s and gone at 4 s. Toasts
    // without a limit are checked around one hour instead.
    harness.advance(c.lasts.value_or(1h) - 1ms);
    EXPECT_EQ(*model->toasts().activeToast, c.toast) << c.what;
    harness.advance(1ms);
    EXPECT_EQ(model->toasts().activeToast->has_value(), !c.lasts.has_value()) << c.what;
  }
}

TEST(ViewerViewModelNotices, AReplacedToastsWaitNeverClearsItsSuccessor) {
  ViewerModelHarness harness;
  auto model = harness.make();
  model->toasts().show(ToastContent::plain("first"));
  harness.advance(3s);
  const ToastContent second = ToastContent::plain("second");
  model->toasts().show(second);
  // Now 6 s in, the first toast's 4 s have run out but the second is just 3 s old; it goes at 7 s.
  harness.advance(3s);
  EXPECT_EQ(*model->toasts().activeToast, second) << "the first toast's wait has passed";
  harness.advance(1s);
  EXPECT_FALSE(model->toasts().activeToast->has_value()) << "its own full four seconds";

  // A dismissal meant for a toast already replaced leaves its successor.
  const ToastContent third = ToastContent::plain("third");
  model->toasts().show(third);
  const ToastContent fourth = ToastContent::plain("fourth");
  model->toasts().show(fourth);
  model->toasts().dismiss(third.id);
  EXPECT_EQ(*model->toasts().activeToast, fourth);
  model->toasts().dismiss(fourth.id);
  EXPECT_FALSE(model->toasts().activeToast->has_value());
}

TEST(ViewerViewModelNotices, EveryWindowMirrorsTheAccessWaitTracker) {
  ViewerModelHarness harness;
  AccessWaitTracker tracker(harness.clock);
  // Finished before the window exists, so the result can reach the model only when it starts
  // observing.
  tracker.finish(tracker.begin(AccessWaitKind::authorize), AccessWaitOutcome::failed);
  auto model = harness.make();
  model->accessWait().observe(tracker);
  EXPECT_EQ(*model->accessWait().lastResolved, tracker.lastResolved()) << "an earlier result at once";
  tracker.begin(AccessWaitKind::reauthorize);
  EXPECT_EQ(model->accessWait().presentation(),
            (AccessWaitPresentation{AccessWaitPresentation::State::active, AccessWaitKind::reauthorize}));
  // The tracker outlives the model here, so finishing the wait next must not reach the released
  // window.
  model.reset();
  tracker.finish(tracker.active()->id, AccessWaitOutcome::cancelled);  // a closed window hears nothing
}

}  // namespace
}  // namespace quorrel
