#pragma once

#include <optional>
#include <string>

#include "core/index/metadata/FilesystemRootIdentity.h"
#include "core/index/metadata/FilesystemRootIdentityEvidence.h"
#include "core/scanner/ScanIOControl.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

// What one read of a scan root's metadata found: its status (or the errno of a failed lstat) and
// the root identity with the evidence behind it. A read stopped by its deadline carries only the
// path identity.
struct VolumeRootMetadataProbeResult {
  std::optional<FileStat> statBuffer;
  std::optional<int> statError;
  SharedRootIdentity rootIdentity;  // never null
  FilesystemRootIdentityEvidence rootIdentityEvidence;

  // "path:" and the standardised root path.
  static SharedRootIdentity pathIdentity(std::string_view rootPath);

  // Blocks in the file system: lstat of the root and, while `control` stays active, its volume's
  // UUID.
  static VolumeRootMetadataProbeResult read(const std::string& rootPath, const ScanIOControl& control);
};

}  // namespace quorrel
