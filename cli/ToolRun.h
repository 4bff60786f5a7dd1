#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/VersionInfo.h"
#include "core/cliprotocol/QuorrelCLIQueryCommandParser.h"
#include "core/cliprotocol/QuorrelCLIRequest.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel {

// What one invocation of the tool reaches outside itself; `forThisProcess` gives the real ones.
struct ToolEnvironment {
  std::ostream& standardOutput;
  std::ostream& standardError;
  bool standardOutputIsTerminal = false;
  QuorrelVersionInfo version;
  QuorrelCLIQueryReader readQuery;
  std::function<std::expected<QuorrelCLIResponse, CLIError>(const QuorrelCLIRequest&)> send;
  std::function<std::vector<std::int32_t>()> findAppProcesses;
  std::function<void(double seconds)> sleep;
  // Where relative paths on the command line are read from; nothing when it cannot be read.
  std::optional<std::string> workingDirectory;

  static ToolEnvironment forThisProcess();
};

// Handles one command line (the arguments without the program's path) and returns the exit
// status: the usage text, help and version without contacting the app; otherwise one exchange
// (repeated for `status --watch` until a refusal or failure), the reply printed as JSON or text.
int runTool(std::vector<std::string> words, const ToolEnvironment& environment);

}  // namespace quorrel
