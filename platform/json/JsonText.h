#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quorrel {

// The text of a JSON value, never throwing: names reach JSON through FileNameJson.h as valid
// UTF-8, and any other string that is not (a message quoting a name, say) is written with each
// ill-formed byte replaced by U+FFFD rather than aborting the whole document.
template <typename Json>
std::string jsonText(const Json& json, int indent = -1) {
  return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quorrel
