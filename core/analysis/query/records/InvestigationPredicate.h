#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/index/records/NodeKind.h"
#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// What a text test reads of a node: its own name or its full path.
enum class InvestigationTextField : std::uint8_t { name, path };

template <>
struct RawValueNames<InvestigationTextField> {
  static constexpr std::array<std::string_view, 2> names{"name", "path"};
};

enum class InvestigationTextMatch : std::uint8_t { contains, equals, startsWith, endsWith };

template <>
struct RawValueNames<InvestigationTextMatch> {
  static constexpr std::array<std::string_view, 4> names{"contains", "equals", "startsWith", "endsWith"};
};

// One test on one node of an investigation query: its name or path, kind, extension, size,
// modification date or age. Range bounds are inclusive; a range may come without any bound, which
// validation refuses and matching treats as no limit. Sizes are bytes, dates seconds since 1970.
struct InvestigationPredicate {
  enum class PredicateType : std::uint8_t { text, nodeKind, fileExtension, size, modifiedDate, modifiedAge };

  struct Text {
    InvestigationTextField field = InvestigationTextField::name;
    InvestigationTextMatch match = InvestigationTextMatch::contains;
    std::string value;
    bool caseSensitive = false;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct NodeKinds {
    std::vector<NodeKind> kinds;
    friend bool operator==(const NodeKinds&, const NodeKinds&) = default;
  };
  struct FileExtensions {
    std::vector<std::string> extensions;  // as written: a leading "." and any case are allowed
    friend bool operator==(const FileExtensions&, const FileExtensions&) = default;
  };
  struct Size {
    std::optional<std::int64_t> minBytes;
    std::optional<std::int64_t> maxBytes;
    friend bool operator==(const Size&, const Size&) = default;
  };
  struct ModifiedDate {
    std::optional<double> earliestUnixSeconds;
    std::optional<double> latestUnixSeconds;
    friend bool operator==(const ModifiedDate&, const ModifiedDate&) = default;
  };
  struct ModifiedAge {  // seconds before the reference instant
    std::optional<double> minSeconds;
    std::optional<double> maxSeconds;
    friend bool operator==(const ModifiedAge&, const ModifiedAge&) = default;
  };

  // Alternatives in the order of PredicateType.
  using Payload = std::variant<Text, NodeKinds, FileExtensions, Size, ModifiedDate, ModifiedAge>;

  Payload payload;

  PredicateType type() const noexcept { return static_cast<PredicateType>(payload.index()); }

  // An extension as validation judges it and matching compares it (ignoring case): one leading "."
  // dropped ("." gives "", "..gz" gives ".gz").
  static std::string_view extensionWithoutDot(std::string_view written);

  nlohmann::json toJson() const;
  static std::expected<InvestigationPredicate, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const InvestigationPredicate&, const InvestigationPredicate&) = default;
};

template <>
struct RawValueNames<InvestigationPredicate::PredicateType> {
  static constexpr std::array<std::string_view, 6> names{"text", "nodeKind",     "fileExtension",
                                                         "size", "modifiedDate", "modifiedAge"};
};

}  // namespace quorrel
