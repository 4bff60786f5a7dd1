/*
 * Builds small in-memory trees for the layout tests: files carry the size they are given, folders
 * start at size 0 and receive their children through addChild, and every node shares one fixed
 * date.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/index/tree/IndexNode.h"

namespace quorrel::treemap_test {

inline Timestamp testDate() { return Timestamp(std::chrono::seconds(1'700'000'000)); }

inline IndexNode file(std::string_view name, std::int64_t size, NodeKind kind = NodeKind::file) {
  return IndexNode(name, size, testDate(), kind, std::nullopt);
}

inline IndexNode folder(std::string_view name, std::initializer_list<IndexNode> children) {
  IndexNode node(name, 0, testDate(), NodeKind::directory, std::nullopt);
  for (const IndexNode& child : children) {
    node.addChild(child);
  }
  return node;
}

}  // namespace quorrel::treemap_test
