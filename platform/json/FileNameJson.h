#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/format/Base64.h"
#include "platform/format/LossyUTF8.h"
#include "platform/json/JsonDecodeError.h"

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

// Hands the parts of a name's JSON form to `write(key, text)`, in key order: the name itself under
// `key` when it is UTF-8 (without copying it), else its display form under `key` and then its
// exact bytes under fileNameBytesKey(key). For writers that stream their text.
template <typename Write>
void writeFileNameParts(std::string_view key, std::string_view name, Write&& write) {
  if (isValidUTF8(name)) {
    write(key, name);
    return;
  }
  write(key, std::string_view(lossyUTF8(name)));
  write(std::string_view(fileNameBytesKey(key)), std::string_view(base64Encode(name)));
}

// The name that a display string and the text under its bytes key (when present) stand for;
// malformedText (with no key path) when that text is not base64. For readers that meet the two
// parts one by one.
inline std::expected<std::string, JsonDecodeError> fileNameFromJsonForm(std::string display,
                                                                       const std::optional<std::string>& exactBytes) {
  if (!exactBytes) {
    return display;
  }
  if (auto bytes = base64Decode(*exactBytes)) {
    return std::move(*bytes);
  }
  return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::malformedText, {}, {}, {}});
}

template <typename Json>
void writeFileName(Json& object, std::string_view key, std::string_view name) {
  writeFileNameParts(key, name, [&](std::string_view partKey, std::string_view text) {
    object[std::string(partKey)] = text;
  });
}

template <typename Json>
void writeFileNames(Json& object, std::string_view key, std::span<const std::string> names) {
  Json display = Json::array();
  Json exact = Json::object();
  for (std::size_t index = 0; index < names.size(); ++index) {
    writeFileNameParts(key, names[index], [&](std::string_view partKey, std::string_view text) {
      if (partKey == key) {
        display.push_back(text);
      } else {
        exact[std::to_string(index)] = text;
      }
    });
  }
  object[std::string(key)] = std::move(display);
  if (!exact.empty()) {
    object[fileNameBytesKey(key)] = std::move(exact);
  }
}

}  // namespace quorrel
