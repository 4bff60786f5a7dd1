#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/ScanAccessCheckKind.h"
#include "core/coverage/ScanAccessCheckOutcome.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One place an access check probed before a scan, and what it found.
struct ScanAccessCheckObservation {
  Uuid id;           // fresh for each observation
  std::string path;  // absolute; the root's standardised path for the root
  ScanAccessCheckKind kind = ScanAccessCheckKind::scanRoot;
  ScanAccessCheckOutcome outcome = ScanAccessCheckOutcome::unavailable;
  Timestamp startedAt;
  Timestamp endedAt;  // never before startedAt when made by make()

  // An observation whose end is the later of the two dates given.
  static ScanAccessCheckObservation make(Uuid id, std::string path, ScanAccessCheckKind kind,
                                         ScanAccessCheckOutcome outcome, Timestamp startedAt, Timestamp endedAt);

  // {"id", "path", "kind", "outcome", "startedAt", "endedAt"}, all required, the path in the exact
  // file-name form (FileNameJson.h); decoded dates are kept as written.
  nlohmann::json toJson() const;
  static std::expected<ScanAccessCheckObservation, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanAccessCheckObservation&, const ScanAccessCheckObservation&) = default;
};

}  // namespace quorrel
