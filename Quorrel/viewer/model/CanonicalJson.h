#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorrel {

// The identity of a query document: its compact JSON text with keys sorted (nlohmann's objects
// keep them sorted), as the command-line tool writes queries. None when the document holds text
// that is not UTF-8 and so has no JSON text.
inline std::optional<std::vector<std::uint8_t>> canonicalJsonBytes(const nlohmann::json& document) {
  try {
    const std::string text = document.dump();
    return std::vector<std::uint8_t>(text.begin(), text.end());
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace quorrel
