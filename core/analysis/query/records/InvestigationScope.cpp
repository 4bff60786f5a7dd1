/*
 * Turns an investigation scope into a JSON object and back, with "type" naming the active variant
 * alternative and deciding which payload key goes with it: none, "path" or "paths".
 */
#include "core/analysis/query/records/InvestigationScope.h"

#include <utility>

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// Has one overload per payload alternative, so a new alternative does not compile until it is
// handled here. It adds to the caller's object through the reference.
struct EncodeScopePayload {
  nlohmann::json& object;

  void operator()(const InvestigationScope::WholeScan&) const {}
  void operator()(const InvestigationScope::CurrentSubtree& subtree) const {
    writeFileName(object, "path", subtree.path);
  }
  void operator()(const InvestigationScope::CurrentVisualizationSelection& selection) const {
    writeFileNames(object, "paths", selection.paths);
  }
};

}  // namespace

nlohmann::json InvestigationScope::toJson() const {
  nlohmann::json object{{"type", rawValue(type())}};
  std::visit(EncodeScopePayload{object}, payload);
  return object;
}

std::expected<InvestigationScope, JsonDecodeError> InvestigationScope::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const ScopeType type = fields.required<ScopeType>("type");
  // A new scope already holds WholeScan, the variant's first alternative, so the wholeScan case
  // has nothing to assign.
  InvestigationScope scope;
  switch (type) {
    case ScopeType::wholeScan:
      break;
    case ScopeType::currentSubtree:
      scope.payload = CurrentSubtree{fields.fileName("path")};
      break;
    case ScopeType::currentVisualizationSelection:
      scope.payload = CurrentVisualizationSelection{fields.fileNames("paths")};
      break;
  }
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return scope;
}

}  // namespace quorrel
