#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include "tests/TestDataDirectory.h"

namespace quorrel::testing {

// The bytes of a fixture under tests/data/coverage/snapshots.
inline std::string snapshotFixture(const std::string& name) {
  std::ifstream file(std::string(QUORREL_TEST_DATA_DIR) + "/coverage/snapshots/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// An XML property list whose top-level value is `body`.
inline std::string xmlPropertyList(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

inline std::string xmlText(const std::string& text) { return "<string>" + text + "</string>"; }

inline std::string xmlKey(const std::string& key, const std::string& value) {
  return "<key>" + key + "</key>" + value;
}

}  // namespace quorrel::testing
