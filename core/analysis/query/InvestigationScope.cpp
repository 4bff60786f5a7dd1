/*
 * Converts a query's scope to and from JSON. A "type" member says which kind of scope it is, and
 * the other members depend on it: none for a whole scan, "path" for a subtree, "paths" for a
 * selection. Reading takes the type first and then asks only for the member that belongs to it.
 */
#include "core/analysis/query/InvestigationScope.h"

#include <utility>

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

// Adds the members of the active alternative to an object that already holds "type". It writes
// through a reference, so that object must outlive the visit. A new alternative needs an overload
// here, or the visit does not compile.
struct Encode {
  nlohmann::json& object;

  void operator()(const InvestigationScope::WholeScan&) const {}
  void operator()(const InvestigationScope::CurrentSubtree& subtree) const {
    // Paths go through the file-name helpers, not in as plain strings, so fromJson has to read
    // them with the matching helpers.
    writeFileName(object, "path", subtree.path);
  }
  void operator()(const InvestigationScope::CurrentVisualizationSelection& selection) const {
    writeFileNames(object, "paths", selection.paths);
  }
};

}  // namespace

nlohmann::json InvestigationScope::toJson() const {
  nlohmann::json object{{"type", rawValue(type())}};
  std::visit(Encode{object}, payload);
  return object;
}

std::expected<InvestigationScope, JsonDecodeError> InvestigationScope::fromJson(const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto type = object->required("type", decodeJsonRawValue<ScopeType>);
  if (!type) {
    return std::unexpected(type.error());
  }
  switch (*type) {
    case ScopeType::wholeScan:
      return InvestigationScope{WholeScan{}};
    case ScopeType::currentSubtree: {
      auto path = readFileName(*object, "path");
      if (!path) {
        return std::unexpected(path.error());
      }
      return InvestigationScope{CurrentSubtree{std::move(*path)}};
    }
    case ScopeType::currentVisualizationSelection: {
      auto paths = readFileNames(*object, "paths");
      if (!paths) {
        return std::unexpected(paths.error());
      }
      return InvestigationScope{CurrentVisualizationSelection{std::move(*paths)}};
    }
  }
  // Each case above returns. An enumerator added without a case would arrive here, which is
  // undefined behaviour and not a decoding error.
  std::unreachable();
}

}  // namespace quorrel
