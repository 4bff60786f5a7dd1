#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "platform/plist/PropertyListReadError.h"
#include "platform/plist/PropertyListValue.h"

namespace quorrel {

// Containers nested deeper than this are refused rather than read (tool output nests a handful).
inline constexpr std::size_t kPropertyListMaximumDepth = 256;

// Reads an XML or binary property list (libplist decides which) into plain values. Nothing is
// kept between calls; callable from any thread.
std::expected<PropertyListValue, PropertyListReadError> readPropertyList(std::string_view bytes);

}  // namespace quorrel
