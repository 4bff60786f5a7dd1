#pragma once

#include <cstdio>
#include <expected>
#include <string>

#include "core/cliprotocol/QuorrelCLIQueryCommandParser.h"

namespace quorrel::QueryInput {

// The query document's bytes, read no further than one byte past the parser's 48 KiB limit so
// that an endless input is refused as too large rather than read to its end.
std::expected<std::string, QuorrelCLIQueryCommandError> read(const QuorrelCLIQuerySource& source);

// Reads `file` to its end or to the bound above; nothing when a read fails.
std::expected<std::string, QuorrelCLIQueryCommandError> readAll(std::FILE* file);

}  // namespace quorrel::QueryInput
