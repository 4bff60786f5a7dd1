#include "cli/ToolRun.h"

#include <unistd.h>

#include <climits>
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

int reportFailure(const CLIError& error, const ToolEnvironment& environment) {
  switch (error.kind) {
    case CLIError::Kind::usage:
      environment.standardError << error.message << '\n'
                                << "Run `quorrel help` for usage or `quorrel schema --json` for machine-readable commands.\n";
      return 2;
    case CLIError::Kind::transport:
      environment.standardError << error.message << '\n';
      return 5;
    case CLIError::Kind::unavailable: {
      auto processes = environment.findAppProcesses();
      environment.standardError << AppProcesses::unavailableMessage(
                                       processes.empty() ? std::nullopt : std::optional(std::move(processes)))
                                << '\n';
      return 3;
    }
  }
  return 5;
}

int exchange(const ParsedCommand& parsed, bool json, bool verbose, const ToolEnvironment& environment) {
  for (;;) {
    auto reply = environment.send(parsed.request);
    if (!reply) return reportFailure(reply.error(), environment);
    const std::string& command = parsed.request.command;
    environment.standardOutput << (json ? JsonOutput::render(*reply, command, verbose)
                                        : TextOutput::render(*reply, command, verbose))
                               << '\n'
                               << std::flush;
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
  const bool json = GlobalOptions::takeOutputMode(words, environment.standardOutputIsTerminal);
  const bool verbose = GlobalOptions::takeVerboseFlag(words);
  auto& out = environment.standardOutput;
  if (words.empty() || isExactly(words, {"help"}) || isExactly(words, {"--help"}) || isExactly(words, {"-h"})) {
    out << HelpText::usage() << '\n';
    return 0;
  }
  if (isExactly(words, {"schema"})) {
    out << (json ? CommandSchema::make() : HelpText::usage()) << '\n';
    return 0;
  }
  if (isExactly(words, {"--version"}) || isExactly(words, {"version"})) {
    out << (json ? environment.version.json() : environment.version.line()) << '\n';
    return 0;
  }
  if (auto help = HelpText::forCommand(words)) {
    out << *help << '\n';
    return 0;
  }
  try {
    auto parsed = CommandGrammar::parse(words, environment.readQuery, environment.workingDirectory);
    if (!parsed) return reportFailure(parsed.error(), environment);
    return exchange(*parsed, json, verbose, environment);
  } catch (const std::exception& error) {
    environment.standardError << "Unexpected CLI error: " << error.what() << '\n';
    return 5;
  }
}

}  // namespace quorrel
