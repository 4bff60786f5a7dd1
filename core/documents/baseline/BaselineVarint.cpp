/*
 * Encodes into a stack buffer sized for the longest varint, then appends only the bytes written.
 */
#include "core/documents/baseline/BaselineVarint.h"

namespace quorrel {

void appendVarint(std::string& out, std::uint64_t value) {
  char bytes[kLongestVarint];
  out.append(bytes, static_cast<std::size_t>(writeVarint(bytes, value) - bytes));
}

}  // namespace quorrel
