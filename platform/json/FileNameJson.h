#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/format/Base64.h"
#include "platform/format/LossyUTF8.h"

// File names and paths in our JSON documents. A Linux name is bytes and need not be UTF-8, but a
// JSON string must be. A name that is valid UTF-8 (the usual case) is written as its plain string,
// so the format stays what readers expect. Any other name is written as its display form (each
// ill-formed sequence shown as U+FFFD) plus its exact bytes in base64 under a sibling key named
// after the first with "Base64" appended:
//   {"path": "/data/caf\uFFFD", "pathBase64": "L2RhdGEvY2Fm6Q=="}
// An array of names keeps its display forms in place and puts the exact bytes of the names that
// need them in a sibling object keyed by position:
//   {"paths": ["/a", "/b\uFFFD"], "pathsBase64": {"1": "L2L/"}}
// Reading (JsonRecordReader's fileName and fileNames) gives back the same bytes; a reader that
// knows nothing of the sibling key still gets the display form.
namespace quorrel {

inline std::string fileNameBytesKey(std::string_view key) { return std::string(key) + "Base64"; }

template <typename Json>
void writeFileName(Json& object, std::string_view key, std::string_view name) {
  if (isValidUTF8(name)) {
    object[std::string(key)] = name;
    return;
  }
  object[std::string(key)] = lossyUTF8(name);
  object[fileNameBytesKey(key)] = base64Encode(name);
}

template <typename Json>
void writeFileNames(Json& object, std::string_view key, std::span<const std::string> names) {
  Json display = Json::array();
  Json exact = Json::object();
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (isValidUTF8(names[index])) {
      display.push_back(names[index]);
    } else {
      display.push_back(lossyUTF8(names[index]));
      exact[std::to_string(index)] = base64Encode(names[index]);
    }
  }
  object[std::string(key)] = std::move(display);
  if (!exact.empty()) {
    object[fileNameBytesKey(key)] = std::move(exact);
  }
}

}  // namespace quorrel
