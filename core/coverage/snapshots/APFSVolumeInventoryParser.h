#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/coverage/snapshots/SnapshotVolumeRole.h"
#include "platform/format/RawValueEnum.h"
#include "platform/plist/PropertyListReadError.h"
#include "platform/plist/PropertyListValue.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// Finds the role of one volume in the container inventory of the disk tool (a property list with
// "Containers", each with "Volumes"). Every container examined and every volume in it is checked,
// so a malformed entry fails the parse even after the volume was found.
struct APFSVolumeInventoryParser {
  enum class ParseErrorCode {
    missingContainerReference,
    invalidContainerReference,
    ambiguousContainerReference,
    missingVolumes,
    missingVolumeUUID,
    invalidVolumeUUID,
    invalidRoles,
    volumeNotFound,
    ambiguousVolumeUUID,
    invalidPropertyList,
    missingContainers,
  };

  // Which rule the inventory breaks and where: positions are 0-based; `key` names the reference key
  // of invalidContainerReference, `value` the text of invalidVolumeUUID, `volumeUUID` the volume
  // sought by volumeNotFound and ambiguousVolumeUUID. Fields a case does not use stay empty.
  struct ParseError {
    ParseErrorCode code = ParseErrorCode::invalidPropertyList;
    std::size_t containerIndex = 0;
    std::size_t volumeIndex = 0;
    std::string key;
    std::string value;
    std::optional<Uuid> volumeUUID;

    static ParseError missingContainerReference(std::size_t containerIndex);
    static ParseError invalidContainerReference(std::size_t containerIndex, std::string key);
    static ParseError ambiguousContainerReference(std::size_t containerIndex);
    static ParseError missingVolumes(std::size_t containerIndex);
    static ParseError missingVolumeUUID(std::size_t containerIndex, std::size_t volumeIndex);
    static ParseError invalidVolumeUUID(std::size_t containerIndex, std::size_t volumeIndex, std::string value);
    static ParseError invalidRoles(std::size_t containerIndex, std::size_t volumeIndex);
    static ParseError volumeNotFound(const Uuid& volumeUUID);
    static ParseError ambiguousVolumeUUID(const Uuid& volumeUUID);
    static ParseError invalidPropertyList();
    static ParseError missingContainers();

    std::string_view codeText() const noexcept;
    std::string message() const;

    friend bool operator==(const ParseError&, const ParseError&) = default;
  };

  // Bytes that are no property list fail with the reader's own error, unchanged.
  using Failure = std::variant<PropertyListReadError, ParseError>;

  // The role of the volume `volumeUUID`. With a `containerReferenceFilter`, every container's
  // reference is read and checked, and only the containers whose reference equals the filter are
  // searched; without one, references are ignored. Exactly one volume must match.
  static std::expected<SnapshotVolumeRole, Failure> parse(const Uuid& volumeUUID, std::string_view data,
                                                          std::optional<std::string_view> containerReferenceFilter);

  // The container's "ContainerReference" or "APFSContainerReference" (the same text when both are
  // there): each present one must be non-empty text without blanks at its ends.
  static std::expected<std::string, ParseError> containerReference(const PropertyListValue& container,
                                                                   std::size_t containerIndex);
};

template <>
struct RawValueNames<APFSVolumeInventoryParser::ParseErrorCode> {
  static constexpr std::array<std::string_view, 11> names{
      "missing_container_reference",   "invalid_container_reference", "ambiguous_container_reference",
      "missing_volumes",               "missing_volume_uuid",         "invalid_volume_uuid",
      "invalid_roles",                 "volume_not_found",            "ambiguous_volume_uuid",
      "invalid_property_list",         "missing_containers",
  };
};

}  // namespace quorrel
