/*
 * Turns property-list bytes into a PropertyListValue tree in two stages: libplist parses them into
 * its own nodes, then Converter walks those recursively and copies each one out. The root handle
 * owns all the nodes until readPropertyList returns, and the walk only borrows them. Buffers and
 * iterators that libplist allocates for the caller go straight into a Malloced owner, so early
 * returns free them too. The first failure stops the walk, and its error code is returned instead
 * of a partly built tree.
 */
#include "platform/plist/PropertyListReader.h"

#include <plist/plist.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace quorrel {
namespace {

struct FreeDeleter {
  void operator()(void* memory) const noexcept { std::free(memory); }
};
template <typename T>
using Malloced = std::unique_ptr<T, FreeDeleter>;

// Freeing a node frees everything below it, so only the root belongs in this owner; an item
// borrowed from an array or dictionary would be freed twice.
struct PlistDeleter {
  void operator()(plist_t node) const noexcept { plist_free(node); }
};
using PlistRoot = std::unique_ptr<void, PlistDeleter>;

// Property-list dates count from 2001-01-01 UTC.
constexpr std::chrono::sys_days kReferenceDate{std::chrono::year(2001) / 1 / 1};

// libplist keeps whether a large integer is negative or unsigned but shows it only when writing
// the node out, so a value beyond the signed range is told apart that way.
bool isNegativeInteger(plist_t node) {
  // Stays null when the node cannot be written out, and the integer then counts as not negative.
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(node, &xml, &length);
  const Malloced<char> owned(xml);
  return xml != nullptr && std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
}

PropertyListInteger integer(plist_t node) {
  std::uint64_t bits = 0;
  plist_get_uint_val(node, &bits);
  // A negative number has its top bit set, so anything up to 2^63 - 1 is settled without writing
  // XML.
  if (bits <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || !isNegativeInteger(node)) {
    return {false, bits};
  }
  // For -5 the bits are 2^64 - 5, which invert to 4 and give 5; -2^63 gives 2^63, which only an
  // unsigned magnitude can hold.
  return {true, ~bits + 1};  // two's complement magnitude
}

std::string text(plist_t node, plist_type type) {
  char* value = nullptr;
  if (type == PLIST_KEY) {
    plist_get_key_val(node, &value);
  } else {
    plist_get_string_val(node, &value);
  }
  const Malloced<char> owned(value);
  // The copy ends at the first zero byte, unlike data(), which goes by the reported length.
  return value != nullptr ? std::string(value) : std::string();
}

PropertyListData data(plist_t node) {
  char* bytes = nullptr;
  std::uint64_t length = 0;
  plist_get_data_val(node, &bytes, &length);
  const Malloced<char> owned(bytes);
  const auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
  return bytes != nullptr ? PropertyListData(first, first + length) : PropertyListData();
}

Timestamp date(plist_t node) {
  std::int32_t seconds = 0;
  std::int32_t microseconds = 0;
  plist_get_date_val(node, &seconds, &microseconds);
  return Timestamp(kReferenceDate) + std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
}

// Converts one node and everything below it into `out`; false (with `error` set) when a node
// cannot be read or the nesting goes too deep.
class Converter {
 public:
  bool convert(plist_t node, std::size_t depth, PropertyListValue& out) {
    const plist_type type = plist_get_node_type(node);
    switch (type) {
      case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out.value = value != 0;
        return true;
      }
      case PLIST_UINT:
        out.value = integer(node);
        return true;
      case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        out.value = value;
        return true;
      }
      case PLIST_STRING:
      case PLIST_KEY:
        out.value = text(node, type);
        return true;
      case PLIST_DATE:
        out.value = date(node);
        return true;
      case PLIST_DATA:
        out.value = data(node);
        return true;
      case PLIST_UID: {
        std::uint64_t value = 0;
        plist_get_uid_val(node, &value);
        out.value = PropertyListUid{value};
        return true;
      }
      case PLIST_ARRAY:
      case PLIST_DICT:
        // The root has depth 0, so 256 containers inside one another pass and the 257th is
        // refused. Plain values are not checked, since they cannot recurse.
        if (depth >= kPropertyListMaximumDepth) {
          error = PropertyListReadErrorCode::nestedTooDeeply;
          return false;
        }
        return type == PLIST_ARRAY ? array(node, depth + 1, out) : dictionary(node, depth + 1, out);
      case PLIST_NONE:
        break;
    }
    error = PropertyListReadErrorCode::unreadable;
    return false;
  }

  // Meaningful only after convert returned false.
  PropertyListReadErrorCode error = PropertyListReadErrorCode::unreadable;

 private:
  bool array(plist_t node, std::size_t depth, PropertyListValue& out) {
    const std::uint32_t count = plist_array_get_size(node);
    // Sized up front, so each element is converted in place and no reference moves during the
    // recursion.
    PropertyListArray elements(count);
    for (std::uint32_t index = 0; index < count; ++index) {
      if (!convert(plist_array_get_item(node, index), depth, elements[index])) {
        return false;
      }
    }
    out.value = std::move(elements);
    return true;
  }

  bool dictionary(plist_t node, std::size_t depth, PropertyListValue& out) {
    PropertyListDictionary entries;
    plist_dict_iter rawIterator = nullptr;
    plist_dict_new_iter(node, &rawIterator);
    const Malloced<void> iterator(rawIterator);
    while (true) {
      char* rawKey = nullptr;
      plist_t item = nullptr;
      plist_dict_next_item(node, rawIterator, &rawKey, &item);
      const Malloced<char> key(rawKey);
      // A null item marks the end of the dictionary; an empty one ends here on the first pass and
      // yields an empty map.
      if (item == nullptr) {
        out.value = std::move(entries);
        return true;
      }
      // The entry is created first and filled in place; should a key come twice, the later value
      // replaces the earlier.
      if (!convert(item, depth, entries[rawKey != nullptr ? std::string(rawKey) : std::string()])) {
        return false;
      }
    }
  }
};

}  // namespace

std::expected<PropertyListValue, PropertyListReadError> readPropertyList(std::string_view bytes) {
  // libplist takes a 32-bit length: without this check 2^32 + 10 bytes would be cut to 10 by the
  // cast below.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(PropertyListReadError{PropertyListReadErrorCode::tooLarge});
  }
  plist_t rawRoot = nullptr;
  if (!bytes.empty()) {
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &rawRoot);
  }
  const PlistRoot root(rawRoot);
  // Covers empty input as well, for which the parser is not called.
  if (root == nullptr) {
    return std::unexpected(PropertyListReadError{PropertyListReadErrorCode::unreadable});
  }
  Converter converter;
  PropertyListValue value;
  if (!converter.convert(root.get(), 0, value)) {
    return std::unexpected(PropertyListReadError{converter.error});
  }
  return value;
}

}  // namespace quorrel
