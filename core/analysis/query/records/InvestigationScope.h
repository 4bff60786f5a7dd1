#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// Where an investigation query looks: the whole scan, one subtree, or the items selected in a
// visualisation. Paths are absolute and bytes, as the index spells them.
struct InvestigationScope {
  enum class ScopeType : std::uint8_t { wholeScan, currentSubtree, currentVisualizationSelection };

  struct WholeScan {
    friend bool operator==(const WholeScan&, const WholeScan&) = default;
  };
  struct CurrentSubtree {
    std::string path;
    friend bool operator==(const CurrentSubtree&, const CurrentSubtree&) = default;
  };
  struct CurrentVisualizationSelection {
    std::vector<std::string> paths;
    friend bool operator==(const CurrentVisualizationSelection&, const CurrentVisualizationSelection&) = default;
  };

  // Alternatives in the order of ScopeType.
  using Payload = std::variant<WholeScan, CurrentSubtree, CurrentVisualizationSelection>;

  Payload payload;

  ScopeType type() const noexcept { return static_cast<ScopeType>(payload.index()); }

  // Names that are not UTF-8 keep their bytes through the file-name form of platform/json.
  nlohmann::json toJson() const;
  static std::expected<InvestigationScope, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const InvestigationScope&, const InvestigationScope&) = default;
};

template <>
struct RawValueNames<InvestigationScope::ScopeType> {
  static constexpr std::array<std::string_view, 3> names{"wholeScan", "currentSubtree",
                                                         "currentVisualizationSelection"};
};

}  // namespace quorrel
