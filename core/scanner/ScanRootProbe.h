#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/index/metadata/FilesystemRootIdentity.h"
#include "core/index/metadata/FilesystemRootIdentityEvidence.h"
#include "core/scanner/ScanIOControl.h"
#include "core/scanner/ScanTerminalResult.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// What a scan learns of its root before it walks, and whether the root is fit to be walked.
struct ScanRootProbe {
  // Why the look-up that follows symbolic links failed; absent when the root was found.
  std::optional<FileError> lookupError;
  bool isDirectory = false;  // a link to a directory counts as one
  std::optional<std::uint64_t> deviceID;  // of an lstat of the root
  bool isSymlink = false;
  std::optional<bool> volumeIsLocal;  // absent when unknown
  SharedRootIdentity metadataRootIdentity;
  std::optional<FilesystemRootIdentityEvidence> rootIdentityEvidence;
  std::string resolvedPath;  // every symbolic link resolved; the path itself when that fails

  // Looks at `path` in the file system; stops early (with a placeholder nobody uses) once
  // `control` is no longer active. Blocks: run it inside a broker call.
  static ScanRootProbe probe(const std::string& path, const ScanIOControl& control);

  // The first reason the root cannot be walked, in this order: it cannot be found or looked up,
  // it is not a directory, its device is unknown (`rootDeviceID`, which a test hook may have
  // replaced), or it is not the root `expectedEvidence` describes. Nothing when it can be walked.
  std::optional<ScanTerminalResult> validationFailure(
      const std::string& rootPath, std::optional<std::uint64_t> rootDeviceID,
      const std::optional<FilesystemRootIdentityEvidence>& expectedEvidence) const;
};

}  // namespace quorrel
