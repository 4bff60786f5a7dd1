#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// The one canonical JSON text of analytics: what is stored is what is sent, and a stored text is
// trusted only when writing what it parses to gives it back byte for byte. So the same writer
// encodes a signal and checks one. The form: UTF-8, no white space and no final line feed, object
// members in byte order of their keys, "/" unescaped, only the escapes JSON requires (control
// characters as \b \f \n \r \t or \u00XX), integral numbers as integers, true and false.
std::string canonicalJsonText(const nlohmann::json& value);

// Reads an analytics JSON text strictly: well-formed UTF-8 only, a key named twice in one object
// refused, and a top level that is an object or an array (a bare number or text is refused).
JsonResult<nlohmann::json> readAnalyticsJson(std::string_view text);

}  // namespace quorrel
