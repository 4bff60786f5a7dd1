/*
 * Checks the title, message and button text of the confirmation dialogs for moving to the Trash
 * and for deleting. The request kind and the stage pick the wording, and the reclaim estimate
 * decides the sentence about space. The tests build a pending confirmation by hand, ask for its
 * text and compare it word for word.
 */
#include "Quorrel/actions/ActionConfirmationText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quorrel {
namespace {

TEST(ActionConfirmationText, EachDialogReadsItsTextsWithTheReclaimWording) {
  // 67,108,864 bytes divided by 1,000,000 is 67.108864, shown as 67.1 MB: decimal units, one
  // decimal place.
  const std::string bound =
      "This scan observed up to 67.1 MB allocated to this path. That is not a prediction of available capacity.";
  const std::string unknown = "Available-capacity change cannot be predicted before this action.";
  const ReclaimEvidence evidence{ReclaimEvidence::Source::filesystemAvailableCapacity, {}};
  struct Case {
    ActionRequestKind kind;
    PendingConfirmation::Stage stage;
    ReclaimEstimate estimate;
    ActionConfirmationText text;
  };
  using Stage = PendingConfirmation::Stage;
  const ReclaimEstimate allocated{*AllocatedByteUpperBound::make(67'108'864, {})};
  // A measured change still gets the same sentence as an unknown estimate; of the three estimates
  // here, only the allocation bound puts a figure in the text.
  const ReclaimEstimate observed{*ObservedCapacityChange::make(1, 2, evidence, evidence)};
  const ReclaimEstimate notKnown = ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::scanAllocationUnavailable);
  const Case cases[] = {
      {ActionRequestKind::moveToTrash, Stage::first, allocated,
       {"Move \"Old Photos\" to the Trash?", "You can recover it from the Trash. " + bound, "Move to Trash"}},
      {ActionRequestKind::moveToTrash, Stage::second, notKnown,
       {"Move \"Old Photos\" to the Trash?", "You can recover it from the Trash. " + unknown, "Move to Trash"}},
      {ActionRequestKind::delete_, Stage::first, allocated,
       {"Permanently delete \"Old Photos\"?", "The file will be removed without going through the Trash. " + bound,
        "Delete"}},
      {ActionRequestKind::delete_, Stage::first, observed,
       {"Permanently delete \"Old Photos\"?", "The file will be removed without going through the Trash. " + unknown,
        "Delete"}},
      {ActionRequestKind::delete_, Stage::second, allocated,
       {"This cannot be undone.", "Confirm permanent deletion. There is no undo and no Trash recovery.",
        "Delete Forever"}},
  };
  // The second delete step leaves the space sentence out even with an allocation bound at hand.
  for (const Case& c : cases) {
    ActionRequest request{c.kind, "/tmp/Old Photos", std::nullopt, c.estimate};
    // A random id will do, since the expected text does not depend on it.
    EXPECT_EQ(ActionConfirmationText::of({Uuid::random(), request, c.stage}), c.text) << c.text.title;
  }
  // Names show their own bytes and controls as escapes, so none can pass for another.
  const std::pair<std::string, std::string> odd[] = {
      {"/tmp/caf\xE9", "Move \"caf\\x{E9}\" to the Trash?"},
      {"/tmp/bidi\u202Etxt.exe", "Move \"bidi\\u{202E}txt.exe\" to the Trash?"},
      {"/tmp/cr\rOVERWRITTEN", "Move \"cr\\rOVERWRITTEN\" to the Trash?"},
  };
  for (const auto& [target, title] : odd) {
    ActionRequest request{ActionRequestKind::moveToTrash, target, std::nullopt, notKnown};
    EXPECT_EQ(ActionConfirmationText::of({Uuid::random(), request, Stage::first}).title, title);
  }
}

}  // namespace
}  // namespace quorrel
