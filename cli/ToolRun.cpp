/*
 * Runs one command line from its words to an exit status. `runTool` first takes out the global
 * options, then answers help, schema and version locally, and only what is left is parsed and
 * passed to `exchange`, which sends the request, prints the reply and repeats both when a poll
 * interval was given. Output, transport, process search and sleep are reached through the
 * ToolEnvironment, so a caller can replace them. The status is 0 for success, 2 for wrong usage, 3
 * for an unavailable app, 5 for transport, output and unexpected errors, and ExitStatus's choice
 * for a refusal.
 */
#include "cli/ToolRun.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <thread>

#include "cli/AppProcesses.h"
#include "cli/CommandGrammar.h"
#include "cli/CommandSchema.h"
#include "cli/ExitStatus.h"
#include "cli/GlobalOptions.h"
#include "cli/HelpText.h"
#include "cli/JsonOutput.h"
#include "cli/QueryInput.h"
#include "cli/ServiceClient.h"
#include "cli/TextOutput.h"

namespace quorrel {
namespace {

using Words = std::vector<std::string>;

bool isExactly(const Words& words, std::initializer_list<std::string_view> expected) {
  return std::ranges::equal(words, expected);
}

// One line on standard error in one write, so that lines of tools running side by side never
// interleave.
void writeError(std::string_view message, const ToolEnvironment& environment) {
  environment.standardError << (std::string(message) + '\n') << std::flush;
}

int reportFailure(const CLIError& error, const ToolEnvironment& environment) {
  switch (error.kind) {
    case CLIError::Kind::usage:
      writeError(error.message, environment);
      writeError("Run `quorrel help` for usage or `quorrel schema --json` for machine-readable commands.", environment);
      return 2;
    case CLIError::Kind::transport:
      writeError(error.message, environment);
      return 5;
    case CLIError::Kind::unavailable: {
      auto processes = environment.findAppProcesses();
      // An empty list is turned into nothing before the message is chosen. For the real
      // environment this covers two cases, no process found and no endpoint owner to search for.
      writeError(AppProcesses::unavailableMessage(processes.empty() ? std::nullopt : std::optional(std::move(processes))),
                 environment);
      return 3;
    }
  }
  return 5;
}

// Prints `text` and a line feed on standard output, flushed: a script must not take a reply that
// never reached it (a full disk, a closed pipe) for success. False, with the reason on standard
// error, when not all of it was written.
bool printed(std::string_view text, const ToolEnvironment& environment) {
  errno = 0;
  environment.standardOutput << text << '\n' << std::flush;
  if (environment.standardOutput) return true;
  // Saved before the message is built and written, since either step may change `errno`. The value
  // 0 set above remains when the stream failed without a system error, and the message then gives
  // no reason.
  const int reason = errno;
  writeError("Could not write to standard output" + (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()),
             environment);
  return false;
}

constexpr int writeFailureStatus = 5;

// The command is parsed once and the same request is sent in each round. A failed exchange, a
// failed write or a refusal ends the loop; after a success it goes on only with a poll interval,
// so an ordinary command returns 0 after one round.
int exchange(const ParsedCommand& parsed, bool json, bool verbose, const ToolEnvironment& environment) {
  for (;;) {
    auto reply = environment.send(parsed.request);
    if (!reply) return reportFailure(reply.error(), environment);
    const std::string& command = parsed.request.command;
    if (!printed(json ? JsonOutput::render(*reply, command, verbose) : TextOutput::render(*reply, command, verbose),
                 environment)) {
      return writeFailureStatus;
    }
    if (!reply->ok) return ExitStatus::forReply(*reply);
    if (!parsed.pollInterval) return 0;
    environment.sleep(*parsed.pollInterval);
  }
}

// The working directory as the kernel knows it (links resolved); nothing when it is gone.
std::optional<std::string> currentDirectory() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) return std::nullopt;
  return std::string(path);
}

}  // namespace

ToolEnvironment ToolEnvironment::forThisProcess() {
  // The values follow the order of the fields in ToolEnvironment. The two streams have the same
  // type, so swapping them would still compile.
  return {std::cout,
          std::cerr,
          ::isatty(STDOUT_FILENO) == 1,
          QuorrelVersionInfo::from(BundleInfo::main()),
          QueryInput::read,
          [](const QuorrelCLIRequest& request) { return ServiceClient::send(request); },
          [] {
            const auto owner = AppProcesses::EndpointOwner::current();
            return owner ? AppProcesses::find(*owner) : std::vector<std::int32_t>{};
          },
          [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); },
          currentDirectory()};
}

int runTool(Words words, const ToolEnvironment& environment) {
  // Both options are handled before any comparison, because `isExactly` matches the whole list:
  // with the flag still in `words`, `schema --json` would not equal {"schema"}.
  const bool json = GlobalOptions::takeOutputMode(words, environment.standardOutputIsTerminal);
  const bool verbose = GlobalOptions::takeVerboseFlag(words);
  const auto answer = [&](std::string_view text) { return printed(text, environment) ? 0 : writeFailureStatus; };
  if (words.empty() || isExactly(words, {"help"}) || isExactly(words, {"--help"}) || isExactly(words, {"-h"})) {
    return answer(HelpText::usage());
  }
  if (isExactly(words, {"schema"})) {
    return answer(json ? CommandSchema::make() : std::string(HelpText::usage()));
  }
  if (isExactly(words, {"--version"}) || isExactly(words, {"version"})) {
    return answer(json ? environment.version.json() : environment.version.line());
  }
  if (auto help = HelpText::forCommand(words)) {
    return answer(*help);
  }
  try {
    auto parsed = CommandGrammar::parse(words, environment.readQuery, environment.workingDirectory);
    if (!parsed) return reportFailure(parsed.error(), environment);
    return exchange(*parsed, json, verbose, environment);
  } catch (const std::exception& error) {
    writeError(std::string("Unexpected CLI error: ") + error.what(), environment);
    return 5;
  }
}

}  // namespace quorrel
