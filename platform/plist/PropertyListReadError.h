#pragma once

#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

enum class PropertyListReadErrorCode {
  unreadable,        // neither an XML nor a binary property list, or a damaged one
  tooLarge,          // more bytes than the reader takes (4 GiB)
  nestedTooDeeply,   // containers nested beyond the depth we read
};

template <>
struct RawValueNames<PropertyListReadErrorCode> {
  static constexpr std::array<std::string_view, 3> names{"unreadable_property_list", "property_list_too_large",
                                                          "property_list_nested_too_deeply"};
};

// Why some bytes could not be read as a property list at all. Parsers of tool output pass it on
// unchanged beside their own errors.
struct PropertyListReadError {
  PropertyListReadErrorCode code = PropertyListReadErrorCode::unreadable;

  std::string_view codeText() const noexcept { return rawValue(code); }
  std::string message() const;

  friend bool operator==(const PropertyListReadError&, const PropertyListReadError&) = default;
};

}  // namespace quorrel
