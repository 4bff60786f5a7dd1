#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/index/records/NodeKind.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// One matched node: what a query, the age-and-size outliers and the file-kind lists report of
// it. Path and name are the index's bytes, kept exact however they compare; the extension is
// lower-case text without the dot. A directory's size is that of its whole subtree.
struct InvestigationMatch {
  std::string path;
  std::string name;
  NodeKind nodeKind = NodeKind::file;
  std::optional<std::string> fileExtension;
  std::int64_t sizeBytes = 0;
  double modifiedAtUnixSeconds = 0;

  // Names that are not UTF-8 are written in the file-name form of platform/json (display form
  // plus exact bytes) and read back exactly.
  nlohmann::json toJson() const;
  static std::expected<InvestigationMatch, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const InvestigationMatch&, const InvestigationMatch&) = default;
};

// The fields of a match as a walk sees them, pointing into the node and the walk's path buffer,
// so that filtering and ranking a node copies nothing; only a match that is kept becomes a
// record. The extension is spelled as in the name (any case); every use compares it ignoring case.
struct InvestigationMatchView {
  std::string_view path;
  std::string_view name;
  NodeKind nodeKind = NodeKind::file;
  std::optional<std::string_view> fileExtension;
  std::int64_t sizeBytes = 0;
  double modifiedAtUnixSeconds = 0;

  InvestigationMatchView() = default;
  // Implicit: wherever a view is asked for, a record will do.
  InvestigationMatchView(const InvestigationMatch& match)
      : path(match.path),
        name(match.name),
        nodeKind(match.nodeKind),
        fileExtension(match.fileExtension),
        sizeBytes(match.sizeBytes),
        modifiedAtUnixSeconds(match.modifiedAtUnixSeconds) {}

  // The record, with the extension as recordedExtension gives it.
  InvestigationMatch record() const;

  // An extension as a record holds it: text, lower-cased. Unlike a name it keeps no bytes, so
  // bytes that are not UTF-8 become U+FFFD, as they show.
  static std::string recordedExtension(std::string_view spelled);
};

}  // namespace quorrel
