#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include "tests/TestDataDirectory.h"

namespace quorrel {

// The text of a fixture under tests/data, e.g. testDataText("volume/scan-buffer-diagnostics-ended.json");
// empty when the file cannot be read.
inline std::string testDataText(std::string_view relativePath) {
  std::ifstream file(std::string(QUORREL_TEST_DATA_DIR) + "/" + std::string(relativePath));
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace quorrel
