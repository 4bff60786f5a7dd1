#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/coverage/CompletenessBinding.h"

namespace quorrel {

// What the owner of a scan root knows of its last publication, before a caller picks the scope it
// shows.
struct VolumeCompletenessBindingEvidence {
  CompletenessRootIdentity rootIdentity;
  std::uint64_t scanGeneration = 0;
  std::uint64_t publishedVersion = 0;

  CompletenessBinding binding(CompletenessScope scope) const {
    return CompletenessBinding{rootIdentity, scope, scanGeneration, publishedVersion};
  }

  friend bool operator==(const VolumeCompletenessBindingEvidence&, const VolumeCompletenessBindingEvidence&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::VolumeCompletenessBindingEvidence> {
  std::size_t operator()(const quorrel::VolumeCompletenessBindingEvidence& evidence) const noexcept {
    return std::hash<quorrel::CompletenessBinding>{}(evidence.binding(quorrel::CompletenessScope::wholeRoot));
  }
};
