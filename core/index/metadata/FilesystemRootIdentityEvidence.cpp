/*
 * Reads a root identity's text back into device, inode, generation and volume UUID, prefers a
 * given stat and UUID over those, and judges whether two such results can describe one root. A
 * field absent on either side never counts as a contradiction.
 */
#include "core/index/metadata/FilesystemRootIdentityEvidence.h"

#include <algorithm>

#include "platform/format/DecimalInteger.h"

namespace quorrel {

FilesystemRootIdentityEvidence::ParsedIdentity FilesystemRootIdentityEvidence::parse(std::string_view text) {
  ParsedIdentity parsed;
  std::size_t pieceStart = 0;
  // The last piece leaves pieceStart at size + 1, which ends the loop; at exactly size, substr
  // still gives a valid empty piece.
  while (pieceStart <= text.size()) {
    const std::size_t pieceEnd = std::min(text.find('|', pieceStart), text.size());
    const std::string_view piece = text.substr(pieceStart, pieceEnd - pieceStart);
    pieceStart = pieceEnd + 1;
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    const std::string_view key = piece.substr(0, colon);
    const std::string_view value = piece.substr(colon + 1);
    // The device form and the volume form use different keys for the same number.
    if (key == "device" || key == "root-device") {
      parsed.deviceID = parseUnsignedDecimal(value);
    } else if (key == "root-inode") {
      parsed.inode = parseUnsignedDecimal(value);
    } else if (key == "root-generation") {
      parsed.filesystemGeneration = parseUnsignedDecimal(value);
    } else if (key == "volume") {
      parsed.volumeUUIDString = value.empty() ? std::nullopt : std::optional<std::string>(value);
    }
  }
  return parsed;
}

FilesystemRootIdentityEvidence FilesystemRootIdentityEvidence::make(SharedRootIdentity rootIdentity,
                                                                    const FileStat* rootStat,
                                                                    const std::optional<std::string>& volumeUUIDString) {
  ParsedIdentity parsed = parse(rootIdentity->rawValue());
  FilesystemRootIdentityEvidence evidence;
  // Device and inode come from one source as a pair; the text's generation is taken only along
  // with the text's own pair.
  if (rootStat != nullptr) {
    evidence.deviceID = rootStat->device;
    evidence.inode = rootStat->inode;
  } else {
    evidence.deviceID = parsed.deviceID;
    evidence.inode = parsed.inode;
    evidence.filesystemGeneration = parsed.filesystemGeneration;
  }
  evidence.volumeUUIDString =
      volumeUUIDString && !volumeUUIDString->empty() ? volumeUUIDString : std::move(parsed.volumeUUIDString);
  evidence.rootIdentity = std::move(rootIdentity);
  return evidence;
}

bool FilesystemRootIdentityEvidence::isCompatible(const FilesystemRootIdentityEvidence& other) const noexcept {
  // Without both numbers on both sides nothing further is compared, not even the UUIDs.
  if (!deviceID || !inode || !other.deviceID || !other.inode) {
    return true;
  }
  if (*deviceID != *other.deviceID || *inode != *other.inode) {
    return false;
  }
  // Equal pairs with generations 3 and 4 conflict; 3 against none does not.
  if (filesystemGeneration && other.filesystemGeneration && *filesystemGeneration != *other.filesystemGeneration) {
    return false;
  }
  return !(volumeUUIDString && other.volumeUUIDString && *volumeUUIDString != *other.volumeUUIDString);
}

}  // namespace quorrel
