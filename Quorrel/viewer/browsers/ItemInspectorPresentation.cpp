/*
 * Builds the text of the item inspector, from title to sections of labeled fields and action
 * buttons, out of a selection and an optional metadata record. make drives it and hands the
 * selection and the record to the section builders, which create their rows through inspectorField
 * and inspectorMissingField. A value that was not captured usually becomes a row marked
 * unavailable with a sentence saying why, so a gap can be told from a zero. Actions are described,
 * not carried out: each holds what to invoke and, when disabled, the reason. The record pointer
 * may be null, and the builders test it before reading.
 */
#include "Quorrel/viewer/browsers/ItemInspectorPresentation.h"

#include <cstdio>

#include "Quorrel/growth/ExactByteCount.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/actions/RecognizedModelStorage.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/fs/FilePath.h"
#include "platform/text/LocalizedDateTime.h"
#include "platform/text/LocalizedInteger.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

namespace {

using Field = ItemInspectorField;
using FieldID = ItemInspectorField::ID;
using FieldState = ItemInspectorField::State;
using Section = ItemInspectorSection;
using Action = ItemInspectorActionDescriptor;

constexpr std::string_view inspectorUnavailableValue = "Unavailable";

// The defaults describe a known value without a note; callers pass a state when the value is
// missing or only partly known.
Field inspectorField(FieldID id, std::string label, std::string value, std::optional<std::string> detail = {},
                     FieldState state = FieldState::available, bool monospaced = false) {
  return Field{id, std::move(label), std::move(value), std::move(detail), state, monospaced};
}

// Keeps the fixed word and the unavailable state together. The detail is required here, unlike in
// inspectorField, because the row has to say why it has no value.
Field inspectorMissingField(FieldID id, std::string label, std::string detail, bool monospaced = false) {
  return inspectorField(id, std::move(label), std::string(inspectorUnavailableValue), std::move(detail),
                        FieldState::unavailable, monospaced);
}

// The row's value holds the formatted size and this detail the full count. The lead "Exact logical
// length" with 512 gives "Exact logical length: 512 bytes."
std::string inspectorExactBytesDetail(std::string_view lead, std::int64_t bytes) {
  return std::string(lead) + ": " + localizedInteger(bytes) + " bytes.";
}

// Tries the node's own name, then the last component of the standardized path, then the whole
// path, and falls back to a fixed text when the path is empty too, so the title is not left blank
// by a nameless node.
std::string inspectorTitle(const ItemInspectorSelection& selection) {
  if (!selection.node.name().empty()) {
    return displayedName(selection.node.name());
  }
  // Held in a local so that a view of its last component stays valid while it is used below.
  const std::string standardized = standardizePath(selection.path);
  if (const std::string_view last = lastPathComponent(standardized); !last.empty()) {
    return displayedName(last);
  }
  return selection.path.empty() ? "Selected item" : displayedName(selection.path);
}

// The last kind leaves the switch by break and is answered by the return after it, so the function
// has a result on every path while the switch still lists the kinds by name. The other name
// functions here follow the same pattern.
std::string_view inspectorKindSymbol(NodeKind kind) {
  switch (kind) {
    case NodeKind::directory: return "folder";
    case NodeKind::symlink: return "arrow.triangle.turn.up.right.diamond";
    case NodeKind::file: break;
  }
  return "doc";
}

std::string_view inspectorKindName(NodeKind kind) {
  switch (kind) {
    case NodeKind::directory: return "Folder";
    case NodeKind::symlink: return "Symbolic link";
    case NodeKind::file: break;
  }
  return "File";
}

std::string inspectorTimestampOf(const std::optional<Timestamp>& date) {
  return date ? ItemInspectorPresentation::inspectorTimestamp(*date) : std::string();
}

// relative comes from make, which also builds the subtitle from it, so the two agree. It is empty
// when the path does not lie under the scan root; the row then stays, as a missing value. Rows
// show the paths through displayedName, while the actions carry the path as it was given.
Section inspectorLocationSection(const ItemInspectorSelection& selection, const std::optional<std::string>& relative) {
  Section section{Section::ID::location, "Location", "location", {}};
  section.fields.push_back(
      inspectorField(FieldID::exactPath, "Exact path", displayedName(selection.path), {}, FieldState::available, true));
  section.fields.push_back(
      relative
          ? inspectorField(FieldID::relativePath, "Relative path", displayedName(*relative), {}, FieldState::available,
                           true)
          : inspectorMissingField(FieldID::relativePath, "Relative path",
                                  "The selected path is not lexically contained by the supplied scan root.", true));
  section.fields.push_back(
      inspectorField(FieldID::kind, "Kind", std::string(inspectorKindName(selection.node.kind()))));
  return section;
}

std::string_view inspectorToolStorageName(RecognizedStorageKind kind) {
  switch (kind) {
    case RecognizedStorageKind::ollamaStore: return "Ollama";
    case RecognizedStorageKind::lmStudioStore: return "LM Studio";
    case RecognizedStorageKind::docker: return "Docker Desktop";
    case RecognizedStorageKind::containers: return "Podman";
    case RecognizedStorageKind::xcode: return "Xcode";
    case RecognizedStorageKind::steam: break;
  }
  return "Steam";
}

Section inspectorStorageSection(const ItemInspectorSelection& selection, const FilesystemItemMetadata* metadata) {
  const bool folder = selection.node.kind() == NodeKind::directory;
  Section section{Section::ID::storage, "Storage", "internaldrive", {}};
  // This size comes from the index node, so the row has a value even without a metadata record.
  // For a folder the label and the detail say that it is a total over its contents.
  section.fields.push_back(
      inspectorField(FieldID::allocatedSize, folder ? "Allocated contents" : "Allocated size",
                     formatFileByteCount(selection.node.size()),
                     inspectorExactBytesDetail(folder ? "Cumulative allocated bytes represented by indexed descendants"
                                                      : "Allocated bytes represented by the index",
                                               selection.node.size())));
  // The optional is tested, not the number: a captured length of 0 is shown as a size, and only an
  // absent one as missing.
  if (metadata != nullptr && metadata->logicalSize) {
    section.fields.push_back(inspectorField(FieldID::logicalSize, "Logical size",
                                            formatFileByteCount(*metadata->logicalSize),
                                            inspectorExactBytesDetail("Exact logical length", *metadata->logicalSize)));
  } else {
    section.fields.push_back(
        inspectorMissingField(FieldID::logicalSize, "Logical size", "Logical size was not captured for this item."));
  }
  // Recognition takes the kind and the path, nothing read from disk, so it works without a
  // metadata record as well.
  if (const auto tool = LocalModelArtifactClassifier::recognizedStorageKind(selection.node.kind(), selection.path)) {
    section.fields.push_back(inspectorField(FieldID::knownToolStorage, "Known tool storage",
                                            std::string(inspectorToolStorageName(*tool)),
                                            std::string(LocalModelArtifactClassifier::explanation(*tool))));
  } else {
    // Built with inspectorField because the value is "Not recognized", not the fixed word: the
    // check was made and found no match. The state is still unavailable.
    section.fields.push_back(inspectorField(
        FieldID::knownToolStorage, "Known tool storage", "Not recognized",
        "Quorrel identifies supported tool locations from their path only; it does not inspect file contents.",
        FieldState::unavailable));
  }
  return section;
}

// An absent date must return before the formatting below, since inspectorTimestampOf answers an
// empty string for none and the row would look blank.
Field inspectorDateField(FieldID id, std::string label, const std::optional<Timestamp>& date) {
  if (!date) {
    return inspectorMissingField(id, std::move(label), "This date was not captured for the selected item.");
  }
  return inspectorField(id, std::move(label), inspectorTimestampOf(date));
}

Section inspectorDatesSection(const ItemInspectorSelection& selection, const FilesystemItemMetadata* metadata) {
  Section section{Section::ID::dates, "Dates", "calendar", {}};
  // The modification time is held by the index node; the two other dates need the metadata record
  // and read as missing when it is null.
  section.fields.push_back(inspectorDateField(FieldID::modifiedDate, "Modified", selection.node.mtime()));
  section.fields.push_back(inspectorDateField(FieldID::creationDate, "Created",
                                              metadata != nullptr ? metadata->creationDate : std::nullopt));
  section.fields.push_back(inspectorDateField(FieldID::accessDate, "Last accessed",
                                              metadata != nullptr ? metadata->accessDate : std::nullopt));
  return section;
}

std::string_view inspectorPackageName(PackageBoundaryKind kind) {
  switch (kind) {
    case PackageBoundaryKind::application: return "Application";
    case PackageBoundaryKind::framework: return "Library";
    case PackageBoundaryKind::bundle: return "Package";
    case PackageBoundaryKind::plugin: return "Plug-in";
    case PackageBoundaryKind::installerPackage: break;
  }
  return "Installer package";
}

Field inspectorPermissionsField(const FilesystemItemMetadata* metadata) {
  if (metadata == nullptr || !metadata->permissions) {
    return inspectorMissingField(FieldID::permissions, "Permissions", "POSIX permission bits were not captured.", true);
  }
  // The mask keeps the twelve permission bits, so a mode such as 0100644 prints as 0644. At most
  // four octal digits and the terminator are written, which fits the buffer of 8.
  std::array<char, 8> octal{};
  std::snprintf(octal.data(), octal.size(), "%04o", static_cast<unsigned>(*metadata->permissions & 07777));
  return inspectorField(
      FieldID::permissions, "Permissions",
      std::string(octal.data()) + " (" + ItemInspectorPresentation::symbolicPermissions(*metadata->permissions) + ")",
      {}, FieldState::available, true);
}

Field inspectorLinkCountField(const FilesystemItemMetadata* metadata) {
  if (metadata == nullptr || !metadata->linkCount) {
    return inspectorMissingField(FieldID::linkCount, "Link count", "The filesystem link count was not captured.");
  }
  // Counts above 1 mean that other names refer to the same object. A count of 0 or 1 gets the
  // other sentence, while the value still shows the number itself.
  return inspectorField(FieldID::linkCount, "Link count", localizedInteger(*metadata->linkCount),
                        *metadata->linkCount > 1 ? "The filesystem reports multiple hard links to this object."
                                                 : "The filesystem reports one link to this object.");
}

Field inspectorPackageField(const ItemInspectorSelection& selection) {
  if (const auto package =
          LocalModelArtifactClassifier::packageBoundaryKind(selection.node.name(), selection.node.kind())) {
    // Marked partial although a kind was found, because a name is weaker evidence than the
    // contents would be.
    return inspectorField(FieldID::packageState, "Package boundary", std::string(inspectorPackageName(*package)),
                          "Recognized from the name only. Quorrel did not inspect package metadata or contents.",
                          FieldState::partial);
  }
  return inspectorMissingField(FieldID::packageState, "Package",
                               "Package metadata was not captured and the name does not identify a common package "
                               "boundary.");
}

Field inspectorResidencyField(const FilesystemItemMetadata* metadata) {
  if (metadata == nullptr || !metadata->residency) {
    return inspectorMissingField(FieldID::residency, "Cloud residency",
                                 "The generic scan does not infer cloud residency or materialize placeholders.");
  }
  // Anything other than offline reads as Resident, so a further residency value would need a
  // branch of its own.
  return inspectorField(FieldID::residency, "Cloud residency",
                        *metadata->residency == FilesystemItemResidency::offline ? "Offline" : "Resident");
}

Field inspectorCompletenessField(const FilesystemItemMetadata* metadata, const FilesystemMetadataCoverage& coverage) {
  // A null record and a partial one are different cases: here nothing is known about the item,
  // below something was captured but not everything.
  if (metadata == nullptr) {
    std::string detail = "No optional metadata record is associated with this item.";
    // The scan-wide counter cannot tell whether this item was among those over the limit, so it
    // adds a hint to the detail and changes neither the value nor the state.
    if (coverage.budgetExceededObservationCount > 0) {
      detail += " Scan-level sidecar coverage is partial, but the absence reason for this specific item is not known.";
    }
    return inspectorMissingField(FieldID::itemCompleteness, "Item metadata", std::move(detail));
  }
  if (metadata->completeness == FilesystemMetadataCompleteness::complete) {
    return inspectorField(FieldID::itemCompleteness, "Item metadata", "Complete",
                          "Practical stat metadata was captured for this item.");
  }
  return inspectorField(FieldID::itemCompleteness, "Item metadata", "Partial",
                        "Only some metadata was captured; unavailable fields remain explicit.", FieldState::partial);
}

// The checks run from the strongest reason to the weakest and the first match wins. With 100
// observations, 3 over the budget and 5 unavailable, the row reports the capture limit and does
// not mention the 5.
Field inspectorSidecarField(const FilesystemMetadataCoverage& coverage) {
  const auto row = [](std::string value, std::string detail, FieldState state) {
    return inspectorField(FieldID::sidecarCoverage, "Scan metadata coverage", std::move(value), std::move(detail),
                          state);
  };
  // The policy comes before the counters: with capture disabled, counters at zero would otherwise
  // read as a scan that has not observed anything yet.
  if (coverage.policy.type == FilesystemMetadataCapturePolicy::Type::disabled) {
    return row("Disabled", "Optional metadata capture was disabled for this sidecar.", FieldState::unavailable);
  }
  if (coverage.budgetExceededObservationCount > 0) {
    return row("Partial", "The configured metadata capture limit was reached; scanning continued without enrichment.",
               FieldState::partial);
  }
  if (coverage.unavailableObservationCount > 0 || coverage.policyDisabledObservationCount > 0) {
    return row("Partial", "The sidecar reports observations for which optional metadata was unavailable or disabled.",
               FieldState::partial);
  }
  // Reached only when none of the gap counters is above zero, so any observations counted here had
  // no reported gap. A count of 0 falls through, as no gaps among no observations would say
  // nothing.
  if (coverage.observationCount != 0) {
    return row("No reported gaps", "The sidecar reports no unavailable, disabled, or budget-exceeded observations.",
               FieldState::available);
  }
  return row("No observations yet", "No metadata observations have been recorded for this sidecar.",
             FieldState::partial);
}

// The order of the calls is the order of the rows. Owner, sparse and compressed have no source
// among the arguments, so they are missing rows whatever the record holds; the details say why
// they are not guessed from other fields.
Section inspectorFilesystemSection(const ItemInspectorSelection& selection, const FilesystemItemMetadata* metadata,
                                   const FilesystemMetadataCoverage& coverage) {
  Section section{Section::ID::filesystem, "Filesystem", "doc.text.magnifyingglass", {}};
  section.fields.push_back(inspectorPermissionsField(metadata));
  section.fields.push_back(inspectorMissingField(
      FieldID::owner, "Owner", "Owner information was not supplied; Quorrel does not infer it from permission bits."));
  section.fields.push_back(inspectorLinkCountField(metadata));
  section.fields.push_back(inspectorField(FieldID::symlinkState, "Symbolic link",
                                          selection.node.kind() == NodeKind::symlink ? "Yes" : "No"));
  section.fields.push_back(inspectorPackageField(selection));
  section.fields.push_back(inspectorMissingField(
      FieldID::sparseState, "Sparse file",
      "Sparse-file state was not supplied and cannot be inferred from logical and allocated sizes alone."));
  section.fields.push_back(inspectorMissingField(FieldID::compressedState, "Filesystem compressed",
                                                 "Filesystem compression state was not supplied."));
  section.fields.push_back(inspectorResidencyField(metadata));
  section.fields.push_back(inspectorCompletenessField(metadata, coverage));
  section.fields.push_back(inspectorSidecarField(coverage));
  return section;
}

std::string_view inspectorWatchKindName(FSDelta::Kind kind) {
  switch (kind) {
    case FSDelta::Kind::added: return "Created";
    case FSDelta::Kind::removed: return "Deleted";
    case FSDelta::Kind::renamed: return "Renamed";
    case FSDelta::Kind::modified: break;
  }
  return "Modified";
}

std::string_view inspectorChangeName(const DeltaTreemapChange& change) {
  // An unset status must be handled before it is dereferenced below. It reads as Unknown and is
  // kept apart from Unchanged, which is a known result.
  if (!change.knownStatus) {
    return "Unknown";
  }
  switch (*change.knownStatus) {
    case GrowthNode::Status::added: return "Added";
    case GrowthNode::Status::removed: return "Removed";
    case GrowthNode::Status::grown: return "Grown";
    case GrowthNode::Status::shrunk: return "Shrunk";
    case GrowthNode::Status::unchanged: break;
  }
  return "Unchanged";
}

Field inspectorComparedBytesField(FieldID id, std::string label, const std::optional<std::int64_t>& bytes,
                                  std::string missingDetail) {
  if (!bytes) {
    return inspectorMissingField(id, std::move(label), std::move(missingDetail));
  }
  // Sign and magnitude are passed separately: -512 is formatted as 512 with the minus sign in
  // front, while the detail prints the signed count. A value of 0 or more gets no sign.
  return inspectorField(id, std::move(label),
                        formatByteCountExact(unsignedMagnitude(*bytes), *bytes < 0 ? kByteCountMinusSign : ""),
                        "Exact allocated size: " + localizedInteger(*bytes) + " bytes.");
}

// Gives the prefix for a magnitude that has no sign of its own. No change yields an empty prefix,
// so a zero difference carries neither plus nor minus.
std::string_view inspectorDeltaSign(DeltaTreemapSignedBytes::Direction direction) {
  switch (direction) {
    case DeltaTreemapSignedBytes::Direction::decrease: return kByteCountMinusSign;
    case DeltaTreemapSignedBytes::Direction::increase: return kByteCountPlusSign;
    case DeltaTreemapSignedBytes::Direction::unchanged: break;
  }
  return "";
}

// A new descriptor starts enabled with an empty disabled reason; inspectorDisable is applied
// afterwards where a rule forbids the action.
Action inspectorAction(Action::ID id, std::string title, std::string symbol, Action::Group group, Action::Tone tone,
                       Action::Invocation invocation, std::string hint) {
  return Action{id, std::move(title), std::move(symbol), group, tone, std::move(invocation), true, {}, std::move(hint)};
}

// Flag, reason and hint change together. The hint is replaced because the original one invites the
// user to an action that the button no longer offers.
void inspectorDisable(Action& action, std::string_view reason) {
  action.isEnabled = false;
  action.disabledReason = std::string(reason);
  action.accessibilityHint = std::string(reason);
}

}  // namespace

// A comparison of text after both paths are standardized; the disk is not asked here. The root
// itself answers ".", so an empty result of make's field means outside the root, not the root.
std::optional<std::string> ItemInspectorPresentation::relativePathOf(std::string_view path, std::string_view root) {
  const std::string standardPath = standardizePath(path);
  const std::string standardRoot = standardizePath(root);
  if (standardPath == standardRoot) {
    return ".";
  }
  // The trailing slash stops a sibling from matching: with root /data, /data/a/b gives a/b, while
  // /database/x is refused. The root / already ends in a slash, and adding another would make a
  // prefix that /data does not start with.
  const std::string prefix = standardRoot == "/" ? standardRoot : standardRoot + "/";
  if (!standardPath.starts_with(prefix)) {
    return std::nullopt;
  }
  return standardPath.substr(prefix.size());
}

std::string ItemInspectorPresentation::symbolicPermissions(std::uint16_t bits) {
  std::string text(9, '-');
  // Owner, group, others: read, write, execute; the special bit shows in the execute place.
  constexpr std::array<std::uint16_t, 3> specialBits{04000, 02000, 01000};
  constexpr std::array<char, 3> specialMarks{'s', 's', 't'};
  // For 04755 the shifts are 6, 3 and 0 and the digits 7, 5 and 5, which alone would read
  // rwxr-xr-x. The 04000 bit turns the owner's x into s, so the result is rwsr-xr-x.
  for (std::size_t who = 0; who < 3; ++who) {
    const unsigned shift = static_cast<unsigned>(6 - 3 * who);
    const std::size_t at = 3 * who;
    text[at] = (bits >> shift) & 04 ? 'r' : '-';
    text[at + 1] = (bits >> shift) & 02 ? 'w' : '-';
    const bool executable = ((bits >> shift) & 01) != 0;
    // Lower case says that execute is set as well, upper case that it is not, so the mark hides
    // neither bit. For 01644 the others' place becomes T and the text is rw-r--r-T.
    if (bits & specialBits[who]) {
      text[at + 2] = executable ? specialMarks[who] : static_cast<char>(specialMarks[who] - 'a' + 'A');
    } else {
      text[at + 2] = executable ? 'x' : '-';
    }
  }
  return text;
}

// One format for the date rows and for the time a Watch event was observed. The starting scan's
// capture time uses a different formatter.
std::string ItemInspectorPresentation::inspectorTimestamp(Timestamp date) {
  return localizedAbbreviatedDateStandardTime(date);
}

// Not being told about activity and being told that there was none are separate answers: the first
// is an unavailable row, the second an available one. Either way the section has a single row,
// while an activity gives three.
std::vector<ItemInspectorField> ItemInspectorPresentation::watchFields(const ItemInspectorWatchState& state) {
  if (std::holds_alternative<ItemInspectorWatchState::Unavailable>(state.value)) {
    return {inspectorMissingField(FieldID::watchActivity, "Latest activity",
                                  "The integrating surface did not supply Watch activity for this item.")};
  }
  if (std::holds_alternative<ItemInspectorWatchState::NoRecentActivity>(state.value)) {
    return {inspectorField(FieldID::watchActivity, "Latest activity", "No recent activity",
                           "The supplied Watch feed contains no current event for this item.")};
  }
  // The two returns above have dealt with the states that hold no activity; std::get would throw
  // on them.
  const auto& activity = std::get<ItemInspectorWatchActivity>(state.value);
  std::vector<Field> fields;
  fields.push_back(
      inspectorField(FieldID::watchActivity, "Latest activity", std::string(inspectorWatchKindName(activity.kind))));
  fields.push_back(inspectorField(FieldID::watchObservedAt, "Observed", inspectorTimestamp(activity.observedAt)));
  // The identifier is optional, but its row is not: without one a missing row takes its place, so
  // an activity has the same three rows in both cases.
  if (activity.updateID) {
    fields.push_back(inspectorField(FieldID::watchUpdate, "Watch update",
                                    "#" + localizedInteger(static_cast<std::int64_t>(*activity.updateID)), {},
                                    FieldState::available, true));
  } else {
    fields.push_back(inspectorMissingField(FieldID::watchUpdate, "Watch update",
                                           "No update identifier was supplied with this activity.", true));
  }
  return fields;
}

ItemInspectorSection ItemInspectorPresentation::baselineComparisonSection(
    const ItemInspectorBaselineComparison& comparison) {
  Section section{Section::ID::baselineComparison, "Starting Scan Comparison", "arrow.left.arrow.right", {}};
  // The row appears only when the numbers belong to an enclosing tile. It is skipped when the tile
  // is the item's own, and also when no tile was found, since representedPath is then unset.
  if (comparison.representedPath && *comparison.representedPath != comparison.selectedPath) {
    section.fields.push_back(inspectorField(
        FieldID::baselineComparedTile, "Compared tile", displayedName(*comparison.representedPath),
        "The selected item is inside this collapsed Treemap tile. Current, starting scan, and change values are "
        "aggregates for the visible tile, not values for the selected item alone.",
        FieldState::partial, true));
  }
  if (const auto* unavailable = std::get_if<ItemInspectorBaselineComparison::Unavailable>(&comparison.availability)) {
    section.fields.push_back(inspectorField(FieldID::baselineStatus, "Comparison status", unavailable->status,
                                            unavailable->detail, FieldState::unavailable));
  } else {
    // The variant has two alternatives and the other one was handled above, so this std::get
    // cannot throw.
    const auto& available = std::get<ItemInspectorBaselineComparison::Available>(comparison.availability);
    section.fields.push_back(inspectorField(FieldID::baselineStatus, "Comparison status",
                                            std::string(inspectorChangeName(available.change))));
  }
  // The rows from here on are added for an unavailable comparison too. Its numbers are unset, so
  // they turn into missing rows and the section keeps its shape while the comparison is loading or
  // inactive.
  section.fields.push_back(
      inspectorComparedBytesField(FieldID::baselineCurrentSize, "Current allocated size", comparison.currentBytes,
                                  "No exact current value is attached to the visible Treemap comparison."));
  section.fields.push_back(
      inspectorComparedBytesField(FieldID::baselineSize, "Starting scan allocated size", comparison.baselineBytes,
                                  "No exact starting scan value is available for this visible tile."));
  // The delta stores an unsigned magnitude and a direction. A decrease of 300 is formatted as 300
  // behind the minus sign, an increase behind the plus sign.
  if (comparison.delta) {
    section.fields.push_back(inspectorField(
        FieldID::baselineDelta, "Allocated-size change",
        formatByteCountExact(comparison.delta->magnitude, inspectorDeltaSign(comparison.delta->direction))));
  } else {
    section.fields.push_back(inspectorMissingField(FieldID::baselineDelta, "Allocated-size change",
                                                   "No exact signed comparison is available for this visible tile."));
  }
  // The date can be present while the sizes are missing: a ready starting scan whose tiles are not
  // prepared, or do not show the item, still passes its date on.
  if (comparison.baselineDate) {
    section.fields.push_back(inspectorField(FieldID::baselineCapturedAt, "Starting scan captured",
                                            localizedAbbreviatedDateTime(*comparison.baselineDate)));
  } else {
    section.fields.push_back(
        inspectorMissingField(FieldID::baselineCapturedAt, "Starting scan captured",
                              "A starting scan timestamp is not available in the current comparison state."));
  }
  return section;
}

// The order of the pushes is the order of the buttons: the four primary actions, then trash,
// compression when it is offered, and permanent deletion last.
std::vector<ItemInspectorActionDescriptor> ItemInspectorPresentation::actionDescriptors(
    const std::string& path, NodeKind kind, bool safeModeEnabled, bool includesCompression, bool isRecoverySession) {
  // Captures path by reference, which is sound because it is called only inside this function;
  // each request gets its own copy as the target.
  const auto request = [&path](ActionRequestKind requestKind) {
    ActionRequest made;
    made.kind = requestKind;
    made.target = path;
    return made;
  };
  using G = Action::Group;
  using T = Action::Tone;
  std::vector<Action> actions;
  actions.push_back(inspectorAction(Action::ID::copyPath, "Copy Path", "doc.on.doc", G::primary, T::normal,
                                    Action::CopyPath{path}, "Copies the exact scanned path."));
  actions.push_back(inspectorAction(Action::ID::reveal, "Reveal", "finder", G::primary, T::normal,
                                    request(ActionRequestKind::reveal),
                                    "Reveals the item in the file manager through Quorrel's action service."));
  actions.push_back(inspectorAction(Action::ID::open, "Open", "arrow.up.forward.app", G::primary, T::normal,
                                    Action::Open{path}, "Asks the system to open the selected item."));
  actions.push_back(inspectorAction(Action::ID::quickLook, "Quick Preview", "eye", G::primary, T::normal,
                                    Action::QuickLook{path},
                                    "Previews the item with Quorrel's shared Quick Preview session."));
  // Both texts explain the same block. A recovery session has its own wording, and it is used only
  // when safe mode disables something below.
  const std::string_view protection =
      isRecoverySession ? NodeContextMenu::recoveryProtection : NodeContextMenu::readOnlyProtection;
  Action trash = inspectorAction(Action::ID::moveToTrash, "Move to Trash", "trash", G::fileAction, T::caution,
                                 request(ActionRequestKind::moveToTrash), "Use Move to Trash on the selected item.");
  Action remove =
      inspectorAction(Action::ID::delete_, "Delete Permanently\u2026", "trash.slash", G::fileAction, T::destructive,
                      request(ActionRequestKind::delete_), "Use Delete Permanently\u2026 on the selected item.");
  // Safe mode disables the two removing actions but keeps their buttons, so the user can read why.
  // Copying, revealing, opening and previewing stay enabled.
  if (safeModeEnabled) {
    inspectorDisable(trash, protection);
    inspectorDisable(remove, protection);
  }
  actions.push_back(std::move(trash));
  if (includesCompression) {
    Action compress = inspectorAction(Action::ID::compress, "Compress", "archivebox", G::fileAction, T::normal,
                                      request(ActionRequestKind::compress), "Use Compress on the selected item.");
    // Model storage is tested first because it blocks compression with safe mode on or off. When
    // both apply, the button gives the model storage reason, which would still hold after safe
    // mode is turned off.
    if (isRecognizedModelStorage(path, kind)) {
      inspectorDisable(compress, NodeContextMenu::modelStorageHelp);
    } else if (safeModeEnabled) {
      inspectorDisable(compress, protection);
    }
    actions.push_back(std::move(compress));
  }
  actions.push_back(std::move(remove));
  return actions;
}

// metadata may be null, meaning that there is no record for the item; the coverage describes the
// whole scan and is needed in either case.
ItemInspectorPresentation ItemInspectorPresentation::make(const ItemInspectorSelection& selection,
                                                          const FilesystemItemMetadata* metadata,
                                                          const FilesystemMetadataCoverage& metadataCoverage) {
  ItemInspectorPresentation presentation;
  presentation.exactPath = selection.path;
  // Computed before the subtitle and the location section, which both read it. For the scan root
  // it is ".", and outside the root the subtitle uses the full path.
  presentation.relativePath = relativePathOf(selection.path, selection.rootPath);
  presentation.title = inspectorTitle(selection);
  presentation.subtitle = displayedName(presentation.relativePath.value_or(selection.path));
  presentation.symbolName = std::string(inspectorKindSymbol(selection.node.kind()));
  presentation.safeModeEnabled = selection.safeModeEnabled;
  presentation.sections.push_back(inspectorLocationSection(selection, presentation.relativePath));
  presentation.sections.push_back(inspectorStorageSection(selection, metadata));
  // Unlike the other sections this one is left out altogether when the selection carries no
  // comparison. An unavailable comparison is still a comparison and gets its section.
  if (selection.baselineComparison) {
    presentation.sections.push_back(baselineComparisonSection(*selection.baselineComparison));
  }
  presentation.sections.push_back(inspectorDatesSection(selection, metadata));
  presentation.sections.push_back(inspectorFilesystemSection(selection, metadata, metadataCoverage));
  presentation.sections.push_back(
      Section{Section::ID::watch, "Watch activity", "waveform.path.ecg", watchFields(selection.watchState)});
  // The recovery flag is read from the preference session at the time of the call, not from the
  // selection, and it affects the wording of disabled actions only.
  presentation.actions = actionDescriptors(selection.path, selection.node.kind(), selection.safeModeEnabled,
                                           selection.includesCompression, PreferenceSession::isRecoverySession());
  return presentation;
}

}  // namespace quorrel
