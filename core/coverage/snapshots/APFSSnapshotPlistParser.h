#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/coverage/snapshots/APFSSnapshotListingRecord.h"
#include "platform/format/RawValueEnum.h"
#include "platform/plist/PropertyListReadError.h"
#include "platform/plist/PropertyListValue.h"

namespace quorrel {

// Reads the disk tool's snapshot listing of one volume (a property list with "Snapshots" or
// "APFSSnapshots") into records, in listing order. The first snapshot that breaks a rule ends the
// parse; nothing is returned beside an error.
struct APFSSnapshotPlistParser {
  enum class ParseErrorCode { missingName, missingUUID, invalidUUID, invalidPropertyList, missingSnapshotsArray };

  // Which rule the listing breaks: `index` is the 0-based position of the snapshot (missingName,
  // missingUUID, invalidUUID) and `value` the trimmed text of invalidUUID.
  struct ParseError {
    ParseErrorCode code = ParseErrorCode::invalidPropertyList;
    std::size_t index = 0;
    std::string value;

    static ParseError missingName(std::size_t index);
    static ParseError missingUUID(std::size_t index);
    static ParseError invalidUUID(std::size_t index, std::string value);
    static ParseError invalidPropertyList();
    static ParseError missingSnapshotsArray();

    std::string_view codeText() const noexcept;
    std::string message() const;

    friend bool operator==(const ParseError&, const ParseError&) = default;
  };

  // Bytes that are no property list fail with the reader's own error, unchanged.
  using Failure = std::variant<PropertyListReadError, ParseError>;

  static std::expected<std::vector<APFSSnapshotListingRecord>, Failure> parse(std::string_view data);

  // The snapshot dictionary at `index`: each field is read from the first of its keys that decides
  // it (name: "APFSSnapshotName", "SnapshotName", "Name"; id, xid and purgeable likewise).
  static std::expected<APFSSnapshotListingRecord, ParseError> listingRecord(std::size_t index,
                                                                            const PropertyListValue& snapshot);
};

template <>
struct RawValueNames<APFSSnapshotPlistParser::ParseErrorCode> {
  static constexpr std::array<std::string_view, 5> names{"missing_name", "missing_uuid", "invalid_uuid",
                                                          "invalid_property_list", "missing_snapshots_array"};
};

}  // namespace quorrel
