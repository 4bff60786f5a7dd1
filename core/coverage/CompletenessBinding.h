#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/coverage/CompletenessRootIdentity.h"
#include "core/coverage/CompletenessScope.h"

namespace quorrel {

struct CompletenessAssessmentError;
struct JsonDecodeError;

// The one publication a figure was computed under: root, scope, scan generation and published
// index version. An assessment is never shown beside a figure of another binding.
struct CompletenessBinding {
  CompletenessRootIdentity rootIdentity;
  CompletenessScope scope;
  std::uint64_t scanGeneration = 0;
  std::uint64_t publishedVersion = 0;

  // Called on the binding that came with a piece of evidence: succeeds when it equals `expected`
  // in all four fields, else fails with bindingMismatch(expected, *this).
  std::expected<void, CompletenessAssessmentError> validateMatches(const CompletenessBinding& expected) const;

  // {"rootIdentity": {...}, "scope": "whole_root", "scanGeneration": 1, "publishedVersion": 2}
  nlohmann::ordered_json toJson() const;
  static std::expected<CompletenessBinding, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const CompletenessBinding&, const CompletenessBinding&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::CompletenessBinding> {
  std::size_t operator()(const quorrel::CompletenessBinding& binding) const noexcept {
    std::size_t seed = std::hash<quorrel::CompletenessRootIdentity>{}(binding.rootIdentity);
    for (std::uint64_t part :
         {static_cast<std::uint64_t>(binding.scope), binding.scanGeneration, binding.publishedVersion}) {
      seed ^= std::hash<std::uint64_t>{}(part) + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
  }
};
