#pragma once

#include <cstdint>

#include "core/index/metadata/FilesystemRootIdentity.h"

namespace quorrel {

// The root identity and observation generation that one scan stamps on the metadata it captures.
struct FilesystemMetadataContext {
  SharedRootIdentity rootIdentity;  // never null
  std::uint64_t observationGeneration = 0;

  friend bool operator==(const FilesystemMetadataContext& left, const FilesystemMetadataContext& right) {
    return *left.rootIdentity == *right.rootIdentity && left.observationGeneration == right.observationGeneration;
  }
};

}  // namespace quorrel
