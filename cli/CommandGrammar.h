#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/ParsedCommand.h"
#include "core/cliprotocol/QuorrelCLIQueryCommandParser.h"

namespace quorrel::CommandGrammar {

// The request that `words` (the command line without its global options) ask for, with a fresh
// request identifier; or a usage error naming what is wrong. `readQuery` reads the document of a
// `query`/`find` command. A relative ROOT or PATH names a place below `workingDirectory` (as `cd`
// would read it: "." and ".." resolved by name); an absolute one is sent as typed, and the app
// judges both. Without a working directory a relative path is refused.
std::expected<ParsedCommand, CLIError> parse(const std::vector<std::string>& words, const QuorrelCLIQueryReader& readQuery,
                                             const std::optional<std::string>& workingDirectory);

}  // namespace quorrel::CommandGrammar
