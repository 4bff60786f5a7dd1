#include "core/coverage/snapshots/APFSVolumeInventoryParser.h"

#include <fmt/format.h>

#include <vector>

#include "platform/plist/PropertyListReader.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using ParseError = APFSVolumeInventoryParser::ParseError;
// Errors are built in place: moving a variant of them trips a false uninitialised-use warning of
// the compiler.
using Result = std::expected<SnapshotVolumeRole, APFSVolumeInventoryParser::Failure>;
using Code = APFSVolumeInventoryParser::ParseErrorCode;
using Roles = std::optional<std::vector<std::string>>;

constexpr std::array<std::string_view, 2> kReferenceKeys{"ContainerReference", "APFSContainerReference"};

// The roles of a volume: absent, or a list of texts; nothing else.
std::expected<Roles, ParseError> volumeRoles(const PropertyListValue& volume, std::size_t containerIndex,
                                             std::size_t volumeIndex) {
  const PropertyListValue* value = volume.find("Roles");
  if (value == nullptr) {
    return Roles();
  }
  const ParseError invalid = ParseError::invalidRoles(containerIndex, volumeIndex);
  const auto* list = value->as<PropertyListArray>();
  if (list == nullptr) {
    return std::unexpected(invalid);
  }
  std::vector<std::string> roles;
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
std::expected<void, ParseError> collectMatches(const PropertyListValue& container, std::size_t containerIndex,
                                               const Uuid& volumeUUID, std::vector<Roles>& matches) {
  const PropertyListValue* volumesValue = container.find("Volumes");
  const PropertyListArray* volumes = volumesValue != nullptr ? volumesValue->arrayOfDictionaries() : nullptr;
  if (volumes == nullptr) {
    return std::unexpected(ParseError::missingVolumes(containerIndex));
  }
  for (std::size_t volumeIndex = 0; volumeIndex < volumes->size(); ++volumeIndex) {
    const PropertyListValue& volume = (*volumes)[volumeIndex];
    const PropertyListValue* uuidValue = volume.find("APFSVolumeUUID");
    const std::string* uuidText = uuidValue != nullptr ? uuidValue->as<std::string>() : nullptr;
    if (uuidText == nullptr) {
      return std::unexpected(ParseError::missingVolumeUUID(containerIndex, volumeIndex));
    }
    const std::optional<Uuid> uuid = Uuid::fromText(*uuidText);
    if (!uuid) {
      return std::unexpected(ParseError::invalidVolumeUUID(containerIndex, volumeIndex, *uuidText));
    }
    if (*uuid != volumeUUID) {
      continue;
    }
    auto roles = volumeRoles(volume, containerIndex, volumeIndex);
    if (!roles) {
      return std::unexpected(roles.error());
    }
    matches.push_back(std::move(*roles));
  }
  return {};
}

}  // namespace

std::expected<SnapshotVolumeRole, APFSVolumeInventoryParser::Failure> APFSVolumeInventoryParser::parse(
    const Uuid& volumeUUID, std::string_view data, std::optional<std::string_view> containerReferenceFilter) {
  auto root = readPropertyList(data);
  if (!root) {
    return Result(std::unexpect, root.error());
  }
  if (root->as<PropertyListDictionary>() == nullptr) {
    return Result(std::unexpect, ParseError::invalidPropertyList());
  }
  const PropertyListValue* containersValue = root->find("Containers");
  const PropertyListArray* containers = containersValue != nullptr ? containersValue->arrayOfDictionaries() : nullptr;
  if (containers == nullptr) {
    return Result(std::unexpect, ParseError::missingContainers());
  }

  std::vector<Roles> matches;
  for (std::size_t containerIndex = 0; containerIndex < containers->size(); ++containerIndex) {
    const PropertyListValue& container = (*containers)[containerIndex];
    if (containerReferenceFilter) {
      auto reference = containerReference(container, containerIndex);
      if (!reference) {
        return Result(std::unexpect, reference.error());
      }
      if (*reference != *containerReferenceFilter) {
        continue;
      }
    }
    if (auto checked = collectMatches(container, containerIndex, volumeUUID, matches); !checked) {
      return Result(std::unexpect, checked.error());
    }
  }

  if (matches.empty()) {
    return Result(std::unexpect, ParseError::volumeNotFound(volumeUUID));
  }
  if (matches.size() > 1) {
    return Result(std::unexpect, ParseError::ambiguousVolumeUUID(volumeUUID));
  }
  return snapshotVolumeRole(matches.front());
}

std::expected<std::string, ParseError> APFSVolumeInventoryParser::containerReference(
    const PropertyListValue& container, std::size_t containerIndex) {
  std::optional<std::string> found;
  for (std::string_view key : kReferenceKeys) {
    const PropertyListValue* value = container.find(key);
    if (value == nullptr) {
      continue;
    }
    const std::string* text = value->as<std::string>();
    if (text == nullptr || text->empty() || trimmingWhitespaceAndNewlines(*text) != *text) {
      return std::unexpected(ParseError::invalidContainerReference(containerIndex, std::string(key)));
    }
    if (found && *found != *text) {
      return std::unexpected(ParseError::ambiguousContainerReference(containerIndex));
    }
    found = *text;
  }
  if (!found) {
    return std::unexpected(ParseError::missingContainerReference(containerIndex));
  }
  return *found;
}

ParseError ParseError::missingContainerReference(std::size_t containerIndex) {
  return {Code::missingContainerReference, containerIndex, 0, {}, {}, std::nullopt};
}

ParseError ParseError::invalidContainerReference(std::size_t containerIndex, std::string key) {
  return {Code::invalidContainerReference, containerIndex, 0, std::move(key), {}, std::nullopt};
}

ParseError ParseError::ambiguousContainerReference(std::size_t containerIndex) {
  return {Code::ambiguousContainerReference, containerIndex, 0, {}, {}, std::nullopt};
}

ParseError ParseError::missingVolumes(std::size_t containerIndex) {
  return {Code::missingVolumes, containerIndex, 0, {}, {}, std::nullopt};
}

ParseError ParseError::missingVolumeUUID(std::size_t containerIndex, std::size_t volumeIndex) {
  return {Code::missingVolumeUUID, containerIndex, volumeIndex, {}, {}, std::nullopt};
}

ParseError ParseError::invalidVolumeUUID(std::size_t containerIndex, std::size_t volumeIndex, std::string value) {
  return {Code::invalidVolumeUUID, containerIndex, volumeIndex, {}, std::move(value), std::nullopt};
}

ParseError ParseError::invalidRoles(std::size_t containerIndex, std::size_t volumeIndex) {
  return {Code::invalidRoles, containerIndex, volumeIndex, {}, {}, std::nullopt};
}

ParseError ParseError::volumeNotFound(const Uuid& volumeUUID) {
  return {Code::volumeNotFound, 0, 0, {}, {}, volumeUUID};
}

ParseError ParseError::ambiguousVolumeUUID(const Uuid& volumeUUID) {
  return {Code::ambiguousVolumeUUID, 0, 0, {}, {}, volumeUUID};
}

ParseError ParseError::invalidPropertyList() { return {Code::invalidPropertyList, 0, 0, {}, {}, std::nullopt}; }

ParseError ParseError::missingContainers() { return {Code::missingContainers, 0, 0, {}, {}, std::nullopt}; }

std::string_view APFSVolumeInventoryParser::ParseError::codeText() const noexcept { return rawValue(code); }

std::string APFSVolumeInventoryParser::ParseError::message() const {
  const std::string uuid = volumeUUID ? volumeUUID->text() : std::string();
  switch (code) {
    case Code::missingContainerReference:
      return fmt::format("Container {} of the volume inventory has no container reference.", containerIndex);
    case Code::invalidContainerReference:
      return fmt::format("Container {} of the volume inventory has an invalid \"{}\".", containerIndex, key);
    case Code::ambiguousContainerReference:
      return fmt::format("Container {} of the volume inventory names two different container references.",
                         containerIndex);
    case Code::missingVolumes:
      return fmt::format("Container {} of the volume inventory has no list of volumes.", containerIndex);
    case Code::missingVolumeUUID:
      return fmt::format("Volume {} of container {} has no volume UUID.", volumeIndex, containerIndex);
    case Code::invalidVolumeUUID:
      return fmt::format("Volume {} of container {} has a volume UUID that is not a UUID.", volumeIndex,
                         containerIndex);
    case Code::invalidRoles:
      return fmt::format("Volume {} of container {} has roles that are not a list of texts.", volumeIndex,
                         containerIndex);
    case Code::volumeNotFound:
      return fmt::format("The volume inventory has no volume {}.", uuid);
    case Code::ambiguousVolumeUUID:
      return fmt::format("The volume inventory lists volume {} more than once.", uuid);
    case Code::invalidPropertyList:
      return "The volume inventory is not a dictionary.";
    case Code::missingContainers:
      return "The volume inventory has no list of containers.";
  }
  return {};
}

}  // namespace quorrel
