/*
 * Builds index nodes for the tests from a name and a size; every node carries the same timestamp
 * of 100 seconds, so nodes built alike never differ by time.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/index/tree/IndexNode.h"

namespace quorrel::testing {

inline Timestamp at(std::int64_t seconds) { return Timestamp(std::chrono::seconds(seconds)); }

inline IndexNode file(const std::string& name, std::int64_t size, std::optional<HardlinkID> identity = std::nullopt) {
  return IndexNode(name, size, at(100), NodeKind::file, identity);
}

inline IndexNode directory(const std::string& name, std::int64_t size = 0) {
  return IndexNode(name, size, at(100), NodeKind::directory, std::nullopt);
}

}  // namespace quorrel::testing
