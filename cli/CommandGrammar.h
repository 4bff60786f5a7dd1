#pragma once

#include <expected>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/ParsedCommand.h"
#include "core/cliprotocol/QuorrelCLIQueryCommandParser.h"

namespace quorrel::CommandGrammar {

// The request that `words` (the command line without its global options) ask for, with a fresh
// request identifier; or a usage error naming what is wrong. `readQuery` reads the document of a
// `query`/`find` command. Paths are sent as typed: the app judges them.
std::expected<ParsedCommand, CLIError> parse(const std::vector<std::string>& words, const QuorrelCLIQueryReader& readQuery);

}  // namespace quorrel::CommandGrammar
