#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIViewerPublicationState.h"
#include "platform/json/JsonReader.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// What a requested viewer operation ("select" a visualisation or "close" the viewer) did, with the
// root's runtime before and, when one was left, after it.
struct QuorrelCLIViewerControlDiagnostics {
  std::string action;  // "select" or "close"
  std::optional<std::string> requestedKind;  // for "select"
  QuorrelCLIViewerPublicationState outcome = QuorrelCLIViewerPublicationState::unavailable;
  std::optional<std::string> message;  // why, for an outcome other than settled
  Uuid beforeActorInstanceID;
  std::optional<Uuid> afterActorInstanceID;
  std::uint64_t beforeScanGeneration = 0;
  std::optional<std::uint64_t> afterScanGeneration;
  bool beforeViewerPresent = false;
  bool afterViewerPresent = false;  // false when no runtime was left
  std::optional<std::uint64_t> beforePresentationRevision;
  std::optional<std::uint64_t> afterPresentationRevision;

  // UUIDs in upper case; read in any case.
  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIViewerControlDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIViewerControlDiagnostics&, const QuorrelCLIViewerControlDiagnostics&) = default;
};

}  // namespace quorrel
