/*
 * Checks how a selection, optional metadata and scan coverage turn into the inspector's title,
 * sections, fields and actions. Most tests build a selection with the helpers, pass it to
 * Presentation::make and look a field up by its ID, so they do not depend on field order. The
 * builders for the comparison section, the watch fields and the actions are also called directly,
 * with states put together by hand. A null metadata pointer stands for an item without a record,
 * and such gaps must show up in a field's state and detail instead of the field being dropped.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Quorrel/viewer/browsers/ItemInspectorPresentation.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"

namespace quorrel {
namespace {

using Presentation = ItemInspectorPresentation;
using Field = ItemInspectorField;
using Action = ItemInspectorActionDescriptor;

// Leaves the baseline comparison empty, so the presentation gets no comparison section unless a
// test sets one.
ItemInspectorSelection inspectedItem(std::string path, std::string root, IndexNode node) {
  return {std::move(path), std::move(root), 1, std::move(node), {}, false, true, std::nullopt};
}

// The default size has four digits so that exact byte counts show their grouping separator, as in
// "1,234".
IndexNode inspectedNode(std::string_view name, NodeKind kind = NodeKind::file, std::int64_t size = 1234) {
  return {name, size, Timestamp(std::chrono::seconds(86400)), kind, std::nullopt};
}

// Returns a reference into the presentation. A caller that passes a temporary must copy the field
// or finish with it in the same expression. A missing field throws with its ID, so the test fails
// with a clear message instead of reading a null pointer.
const Field& inspectedField(const Presentation& presentation, Field::ID id) {
  for (const ItemInspectorSection& section : presentation.sections) {
    for (const Field& field : section.fields) {
      if (field.id == id) {
        return field;
      }
    }
  }
  throw std::runtime_error("no field " + std::string(rawValue(id)));
}

bool hasInspectedField(const ItemInspectorSection& section, Field::ID id) {
  return std::ranges::any_of(section.fields, [id](const Field& field) { return field.id == id; });
}

TEST(ItemInspectorPresentation, RelativePathsAreTakenByWholeComponents) {
  // "/a/bc" starts with the characters of "/a/b" but is a sibling, so it has no relative path. The
  // root "/" already ends in a separator; appending another before matching would look for "//"
  // and miss "/usr/lib/x". A trailing slash on the path does not count as a further component.
  const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases{
      {"/a/b", "/a/b", "."},       {"/a/b/", "/a/b", "."},          {"/usr/lib/x", "/", "usr/lib/x"},
      {"/a/b/c/d", "/a/b", "c/d"}, {"/a/bc", "/a/b", std::nullopt}, {"/z", "/a/b", std::nullopt},
  };
  for (const auto& [path, root, expected] : cases) {
    EXPECT_EQ(Presentation::relativePathOf(path, root), expected) << path << " under " << root;
  }
  // For an item outside the root the subtitle falls back to the full path, while the relative path
  // field stays present and is marked unavailable.
  const Presentation outside = Presentation::make(inspectedItem("/a/bc", "/a/b", inspectedNode("bc")), nullptr, {});
  EXPECT_EQ(outside.subtitle, "/a/bc");
  EXPECT_EQ(inspectedField(outside, Field::ID::relativePath).state, Field::State::unavailable);
  EXPECT_EQ(Presentation::make(inspectedItem("/a/b", "/a/b", inspectedNode("b")), nullptr, {}).subtitle, ".");
}

// A node name wins over the path, so "named" is shown although the path ends in x. Without a name
// the last component is used, ignoring a trailing slash, and the fixed text appears when both are
// empty.
TEST(ItemInspectorPresentation, TitleFallsBackFromTheNameToThePath) {
  EXPECT_EQ(Presentation::make(inspectedItem("/r/x", "/r", inspectedNode("named")), nullptr, {}).title, "named");
  EXPECT_EQ(Presentation::make(inspectedItem("/r/x/", "/r", inspectedNode("")), nullptr, {}).title, "x");
  EXPECT_EQ(Presentation::make(inspectedItem("", "/r", inspectedNode("")), nullptr, {}).title, "Selected item");
}

TEST(ItemInspectorPresentation, PermissionBitsReadAsOctalAndSymbols) {
  // The octal part is padded to four digits, as in 0640. Special bits replace an execute letter,
  // in lower case if that execute bit is set and in upper case if not. In 04755 the owner has 7,
  // giving rws, but in 04644 the owner has 6, giving rwS. The sticky bit does the same for others:
  // 7 ends in t and 6 in T.
  const std::vector<std::pair<std::uint16_t, std::string>> cases{
      {04755, "4755 (rwsr-xr-x)"}, {01777, "1777 (rwxrwxrwt)"}, {01776, "1776 (rwxrwxrwT)"},
      {02755, "2755 (rwxr-sr-x)"}, {04644, "4644 (rwSr--r--)"}, {00640, "0640 (rw-r-----)"},
  };
  for (const auto& [bits, expected] : cases) {
    FilesystemItemMetadata metadata;
    metadata.permissions = bits;
    const Field field = inspectedField(
        Presentation::make(inspectedItem("/r/f", "/r", inspectedNode("f")), &metadata, {}), Field::ID::permissions);
    EXPECT_EQ(field.value, expected);
    EXPECT_TRUE(field.usesMonospacedText);
  }
}

TEST(ItemInspectorPresentation, MetadataFieldsExplainEachGap) {
  FilesystemItemMetadata metadata;
  metadata.linkCount = 1;
  metadata.logicalSize = 5000;
  metadata.completeness = FilesystemMetadataCompleteness::complete;
  const auto item = inspectedItem("/r/f", "/r", inspectedNode("f"));
  const Presentation captured = Presentation::make(item, &metadata, {});
  EXPECT_EQ(inspectedField(captured, Field::ID::linkCount).detail, "The filesystem reports one link to this object.");
  EXPECT_EQ(inspectedField(captured, Field::ID::logicalSize).detail, "Exact logical length: 5,000 bytes.");
  EXPECT_EQ(inspectedField(captured, Field::ID::itemCompleteness).value, "Complete");
  // A record exists here but carries no creation date, so having a record does not make each of
  // its fields available.
  EXPECT_EQ(inspectedField(captured, Field::ID::creationDate).state, Field::State::unavailable);
  metadata.linkCount = 2;
  EXPECT_EQ(inspectedField(Presentation::make(item, &metadata, {}), Field::ID::linkCount).detail,
            "The filesystem reports multiple hard links to this object.");

  // From here on the item has no record at all, and only the scan-wide coverage changes. With no
  // counted gaps the detail is the plain sentence alone.
  FilesystemMetadataCoverage coverage;
  coverage.policy = FilesystemMetadataCapturePolicy::unbounded();
  const std::string noRecord = "No optional metadata record is associated with this item.";
  EXPECT_EQ(inspectedField(Presentation::make(item, nullptr, coverage), Field::ID::itemCompleteness).detail, noRecord);
  // The count covers the whole scan and does not say which items were passed over. The added
  // sentence therefore reports partial coverage without claiming that as the reason for this item.
  coverage.budgetExceededObservationCount = 3;
  EXPECT_EQ(inspectedField(Presentation::make(item, nullptr, coverage), Field::ID::itemCompleteness).detail,
            noRecord +
                " Scan-level sidecar coverage is partial, but the absence reason for this specific item is not "
                "known.");
  // Each of these must say "Unavailable" and also give a detail, so that the reader is never left
  // with an unexplained gap.
  for (const Field::ID never : {Field::ID::owner, Field::ID::sparseState, Field::ID::compressedState,
                                Field::ID::residency, Field::ID::logicalSize, Field::ID::permissions}) {
    const Field field = inspectedField(Presentation::make(item, nullptr, coverage), never);
    EXPECT_EQ(field.value, "Unavailable") << rawValue(never);
    EXPECT_TRUE(field.detail.has_value()) << rawValue(never);
  }
}

TEST(ItemInspectorPresentation, SidecarCoverageTakesTheFirstMatchingRow) {
  // The three numbers are observed, unavailable and over budget, in that order.
  const auto coverage = [](FilesystemMetadataCapturePolicy policy, std::int64_t observed, std::int64_t unavailable,
                           std::int64_t budget) {
    FilesystemMetadataCoverage made;
    made.policy = policy;
    made.observationCount = observed;
    made.unavailableObservationCount = unavailable;
    made.budgetExceededObservationCount = budget;
    return made;
  };
  const auto bounded = FilesystemMetadataCapturePolicy::bounded(10);
  // The rows are listed by precedence. A disabled policy wins even with 9 observations, then come
  // budget overruns, then unavailable observations. Only with both at zero does the observed count
  // matter: 9 gives "No reported gaps" and 0 gives "No observations yet", which is partial because
  // nothing has been confirmed.
  const std::vector<std::tuple<FilesystemMetadataCoverage, std::string, Field::State>> cases{
      {coverage(FilesystemMetadataCapturePolicy::disabled(), 9, 0, 0), "Disabled", Field::State::unavailable},
      {coverage(bounded, 9, 2, 1), "Partial", Field::State::partial},
      {coverage(bounded, 9, 2, 0), "Partial", Field::State::partial},
      {coverage(bounded, 9, 0, 0), "No reported gaps", Field::State::available},
      {coverage(bounded, 0, 0, 0), "No observations yet", Field::State::partial},
  };
  const auto item = inspectedItem("/r/f", "/r", inspectedNode("f"));
  for (const auto& [given, value, state] : cases) {
    const Field field = inspectedField(Presentation::make(item, nullptr, given), Field::ID::sidecarCoverage);
    EXPECT_EQ(field.value, value);
    EXPECT_EQ(field.state, state) << value;
  }
  // Rows 1 and 2 share value and state, so only the detail shows that the budget rule was applied
  // before the unavailable rule when both counts were above zero.
  EXPECT_NE(
      *inspectedField(Presentation::make(item, nullptr, std::get<0>(cases[1])), Field::ID::sidecarCoverage).detail,
      *inspectedField(Presentation::make(item, nullptr, std::get<0>(cases[2])), Field::ID::sidecarCoverage).detail);
}

TEST(ItemInspectorPresentation, KindsShapeSizesAndPackages) {
  // The upper-case extension must be recognised too. No metadata is passed, so the plug-in result
  // rests on the selection alone, and its state is partial, not available.
  const Presentation folder = Presentation::make(
      inspectedItem("/r/Tool.APPEX", "/r", inspectedNode("Tool.APPEX", NodeKind::directory, 1234)), nullptr, {});
  EXPECT_EQ(folder.symbolName, "folder");
  EXPECT_EQ(inspectedField(folder, Field::ID::allocatedSize).label, "Allocated contents");
  EXPECT_EQ(inspectedField(folder, Field::ID::allocatedSize).detail,
            "Cumulative allocated bytes represented by indexed descendants: 1,234 bytes.");
  EXPECT_EQ(inspectedField(folder, Field::ID::packageState).value, "Plug-in");
  EXPECT_EQ(inspectedField(folder, Field::ID::packageState).state, Field::State::partial);

  // The name looks like an application package, but the kind is symlink, and the kind takes
  // precedence: the package field keeps its generic label and is unavailable.
  const Presentation link =
      Presentation::make(inspectedItem("/r/Go.app", "/r", inspectedNode("Go.app", NodeKind::symlink)), nullptr, {});
  EXPECT_EQ(link.symbolName, "arrow.triangle.turn.up.right.diamond");
  EXPECT_EQ(inspectedField(link, Field::ID::allocatedSize).label, "Allocated size");
  EXPECT_EQ(inspectedField(link, Field::ID::packageState).label, "Package");
  EXPECT_EQ(inspectedField(link, Field::ID::packageState).state, Field::State::unavailable);
  EXPECT_EQ(inspectedField(link, Field::ID::symlinkState).value, "Yes");
}

TEST(ItemInspectorPresentation, SectionsRunInOrderWithTheComparisonThird) {
  auto item = inspectedItem("/r/f", "/r", inspectedNode("f"));
  // Reduces a presentation to its section IDs, so one comparison checks presence and order
  // together.
  const auto ids = [](const Presentation& presentation) {
    std::vector<ItemInspectorSection::ID> made;
    for (const ItemInspectorSection& section : presentation.sections) {
      made.push_back(section.id);
    }
    return made;
  };
  using S = ItemInspectorSection::ID;
  EXPECT_EQ(ids(Presentation::make(item, nullptr, {})),
            (std::vector{S::location, S::storage, S::dates, S::filesystem, S::watch}));
  // This comparison has no treemap behind it and so no figures. The section must appear all the
  // same, because its presence depends on the comparison being set and not on its being available.
  item.baselineComparison = ItemInspectorBaselineComparison::make("/r/f", std::nullopt, {});
  EXPECT_EQ(ids(Presentation::make(item, nullptr, {})),
            (std::vector{S::location, S::storage, S::baselineComparison, S::dates, S::filesystem, S::watch}));
}

TEST(ItemInspectorPresentation, TheComparisonSectionSignsItsFigures) {
  // Filled in by hand so that sizes and delta can be varied independently, including a negative
  // size. The first set agrees with itself: -5 minus 2000 is a decrease of 2005.
  ItemInspectorBaselineComparison comparison;
  comparison.selectedPath = "/r/dir/f";
  comparison.representedPath = "/r/dir";
  comparison.currentBytes = -5;
  comparison.baselineBytes = 2000;
  comparison.delta = DeltaTreemapSignedBytes{DeltaTreemapSignedBytes::Direction::decrease, 2005};
  comparison.availability =
      ItemInspectorBaselineComparison::Available{DeltaTreemapChange::known(GrowthNode::Status::shrunk)};
  const ItemInspectorSection collapsed = Presentation::baselineComparisonSection(comparison);
  // The represented path differs from the selected one, so the section opens by naming the tile
  // that the figures belong to. It is marked partial because they describe the folder, not the
  // selected file.
  EXPECT_EQ(collapsed.fields.front().id, Field::ID::baselineComparedTile);
  EXPECT_EQ(collapsed.fields.front().state, Field::State::partial);
  const auto field = [&collapsed](Field::ID id) {
    return *std::ranges::find_if(collapsed.fields, [id](const Field& each) { return each.id == id; });
  };
  EXPECT_EQ(field(Field::ID::baselineStatus).value, "Shrunk");
  // The displayed value uses the minus sign U+2212, while the exact byte count in the detail keeps
  // the ASCII hyphen.
  EXPECT_TRUE(field(Field::ID::baselineCurrentSize).value.starts_with("\u2212"))
      << field(Field::ID::baselineCurrentSize).value;
  EXPECT_EQ(field(Field::ID::baselineCurrentSize).detail, "Exact allocated size: -5 bytes.");
  EXPECT_TRUE(field(Field::ID::baselineDelta).value.starts_with("\u2212"));
  // No baseline date was set above, so the field remains but is unavailable.
  EXPECT_EQ(field(Field::ID::baselineCapturedAt).state, Field::State::unavailable);

  // With equal paths the tile is the item itself, and the field naming the tile must go away.
  comparison.representedPath = comparison.selectedPath;
  // The sizes are still -5 and 2000, so a sign worked out from them would be a minus. Having none
  // here, and a plus for the increase of 7 below, shows that the sign comes from the delta's
  // direction.
  comparison.delta = DeltaTreemapSignedBytes{DeltaTreemapSignedBytes::Direction::unchanged, 0};
  const ItemInspectorSection exact = Presentation::baselineComparisonSection(comparison);
  EXPECT_FALSE(hasInspectedField(exact, Field::ID::baselineComparedTile));
  const Field delta =
      *std::ranges::find_if(exact.fields, [](const Field& each) { return each.id == Field::ID::baselineDelta; });
  EXPECT_FALSE(delta.value.starts_with("\u2212") || delta.value.starts_with("+")) << delta.value;
  comparison.delta = DeltaTreemapSignedBytes{DeltaTreemapSignedBytes::Direction::increase, 7};
  // Kept in a variable because std::ranges::find_if on a temporary vector returns
  // std::ranges::dangling, which cannot be dereferenced.
  const auto increased = Presentation::baselineComparisonSection(comparison).fields;
  EXPECT_TRUE(std::ranges::find_if(increased, [](const Field& each) {
                return each.id == Field::ID::baselineDelta;
              })->value.starts_with("+"));
}

TEST(ItemInspectorPresentation, WatchFieldsFollowTheState) {
  EXPECT_EQ(Presentation::watchFields({ItemInspectorWatchState::NoRecentActivity{}}).size(), 1u);
  // Knowing that nothing happened is an answer, so the field is available; the default state knows
  // nothing and is unavailable.
  EXPECT_EQ(Presentation::watchFields({ItemInspectorWatchState::NoRecentActivity{}})[0].state, Field::State::available);
  EXPECT_EQ(Presentation::watchFields({})[0].state, Field::State::unavailable);
  // An activity gives three fields: kind, time and update ID. The default timestamp still counts
  // as a time, so only the missing update ID is unavailable.
  const auto latest = Presentation::watchFields({ItemInspectorWatchActivity{FSDelta::Kind::removed, {}, std::nullopt}});
  ASSERT_EQ(latest.size(), 3u);
  EXPECT_EQ(latest[0].value, "Deleted");
  EXPECT_EQ(latest[1].state, Field::State::available);
  EXPECT_EQ(latest[2].state, Field::State::unavailable);
  EXPECT_EQ(Presentation::watchFields({ItemInspectorWatchActivity{FSDelta::Kind::added, {}, 4096}})[2].value, "#4,096");
}

TEST(ItemInspectorPresentation, ActionsFollowReadOnlyModeCompressionAndModelStorage) {
  const auto titles = [](const std::vector<Action>& actions) {
    std::vector<std::string> made;
    for (const Action& action : actions) {
      made.push_back(action.title);
    }
    return made;
  };
  // The three flags are read-only mode, whether Compress is offered, and recovery. With the second
  // one false the list has six entries and no Compress; with it true there are seven.
  EXPECT_EQ(titles(Presentation::actionDescriptors("/r/f", NodeKind::file, false, false, false)),
            (std::vector<std::string>{"Copy Path", "Reveal", "Open", "Quick Preview", "Move to Trash",
                                      "Delete Permanently\u2026"}));

  // Recovery changes only the reason given. In both rounds the primary group stays enabled and the
  // rest is locked, with the same text as disabled reason and as accessibility hint.
  for (const bool recovery : {false, true}) {
    const auto locked = Presentation::actionDescriptors("/r/f", NodeKind::file, true, true, recovery);
    ASSERT_EQ(locked.size(), 7u);
    const std::string_view text = recovery ? NodeContextMenu::recoveryProtection : NodeContextMenu::readOnlyProtection;
    for (const Action& action : locked) {
      EXPECT_EQ(action.isEnabled, action.group == Action::Group::primary) << action.title;
      if (!action.isEnabled) {
        EXPECT_EQ(action.disabledReason, std::string(text));
        EXPECT_EQ(action.accessibilityHint, std::string(text));
      }
    }
  }

  // Model storage locks Compress alone, with its own reason, whether Read-Only Mode is on or off.
  for (const bool readOnly : {false, true}) {
    // With read-only mode on, two reasons could apply to Compress, and the model storage text must
    // win over the general protection text.
    const auto model = Presentation::actionDescriptors("/r/llama.gguf", NodeKind::file, readOnly, true, false);
    const Action& compress = *std::ranges::find_if(model, [](const Action& a) { return a.id == Action::ID::compress; });
    EXPECT_FALSE(compress.isEnabled);
    EXPECT_EQ(compress.disabledReason, std::string(NodeContextMenu::modelStorageHelp));
    // This entry is not Compress, since it is enabled when read-only mode is off. It shows that
    // model storage leaves the other modifying actions to follow the mode.
    EXPECT_EQ(model[4].isEnabled, !readOnly);
  }
  // Index 6 is the last of the seven entries, the permanent deletion. std::get throws if the
  // action holds another kind of invocation. The request names its target but carries no reviewed
  // precondition at this stage.
  const auto request = std::get<ActionRequest>(
      Presentation::actionDescriptors("/r/f", NodeKind::file, false, true, false)[6].invocation);
  EXPECT_EQ(request.kind, ActionRequestKind::delete_);
  EXPECT_EQ(request.target, "/r/f");
  EXPECT_EQ(request.reviewedPrecondition, std::nullopt);
}

}  // namespace
}  // namespace quorrel
