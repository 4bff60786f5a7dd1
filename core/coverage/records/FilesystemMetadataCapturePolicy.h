#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/json/JsonDecodeError.h"
#include "platform/format/RawValueEnum.h"
#include "core/coverage/records/FilesystemMetadataCaptureDisposition.h"

namespace quorrel {

// Whether and how much optional item metadata a scan keeps.
struct FilesystemMetadataCapturePolicy {
  enum class Type : std::uint8_t { bounded, disabled, unbounded };

  Type type = Type::disabled;
  std::int64_t maximumItems = 0;  // meaningful for bounded only; 0 or less admits no item

  static constexpr FilesystemMetadataCapturePolicy bounded(std::int64_t maximumItems) noexcept {
    return {Type::bounded, maximumItems};
  }
  static constexpr FilesystemMetadataCapturePolicy disabled() noexcept { return {Type::disabled, 0}; }
  static constexpr FilesystemMetadataCapturePolicy unbounded() noexcept { return {Type::unbounded, 0}; }

  // Whether any item's metadata is kept at all: unbounded, or bounded to at least one item.
  constexpr bool capturesAnyItem() const noexcept {
    return type == Type::unbounded || (type == Type::bounded && maximumItems > 0);
  }

  // The disposition of an item whose capture was not attempted: policyDisabled when disabled,
  // budgetExceeded when bounded to 0 items or fewer, else unavailable.
  FilesystemMetadataCaptureDisposition uncapturedDisposition() const noexcept;

  // {"type": "bounded", "maximumItems": N}, {"type": "disabled"} or {"type": "unbounded"}.
  nlohmann::json toJson() const;
  // "bounded" without "maximumItems" has a limit of 0; an unknown "type" is unknownRawValue.
  static std::expected<FilesystemMetadataCapturePolicy, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const FilesystemMetadataCapturePolicy& left,
                         const FilesystemMetadataCapturePolicy& right) noexcept {
    return left.type == right.type && (left.type != Type::bounded || left.maximumItems == right.maximumItems);
  }
};

template <>
struct RawValueNames<FilesystemMetadataCapturePolicy::Type> {
  static constexpr std::array<std::string_view, 3> names{"bounded", "disabled", "unbounded"};
};

}  // namespace quorrel
