#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/viewer/browsers/ItemInspectorSelection.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/index/metadata/FilesystemItemMetadata.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// One labelled fact of the inspected item. A fact that cannot be filled is still listed, with
// the value "Unavailable" and a sentence saying why.
struct ItemInspectorField {
  enum class ID {
    exactPath,
    relativePath,
    kind,
    allocatedSize,
    logicalSize,
    modifiedDate,
    creationDate,
    accessDate,
    permissions,
    owner,
    linkCount,
    symlinkState,
    packageState,
    sparseState,
    compressedState,
    knownToolStorage,
    residency,
    itemCompleteness,
    sidecarCoverage,
    watchActivity,
    watchObservedAt,
    watchUpdate,
    baselineComparedTile,
    baselineCurrentSize,
    baselineSize,
    baselineDelta,
    baselineCapturedAt,
    baselineStatus
  };
  enum class State { available, partial, unavailable };

  ID id = ID::exactPath;
  std::string label;
  std::string value;
  std::optional<std::string> detail;
  State state = State::available;
  bool usesMonospacedText = false;

  friend bool operator==(const ItemInspectorField&, const ItemInspectorField&) = default;
};

template <>
struct RawValueNames<ItemInspectorField::ID> {
  static constexpr std::array<std::string_view, 28> names{"exactPath",
                                                          "relativePath",
                                                          "kind",
                                                          "allocatedSize",
                                                          "logicalSize",
                                                          "modifiedDate",
                                                          "creationDate",
                                                          "accessDate",
                                                          "permissions",
                                                          "owner",
                                                          "linkCount",
                                                          "symlinkState",
                                                          "packageState",
                                                          "sparseState",
                                                          "compressedState",
                                                          "knownToolStorage",
                                                          "residency",
                                                          "itemCompleteness",
                                                          "sidecarCoverage",
                                                          "watchActivity",
                                                          "watchObservedAt",
                                                          "watchUpdate",
                                                          "baselineComparedTile",
                                                          "baselineCurrentSize",
                                                          "baselineSize",
                                                          "baselineDelta",
                                                          "baselineCapturedAt",
                                                          "baselineStatus"};
};

struct ItemInspectorSection {
  enum class ID { location, storage, dates, filesystem, watch, baselineComparison };

  ID id = ID::location;
  std::string title;
  std::string symbolName;
  std::vector<ItemInspectorField> fields;

  friend bool operator==(const ItemInspectorSection&, const ItemInspectorSection&) = default;
};

template <>
struct RawValueNames<ItemInspectorSection::ID> {
  static constexpr std::array<std::string_view, 6> names{"location",   "storage", "dates",
                                                         "filesystem", "watch",   "baselineComparison"};
};

// One button of the inspector and what pressing it asks for.
struct ItemInspectorActionDescriptor {
  enum class ID { copyPath, reveal, open, quickLook, moveToTrash, compress, delete_ };
  enum class Group { primary, fileAction };
  enum class Tone { normal, caution, destructive };
  struct CopyPath {
    std::string path;
    friend bool operator==(const CopyPath&, const CopyPath&) = default;
  };
  struct Open {
    std::string path;  // opened as a file URL
    friend bool operator==(const Open&, const Open&) = default;
  };
  struct QuickLook {
    std::string path;
    friend bool operator==(const QuickLook&, const QuickLook&) = default;
  };
  using Invocation = std::variant<CopyPath, Open, QuickLook, ActionRequest>;

  ID id = ID::copyPath;
  std::string title;
  std::string symbolName;
  Group group = Group::primary;
  Tone tone = Tone::normal;
  Invocation invocation;
  bool isEnabled = true;
  std::optional<std::string> disabledReason;
  std::string accessibilityHint;

  // The tool tip: why it is disabled, else what it does.
  const std::string& helpText() const { return disabledReason ? *disabledReason : accessibilityHint; }

  friend bool operator==(const ItemInspectorActionDescriptor&, const ItemInspectorActionDescriptor&) = default;
};

template <>
struct RawValueNames<ItemInspectorActionDescriptor::ID> {
  static constexpr std::array<std::string_view, 7> names{"copyPath",    "reveal",   "open",  "quickLook",
                                                         "moveToTrash", "compress", "delete"};
};

// Every text the inspector shows for one selection: the header, the sections of fields in
// display order and the actions. Built once per load from the selection and what the volume
// knows of the item; never fails and never touches the disk. Qt-free.
struct ItemInspectorPresentation {
  std::string title;
  std::string subtitle;
  std::string symbolName;
  std::string exactPath;
  std::optional<std::string> relativePath;
  std::vector<ItemInspectorSection> sections;
  std::vector<ItemInspectorActionDescriptor> actions;
  bool safeModeEnabled = false;

  static ItemInspectorPresentation make(const ItemInspectorSelection& selection, const FilesystemItemMetadata* metadata,
                                        const FilesystemMetadataCoverage& metadataCoverage);

  // "." for the root itself; none for a path outside the root, by whole components.
  static std::optional<std::string> relativePathOf(std::string_view path, std::string_view root);
  // `isRecoverySession` picks the protection text of disabled file actions.
  static std::vector<ItemInspectorActionDescriptor> actionDescriptors(const std::string& path, NodeKind kind,
                                                                      bool safeModeEnabled, bool includesCompression,
                                                                      bool isRecoverySession);
  static ItemInspectorSection baselineComparisonSection(const ItemInspectorBaselineComparison& comparison);
  static std::vector<ItemInspectorField> watchFields(const ItemInspectorWatchState& state);
  // The nine-character form of permission bits: "rwsr-xr-t".
  static std::string symbolicPermissions(std::uint16_t bits);
  // Year, abbreviated month, day, hour, minute and second in the user's locale.
  static std::string inspectorTimestamp(Timestamp date);

  friend bool operator==(const ItemInspectorPresentation&, const ItemInspectorPresentation&) = default;
};

}  // namespace quorrel
