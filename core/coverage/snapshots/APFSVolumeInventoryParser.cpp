/*
 * Finds one volume by UUID in a property list of containers and returns the snapshot role derived
 * from its roles. parse walks the containers, uses containerReference to drop those outside an
 * optional filter, and lets collectMatches add the roles of matching volumes to one shared vector.
 * That vector is judged only after the whole walk: no entry means volumeNotFound, several mean
 * ambiguousVolumeUUID, and a single one goes to snapshotVolumeRole. A missing volume list or bad
 * volume UUID in an examined container therefore ends the parse even when the wanted volume was
 * already found.
 */
#include "core/coverage/snapshots/APFSVolumeInventoryParser.h"

#include <fmt/format.h>

#include <vector>

#include "platform/plist/PropertyListReader.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using InventoryError = APFSVolumeInventoryParser::ParseError;
// Errors are built in place: moving a variant of them trips a false uninitialised-use warning of
// the compiler.
using InventoryResult = std::expected<SnapshotVolumeRole, APFSVolumeInventoryParser::Failure>;
using InventoryCode = APFSVolumeInventoryParser::ParseErrorCode;
using Roles = std::optional<std::vector<std::string>>;

// Both spellings are looked up in every container that is checked, not just the first one present,
// because containerReference also compares them with each other.
constexpr std::array<std::string_view, 2> kReferenceKeys{"ContainerReference", "APFSContainerReference"};

// The roles of a volume: absent, or a list of texts; nothing else.
std::expected<Roles, InventoryError> volumeRoles(const PropertyListValue& volume, std::size_t containerIndex,
                                             std::size_t volumeIndex) {
  const PropertyListValue* value = volume.find("Roles");
  // A missing key gives an empty optional, while an empty list gives an engaged optional holding
  // an empty vector. The two stay distinct all the way to snapshotVolumeRole.
  if (value == nullptr) {
    return Roles();
  }
  const InventoryError invalid = InventoryError::invalidRoles(containerIndex, volumeIndex);
  const auto* list = value->as<PropertyListArray>();
  if (list == nullptr) {
    return std::unexpected(invalid);
  }
  std::vector<std::string> roles;
  // One element that is not a text rejects the whole list, so ["System", 5] is invalidRoles and
  // not a list with just "System". Accepted texts are kept exactly as written, without trimming or
  // case folding.
  for (const PropertyListValue& element : *list) {
    const auto* role = element.as<std::string>();
    if (role == nullptr) {
      return std::unexpected(invalid);
    }
    roles.push_back(*role);
  }
  return Roles(std::move(roles));
}

// Checks every volume of one container and adds the roles of each one that is `volumeUUID`.
std::expected<void, InventoryError> collectMatches(const PropertyListValue& container, std::size_t containerIndex,
                                               const Uuid& volumeUUID, std::vector<Roles>& matches) {
  const PropertyListValue* volumesValue = container.find("Volumes");
  // A missing key and a value that is not an array of dictionaries become the same null pointer,
  // and so the same missingVolumes error.
  const PropertyListArray* volumes = volumesValue != nullptr ? volumesValue->arrayOfDictionaries() : nullptr;
  if (volumes == nullptr) {
    return std::unexpected(InventoryError::missingVolumes(containerIndex));
  }
  for (std::size_t volumeIndex = 0; volumeIndex < volumes->size(); ++volumeIndex) {
    const PropertyListValue& volume = (*volumes)[volumeIndex];
    const PropertyListValue* uuidValue = volume.find("APFSVolumeUUID");
    const std::string* uuidText = uuidValue != nullptr ? uuidValue->as<std::string>() : nullptr;
    if (uuidText == nullptr) {
      return std::unexpected(InventoryError::missingVolumeUUID(containerIndex, volumeIndex));
    }
    // The text is parsed as it stands, without the trimming that the snapshot listing applies to
    // its UUIDs, and the error carries it unchanged.
    const std::optional<Uuid> uuid = Uuid::fromText(*uuidText);
    if (!uuid) {
      return std::unexpected(InventoryError::invalidVolumeUUID(containerIndex, volumeIndex, *uuidText));
    }
    // UUIDs are compared as parsed values, not as texts. Roles are read only past this point, so
    // malformed roles on some other volume do not fail the parse, whereas a malformed UUID on it
    // does.
    if (*uuid != volumeUUID) {
      continue;
    }
    auto roles = volumeRoles(volume, containerIndex, volumeIndex);
    if (!roles) {
      return std::unexpected(roles.error());
    }
    // The loop goes on after a match, so a second volume with the same UUID is noticed. A volume
    // without roles still adds an entry, since it is the number of entries that tells whether the
    // volume was found.
    matches.push_back(std::move(*roles));
  }
  return {};
}

}  // namespace

std::expected<SnapshotVolumeRole, APFSVolumeInventoryParser::Failure> APFSVolumeInventoryParser::parse(
    const Uuid& volumeUUID, std::string_view data, std::optional<std::string_view> containerReferenceFilter) {
  auto root = readPropertyList(data);
  if (!root) {
    return InventoryResult(std::unexpect, root.error());
  }
  if (root->as<PropertyListDictionary>() == nullptr) {
    return InventoryResult(std::unexpect, InventoryError::invalidPropertyList());
  }
  const PropertyListValue* containersValue = root->find("Containers");
  const PropertyListArray* containers = containersValue != nullptr ? containersValue->arrayOfDictionaries() : nullptr;
  if (containers == nullptr) {
    return InventoryResult(std::unexpect, InventoryError::missingContainers());
  }

  std::vector<Roles> matches;
  for (std::size_t containerIndex = 0; containerIndex < containers->size(); ++containerIndex) {
    const PropertyListValue& container = (*containers)[containerIndex];
    // Container references are examined only when a filter is given; without one, a container
    // lacking a reference is accepted. With one, every container reached must have a valid
    // reference, even if it is then skipped.
    if (containerReferenceFilter) {
      auto reference = containerReference(container, containerIndex);
      if (!reference) {
        return InventoryResult(std::unexpect, reference.error());
      }
      // The comparison is exact. With the filter "disk3", a container "disk1" is skipped before
      // its volumes are looked at, so faults in them go unreported and a volume there with the
      // same UUID does not make the result ambiguous.
      if (*reference != *containerReferenceFilter) {
        continue;
      }
    }
    if (auto checked = collectMatches(container, containerIndex, volumeUUID, matches); !checked) {
      return InventoryResult(std::unexpect, checked.error());
    }
  }

  if (matches.empty()) {
    return InventoryResult(std::unexpect, InventoryError::volumeNotFound(volumeUUID));
  }
  // The count spans all the containers examined, so the same UUID in two different containers is
  // as ambiguous as twice in one.
  if (matches.size() > 1) {
    return InventoryResult(std::unexpect, InventoryError::ambiguousVolumeUUID(volumeUUID));
  }
  return snapshotVolumeRole(matches.front());
}

std::expected<std::string, InventoryError> APFSVolumeInventoryParser::containerReference(
    const PropertyListValue& container, std::size_t containerIndex) {
  std::optional<std::string> found;
  for (std::string_view key : kReferenceKeys) {
    const PropertyListValue* value = container.find(key);
    if (value == nullptr) {
      continue;
    }
    const std::string* text = value->as<std::string>();
    // Surrounding whitespace is refused rather than trimmed: "disk3 " is an error, not "disk3". A
    // bad value under the second key fails the container even if the first key held a good one,
    // and the error names the key at fault.
    if (text == nullptr || text->empty() || trimmingWhitespaceAndNewlines(*text) != *text) {
      return std::unexpected(InventoryError::invalidContainerReference(containerIndex, std::string(key)));
    }
    // Two keys may repeat the same reference: "disk3" twice gives "disk3", while "disk3" and
    // "disk4" are ambiguous, as nothing here ranks one key above the other.
    if (found && *found != *text) {
      return std::unexpected(InventoryError::ambiguousContainerReference(containerIndex));
    }
    found = *text;
  }
  if (!found) {
    return std::unexpected(InventoryError::missingContainerReference(containerIndex));
  }
  return *found;
}

// These builders fill the error by position. The two indices share a type, as do the key and value
// texts, so swapping either pair would still compile and misreport the place or the text.
InventoryError InventoryError::missingContainerReference(std::size_t containerIndex) {
  return {InventoryCode::missingContainerReference, containerIndex, 0, {}, {}, std::nullopt};
}

InventoryError InventoryError::invalidContainerReference(std::size_t containerIndex, std::string key) {
  return {InventoryCode::invalidContainerReference, containerIndex, 0, std::move(key), {}, std::nullopt};
}

InventoryError InventoryError::ambiguousContainerReference(std::size_t containerIndex) {
  return {InventoryCode::ambiguousContainerReference, containerIndex, 0, {}, {}, std::nullopt};
}

InventoryError InventoryError::missingVolumes(std::size_t containerIndex) {
  return {InventoryCode::missingVolumes, containerIndex, 0, {}, {}, std::nullopt};
}

InventoryError InventoryError::missingVolumeUUID(std::size_t containerIndex, std::size_t volumeIndex) {
  return {InventoryCode::missingVolumeUUID, containerIndex, volumeIndex, {}, {}, std::nullopt};
}

InventoryError InventoryError::invalidVolumeUUID(std::size_t containerIndex, std::size_t volumeIndex, std::string value) {
  return {InventoryCode::invalidVolumeUUID, containerIndex, volumeIndex, {}, std::move(value), std::nullopt};
}

InventoryError InventoryError::invalidRoles(std::size_t containerIndex, std::size_t volumeIndex) {
  return {InventoryCode::invalidRoles, containerIndex, volumeIndex, {}, {}, std::nullopt};
}

// Both indices are fillers here and in the builders below; these errors concern the whole
// inventory, and only the two about a volume carry its UUID.
InventoryError InventoryError::volumeNotFound(const Uuid& volumeUUID) {
  return {InventoryCode::volumeNotFound, 0, 0, {}, {}, volumeUUID};
}

InventoryError InventoryError::ambiguousVolumeUUID(const Uuid& volumeUUID) {
  return {InventoryCode::ambiguousVolumeUUID, 0, 0, {}, {}, volumeUUID};
}

InventoryError InventoryError::invalidPropertyList() { return {InventoryCode::invalidPropertyList, 0, 0, {}, {}, std::nullopt}; }

InventoryError InventoryError::missingContainers() { return {InventoryCode::missingContainers, 0, 0, {}, {}, std::nullopt}; }

std::string_view APFSVolumeInventoryParser::ParseError::codeText() const noexcept { return rawValue(code); }

std::string APFSVolumeInventoryParser::ParseError::message() const {
  // Stays empty for errors without a UUID; the two cases that print it are built with one.
  const std::string uuid = volumeUUID ? volumeUUID->text() : std::string();
  switch (code) {
    case InventoryCode::missingContainerReference:
      return fmt::format("Container {} of the volume inventory has no container reference.", containerIndex);
    case InventoryCode::invalidContainerReference:
      return fmt::format("Container {} of the volume inventory has an invalid \"{}\".", containerIndex, key);
    case InventoryCode::ambiguousContainerReference:
      return fmt::format("Container {} of the volume inventory names two different container references.",
                         containerIndex);
    case InventoryCode::missingVolumes:
      return fmt::format("Container {} of the volume inventory has no list of volumes.", containerIndex);
    case InventoryCode::missingVolumeUUID:
      return fmt::format("Volume {} of container {} has no volume UUID.", volumeIndex, containerIndex);
    // The rejected text is not printed; it is available only in the error's `value`. Both
    // positions are 0-based, so the first volume of the second container reads "Volume 0 of
    // container 1".
    case InventoryCode::invalidVolumeUUID:
      return fmt::format("Volume {} of container {} has a volume UUID that is not a UUID.", volumeIndex,
                         containerIndex);
    case InventoryCode::invalidRoles:
      return fmt::format("Volume {} of container {} has roles that are not a list of texts.", volumeIndex,
                         containerIndex);
    case InventoryCode::volumeNotFound:
      return fmt::format("The volume inventory has no volume {}.", uuid);
    case InventoryCode::ambiguousVolumeUUID:
      return fmt::format("The volume inventory lists volume {} more than once.", uuid);
    case InventoryCode::invalidPropertyList:
      return "The volume inventory is not a dictionary.";
    case InventoryCode::missingContainers:
      return "The volume inventory has no list of containers.";
  }
  return {};
}

}  // namespace quorrel
