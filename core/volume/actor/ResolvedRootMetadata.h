#pragma once

#include <optional>

#include "core/index/metadata/FilesystemMetadataContext.h"
#include "core/index/metadata/FilesystemRootIdentityEvidence.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

// What a read of a scan root's metadata settled before a scan of it starts: the context its items
// are observed in, the root's stat when it answered, and the evidence a scan checks the root by.
struct ResolvedRootMetadata {
  FilesystemMetadataContext context;
  std::optional<FileStat> statBuffer;
  FilesystemRootIdentityEvidence rootIdentityEvidence;
};

}  // namespace quorrel
