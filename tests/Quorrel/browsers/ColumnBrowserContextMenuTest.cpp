/*
 * Builds the column browser's context menu for various items and environments, then passes the
 * entries' payloads to the handlers. The first test flattens each menu into one line of text, so
 * order, separators, disabled state and tool tips are compared together. The other two pick
 * entries by index and call the handlers with callbacks that record what arrives. Those indices
 * depend on the menu layout, so adding or moving an entry means updating them.
 */
#include "Quorrel/browsers/ColumnBrowserContextMenu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Quorrel/coordinator/DistributionMode.h"

namespace quorrel {
namespace {


// The menu in one line: "|" between entries, "-" for a separator, "(off: tip)" after a disabled one.
std::string describeColumnMenu(const std::vector<ColumnBrowserMenuEntry>& entries) {
  std::string text;
  for (const ColumnBrowserMenuEntry& entry : entries) {
    if (!text.empty()) {
      text += "|";
    }
    text += entry.role == ColumnBrowserMenuEntry::Role::separator ? "-" : entry.title;
    // This applies to separators as well, so one that came out disabled would show up as "-(off:
    // )" and fail the comparison.
    if (!entry.enabled) {
      text += "(off: " + entry.toolTip.value_or("") + ")";
    }
  }
  return text;
}

TEST(ColumnBrowserContextMenu, EntriesFollowTheDistributionReadOnlyModeAndModelStorage) {
  const std::string trash = "Move to Trash|Delete Permanently\u2026";
  const std::string off = "(off: Unavailable while Read-Only Mode is on)";
  const std::string modelOff = "(off: Compression is unavailable for recognized AI model storage.)";
  struct Case {
    DistributionMode distribution;
    bool readOnly;
    ColumnBrowserContextMenu::Item item;
    std::string expected;
  };
  // The cases change one thing at a time where they can. The app store distribution loses Compress
  // together with its separator. For model storage the model reason replaces the read-only one,
  // even when both apply. The same blobs path gets the model reason as a directory but not as a
  // symlink.
  const std::vector<Case> cases{
      {DistributionMode::direct, false, {"/d/notes.txt", NodeKind::file},
       "Quick Look|-|Reveal in File Manager|-|" + trash + "|-|Compress"},
      {DistributionMode::appStore, false, {"/d/notes.txt", NodeKind::file},
       "Quick Look|-|Reveal in File Manager|-|" + trash},
      {DistributionMode::direct, true, {"/d/notes.txt", NodeKind::file},
       "Quick Look|-|Reveal in File Manager|-|Move to Trash" + off + "|Delete Permanently\u2026" + off + "|-|Compress" +
           off},
      {DistributionMode::direct, false, {"/d/weights.gguf", NodeKind::file},
       "Quick Look|-|Reveal in File Manager|-|" + trash + "|-|Compress" + modelOff},
      {DistributionMode::direct, true, {"/d/weights.gguf", NodeKind::file},
       "Quick Look|-|Reveal in File Manager|-|Move to Trash" + off + "|Delete Permanently\u2026" + off + "|-|Compress" +
           modelOff},
      {DistributionMode::direct, false, {"/h/.ollama/models/blobs", NodeKind::directory},
       "Quick Look|-|Reveal in File Manager|-|" + trash + "|-|Compress" + modelOff},
      {DistributionMode::direct, false, {"/h/.ollama/models/blobs", NodeKind::symlink},
       "Quick Look|-|Reveal in File Manager|-|" + trash + "|-|Compress"},
      {DistributionMode::direct, false, {"/d/plain", NodeKind::directory},
       "Quick Look|-|Reveal in File Manager|-|" + trash + "|-|Compress"},
  };
  for (const Case& each : cases) {
    // The empty last member leaves re-scan without callbacks, so none of these menus may contain a
    // re-scan entry.
    const ColumnBrowserContextMenu::Environment environment{DistributionCapabilities::of(each.distribution).availableActionKinds(),
                                        each.readOnly, {}};
    EXPECT_EQ(describeColumnMenu(ColumnBrowserContextMenu::build(each.item, environment)), each.expected) << each.item.path;
  }
  EXPECT_TRUE(ColumnBrowserContextMenu::build(std::nullopt, {}).empty()) << "nothing clicked or selected";
}

TEST(ColumnBrowserContextMenu, ReScanIsOfferedOnlyWhenAvailableAndCheckedAgainWhenChosen) {
  // The availability callback captures this by reference, so flipping it later changes the answer
  // without rebuilding the environment.
  bool available = true;
  std::vector<std::string> rescanned;
  ColumnBrowserContextMenu::Environment environment{DistributionCapabilities::of(DistributionMode::appStore).availableActionKinds(), true,
                                {}};
  const ColumnBrowserContextMenu::Item folder{"/d/folder", NodeKind::directory};
  environment.rescan.availability = [&](const std::string&) { return available; };
  // Availability alone is not enough. The menu must equal one built with no re-scan callbacks at
  // all, as there is nothing to run yet.
  EXPECT_EQ(describeColumnMenu(ColumnBrowserContextMenu::build(folder, environment)), describeColumnMenu(ColumnBrowserContextMenu::build(folder, {
      environment.actionKinds, true, {}}))) << "no action: no entry";

  environment.rescan.rescanAction = [&](const std::string& path) { rescanned.push_back(path); };
  auto entries = ColumnBrowserContextMenu::build(folder, environment);
  // The seven are Quick Look, a separator, Reveal, the re-scan entry, a separator and the two
  // removal entries. Re-scan thus sits at index 3, directly after Reveal.
  ASSERT_EQ(entries.size(), 7U);
  // This refers into entries, which must stay alive and unmodified until the last use of rescan.
  // The later builds return separate vectors and leave it untouched.
  const ColumnBrowserMenuEntry& rescan = entries[3];
  EXPECT_EQ(rescan.title, "Re-scan This Folder");
  EXPECT_TRUE(rescan.enabled) << "re-scan stays on in Read-Only Mode";
  EXPECT_EQ(rescan.toolTip, std::string(ColumnBrowserContextMenu::rescanToolTip));
  EXPECT_EQ(entries[4].role, ColumnBrowserMenuEntry::Role::separator);

  environment.rescan.titleAction = [](const std::string&) { return std::string("Re-scan This Volume"); };
  // The title callback replaces the default wording, which the entries built earlier still carry.
  EXPECT_EQ(ColumnBrowserContextMenu::build(folder, environment)[3].title, "Re-scan This Volume");

  ColumnBrowserContextMenu::handleRescan(rescan.representedObject, environment.rescan);
  available = false;
  // The payload is the same as in the call before, but the folder is no longer available, so only
  // the first call may leave a path in rescanned.
  ColumnBrowserContextMenu::handleRescan(rescan.representedObject, environment.rescan);
  EXPECT_EQ(rescanned, std::vector<std::string>{"/d/folder"}) << "checked again when chosen";
  // Once unavailable, the re-scan entry disappears instead of being shown disabled, unlike the
  // removal entries in Read-Only Mode.
  EXPECT_EQ(describeColumnMenu(ColumnBrowserContextMenu::build(folder, environment)), "Quick Look|-|Reveal in File Manager|-|"
                                                                   "Move to Trash(off: Unavailable while Read-Only Mode is on)|"
                                                                   "Delete Permanently\u2026(off: Unavailable while Read-Only Mode is on)");
}

TEST(ColumnBrowserContextMenu, ChosenEntriesReachTheirTargetsAndWrongPayloadsDoNothing) {
  // For this file, index 0 is Quick Look and index 4 is Move to Trash; 1 and 3 are separators and
  // 2 is Reveal.
  const auto entries = ColumnBrowserContextMenu::build(ColumnBrowserContextMenu::Item{"/d/a.bin", NodeKind::file},
                                   {DistributionCapabilities::of(DistributionMode::direct).availableActionKinds(), false, {}});
  std::vector<ActionRequest> requests;
  std::vector<std::string> previews;
  const auto request = [&](ActionRequest made) { requests.push_back(std::move(made)); };
  const auto preview = [&](const std::string& path) { previews.push_back(path); };

  ColumnBrowserContextMenu::handleQuickLook(entries[0].representedObject, preview);
  ColumnBrowserContextMenu::handleContextAction(entries[4].representedObject, request);
  EXPECT_EQ(previews, std::vector<std::string>{"/d/a.bin"});
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].kind, ActionRequestKind::moveToTrash);
  EXPECT_EQ(requests[0].target, "/d/a.bin");
  // A request made straight from the menu has had no precondition reviewed and knows no size to
  // reclaim, so it must say both openly.
  EXPECT_FALSE(requests[0].reviewedPrecondition.has_value());
  EXPECT_EQ(requests[0].reclaimEstimate,
            ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::scanAllocationUnavailable));

  // From here each handler gets a payload meant for another one, a plain int or an empty std::any.
  // None of them may throw or reach a callback, so both counts stay at the one made above.
  ColumnBrowserContextMenu::handleContextAction(entries[0].representedObject, request);
  ColumnBrowserContextMenu::handleContextAction(std::any(42), request);
  ColumnBrowserContextMenu::handleQuickLook(entries[4].representedObject, preview);
  ColumnBrowserContextMenu::handleQuickLook(std::any(), preview);
  ColumnBrowserContextMenu::handleRescan(entries[4].representedObject, {});
  EXPECT_EQ(requests.size(), 1U);
  EXPECT_EQ(previews.size(), 1U);
}

}  // namespace
}  // namespace quorrel
