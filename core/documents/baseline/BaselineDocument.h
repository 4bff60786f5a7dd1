#pragma once

#include <cstdint>
#include <string>

#include "core/documents/baseline/BaselineIntegrity.h"
#include "core/documents/baseline/BaselineMetadataSnapshot.h"
#include "core/documents/baseline/BaselineNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A starting scan read from a baseline file (BaselineCodec::decode): the location it belongs to,
// when it was taken, the totals its header states, the version of the app that wrote it, its tree
// and its item metadata (empty for a version 1 file), and how the header totals compare with the
// tree's own.
struct BaselineDocument {
  std::string volumeKey;
  Timestamp createdAt{};
  std::int64_t fileCount = 0;   // as the header states it
  std::int64_t totalBytes = 0;  // likewise
  std::string appVersion;
  BaselineNode root;
  BaselineMetadataSnapshot metadata;
  BaselineIntegrity integrity;

  friend bool operator==(const BaselineDocument&, const BaselineDocument&) = default;
};

}  // namespace quorrel
