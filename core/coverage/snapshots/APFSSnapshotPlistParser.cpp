/*
 * Turns the bytes of a property list into snapshot records, stopping at the first failure. parse
 * unwraps the root dictionary and its list, then hands each dictionary to listingRecord, which
 * reads the fields through firstDecided with that field's keys in order of preference. The readers
 * answer on two levels: an empty outer optional sends the search to the next key, while an engaged
 * one ends it, even when it holds no value. Name and UUID are mandatory and fail the parse; an
 * unusable xid or purgeable flag merely stays absent.
 */
#include "core/coverage/snapshots/APFSSnapshotPlistParser.h"

#include <fmt/format.h>

#include <array>
#include <optional>

#include "platform/format/DecimalInteger.h"
#include "platform/plist/PropertyListReader.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using PlistError = APFSSnapshotPlistParser::ParseError;
// Errors are built in place: moving a variant of them trips a false uninitialised-use warning of
// the compiler.
using PlistResult = std::expected<std::vector<APFSSnapshotListingRecord>, APFSSnapshotPlistParser::Failure>;
using PlistCode = APFSSnapshotPlistParser::ParseErrorCode;
using Keys = std::array<std::string_view, 3>;

// The order within each list is the preference: with "APFSSnapshotName" as "a" and "Name" as "b",
// the name is "a".
constexpr Keys kNameKeys{"APFSSnapshotName", "SnapshotName", "Name"};
constexpr Keys kUUIDKeys{"APFSSnapshotUUID", "SnapshotUUID", "UUID"};
constexpr Keys kXIDKeys{"APFSSnapshotXID", "SnapshotXID", "XID"};
constexpr Keys kPurgeableKeys{"APFSSnapshotPurgeable", "SnapshotPurgeable", "Purgeable"};

// A field's reading of one value: decided (with a value or deliberately none), or passed on to the
// next key.
template <typename T>
using Reading = std::optional<std::optional<T>>;

// A missing key and an undecided value both move on to the next key. When the keys run out, the
// result is the same nullopt as for a field decided to be absent, so callers cannot tell the two
// apart.
template <typename T, typename Read>
std::optional<T> firstDecided(const PropertyListValue& snapshot, const Keys& keys, Read read) {
  for (std::string_view key : keys) {
    if (const PropertyListValue* value = snapshot.find(key)) {
      if (Reading<T> reading = read(*value)) {
        return *reading;
      }
    }
  }
  return std::nullopt;
}

// The first text under `keys`, trimmed; other kinds are passed over, a blank text is not.
std::string firstText(const PropertyListValue& snapshot, const Keys& keys) {
  // With "APFSSnapshotName" as two spaces and "Name" as "daily", the result is empty and
  // listingRecord reports missingName; "daily" is not tried.
  auto text = firstDecided<std::string>(snapshot, keys, [](const PropertyListValue& value) -> Reading<std::string> {
    if (const auto* string = value.as<std::string>()) {
      return std::optional(std::string(trimmingWhitespaceAndNewlines(*string)));
    }
    return std::nullopt;
  });
  return text.value_or(std::string());
}

Reading<std::uint64_t> readXID(const PropertyListValue& value) {
  if (const auto* integer = value.as<PropertyListInteger>()) {
    if (integer->negative) {
      return std::nullopt;  // passed on to the next key
    }
    return std::optional(integer->magnitude);
  }
  if (const auto* text = value.as<std::string>()) {
    const std::string_view trimmed = trimmingWhitespaceAndNewlines(*text);
    // Either branch engages the outer optional, so a text ends the search even when it is blank or
    // yields no number, whereas the integer -1 above lets a later key answer.
    return trimmed.empty() ? std::optional<std::uint64_t>() : parseUnsignedDecimal(trimmed);
  }
  return std::nullopt;
}

Reading<bool> readPurgeable(const PropertyListValue& value) {
  if (const auto* boolean = value.as<bool>()) {
    return std::optional(*boolean);
  }
  if (const auto* integer = value.as<PropertyListInteger>()) {
    // The sign is not looked at, so -1 reads as true just like 1, and no integer is passed on to
    // the next key.
    return std::optional(integer->magnitude != 0);
  }
  if (const auto* text = value.as<std::string>()) {
    const std::string word = lowercased(trimmingWhitespaceAndNewlines(*text));
    if (word == "true" || word == "yes" || word == "1") {
      return std::optional(true);
    }
    if (word == "false" || word == "no" || word == "0") {
      return std::optional(false);
    }
  }
  // Blank text and words outside the two sets also end up here, so "maybe" under the first key
  // still lets a later key decide.
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<APFSSnapshotListingRecord>, APFSSnapshotPlistParser::Failure>
APFSSnapshotPlistParser::parse(std::string_view data) {
  auto root = readPropertyList(data);
  if (!root) {
    return PlistResult(std::unexpect, root.error());
  }
  if (root->as<PropertyListDictionary>() == nullptr) {
    return PlistResult(std::unexpect, PlistError::invalidPropertyList());
  }
  const PropertyListArray* snapshots = nullptr;
  // A "Snapshots" value that is not an array of dictionaries does not fail the parse yet;
  // "APFSSnapshots" still gets its turn. The pointer found here refers into root, which must
  // outlive the loop that builds the records.
  for (std::string_view key : {"Snapshots", "APFSSnapshots"}) {
    const PropertyListValue* value = root->find(key);
    snapshots = value != nullptr ? value->arrayOfDictionaries() : nullptr;
    if (snapshots != nullptr) {
      break;
    }
  }
  if (snapshots == nullptr) {
    return PlistResult(std::unexpect, PlistError::missingSnapshotsArray());
  }
  std::vector<APFSSnapshotListingRecord> records;
  records.reserve(snapshots->size());
  for (std::size_t index = 0; index < snapshots->size(); ++index) {
    auto record = listingRecord(index, (*snapshots)[index]);
    if (!record) {
      return PlistResult(std::unexpect, record.error());
    }
    records.push_back(std::move(*record));
  }
  return records;
}

std::expected<APFSSnapshotListingRecord, PlistError> APFSSnapshotPlistParser::listingRecord(
    std::size_t index, const PropertyListValue& snapshot) {
  // The name is checked before the UUID, so a snapshot lacking both is reported as missingName.
  std::string name = firstText(snapshot, kNameKeys);
  if (name.empty()) {
    return std::unexpected(PlistError::missingName(index));
  }
  std::string uuidText = firstText(snapshot, kUUIDKeys);
  if (uuidText.empty()) {
    return std::unexpected(PlistError::missingUUID(index));
  }
  const std::optional<Uuid> id = Uuid::fromText(uuidText);
  if (!id) {
    return std::unexpected(PlistError::invalidUUID(index, std::move(uuidText)));
  }
  return APFSSnapshotListingRecord{*id, firstDecided<std::uint64_t>(snapshot, kXIDKeys, readXID), std::move(name),
                                   firstDecided<bool>(snapshot, kPurgeableKeys, readPurgeable)};
}

PlistError PlistError::missingName(std::size_t index) { return {PlistCode::missingName, index, {}}; }

PlistError PlistError::missingUUID(std::size_t index) { return {PlistCode::missingUUID, index, {}}; }

PlistError PlistError::invalidUUID(std::size_t index, std::string value) {
  return {PlistCode::invalidUUID, index, std::move(value)};
}

// The index 0 is only a filler here: this error concerns the listing as a whole, not its first
// snapshot.
PlistError PlistError::invalidPropertyList() { return {PlistCode::invalidPropertyList, 0, {}}; }

PlistError PlistError::missingSnapshotsArray() { return {PlistCode::missingSnapshotsArray, 0, {}}; }

std::string_view APFSSnapshotPlistParser::ParseError::codeText() const noexcept { return rawValue(code); }

// Positions are printed 0-based, as stored. The rejected UUID text is left out of the message and
// is available only in `value`.
std::string APFSSnapshotPlistParser::ParseError::message() const {
  switch (code) {
    case PlistCode::missingName:
      return fmt::format("Snapshot {} of the snapshot listing has no name.", index);
    case PlistCode::missingUUID:
      return fmt::format("Snapshot {} of the snapshot listing has no UUID.", index);
    case PlistCode::invalidUUID:
      return fmt::format("Snapshot {} of the snapshot listing has a UUID that is not a UUID.", index);
    case PlistCode::invalidPropertyList:
      return "The snapshot listing is not a dictionary.";
    case PlistCode::missingSnapshotsArray:
      return "The snapshot listing has no list of snapshots.";
  }
  return {};
}

}  // namespace quorrel
