/*
 * Walks a folder laid out like /proc to find the running app processes that could own the endpoint
 * this tool reads, and words the message for when the app cannot be reached.
 * EndpointOwner::current() gives the user and folder to match, and find() then tests each numeric
 * entry by executable name, effective user and endpoint folder, in that order. The other process's
 * folder is derived from its own environment, and both folders pass through comparable() before
 * they are compared. Nothing is kept between calls, so a result is a snapshot: a process that
 * exits during the walk shows up as an absent value, not as an error.
 */
#include "cli/AppProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <map>

#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "platform/fs/FilePath.h"

namespace quorrel::AppProcesses {
namespace {

constexpr std::string_view appExecutableName = "QuorrelApp";
// What the kernel appends to the link of an executable whose file was replaced or removed.
constexpr std::string_view deletedSuffix = " (deleted)";

// The whole name must be a positive number: "self" does not parse, "12a" leaves the 'a' unread,
// and "0" or "-5" parse but are refused. A number too large for 32 bits is reported by from_chars
// as an error.
std::optional<std::int32_t> processIdentifier(std::string_view name) {
  std::int32_t identifier = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), identifier);
  if (error != std::errc{} || end != name.data() + name.size() || identifier <= 0) return std::nullopt;
  return identifier;
}

std::optional<std::string> executableAt(const std::string& processRoot, std::string_view entry) {
  char target[4096];
  const std::string link = processRoot + "/" + std::string(entry) + "/exe";
  // readlink() adds no terminating null, so the returned length is the only bound on the text.
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  if (length <= 0) return std::nullopt;  // gone, a kernel thread, or another user's process
  std::string_view path(target, static_cast<std::size_t>(length));
  // A link reading "/opt/q/QuorrelApp (deleted)" thus still yields "QuorrelApp", which is compared
  // exactly.
  if (path.ends_with(deletedSuffix)) path.remove_suffix(deletedSuffix.size());
  return std::string(lastPathComponent(path));
}

std::optional<std::string> contentsOf(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::string text;
  char buffer[8192];
  // Declared outside the loop so that, after the close, a read error (-1) can be told from the end
  // of the file (0). Text gathered before an error is dropped, while an empty file gives an empty
  // string, not nothing.
  ssize_t count = 0;
  while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
  ::close(descriptor);
  if (count < 0) return std::nullopt;
  return text;
}

// The effective user of the process, from the "Uid:" line of its status (real, effective, ...).
std::optional<uid_t> effectiveUser(const std::string& processFolder) {
  const auto status = contentsOf(processFolder + "/status");
  if (!status) return std::nullopt;
  // The leading newline ties the match to the start of a line. With "\nUid:\t1000\t0\t0\t0" the
  // cursor starts 5 characters on, the loop reads 1000 and 0, and the effective user returned is
  // 0.
  const auto line = status->find("\nUid:");
  if (line == std::string::npos) return std::nullopt;
  const char* cursor = status->data() + line + 5;
  const char* const end = status->data() + status->size();
  unsigned long identifiers[2] = {};
  for (auto& identifier : identifiers) {
    while (cursor < end && (*cursor == ' ' || *cursor == '\t')) ++cursor;
    const auto parsed = std::from_chars(cursor, end, identifier);
    if (parsed.ec != std::errc{}) return std::nullopt;
    cursor = parsed.ptr;
  }
  return static_cast<uid_t>(identifiers[1]);
}

// The variables of the process's environment that decide its endpoint folder; nothing when the
// environment cannot be read.
std::optional<std::map<std::string, std::string, std::less<>>> endpointVariables(const std::string& processFolder) {
  const auto environment = contentsOf(processFolder + "/environ");
  if (!environment) return std::nullopt;
  std::map<std::string, std::string, std::less<>> variables;
  std::string_view rest = *environment;
  while (!rest.empty()) {
    // Settings are separated by null characters, and the last may lack one. For "A=1\0B=2" the
    // first pass removes 4 characters; the second finds no null, so end is clamped to 3 and the
    // removal to the 3 that remain, which ends the loop.
    const auto end = std::min(rest.find('\0'), rest.size());
    const std::string_view setting = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // Splits at the first '=', so a value may itself contain more of them.
    const auto equals = setting.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = setting.substr(0, equals);
    if (name == "XDG_RUNTIME_DIR" || name == "XDG_DATA_HOME" || name == "HOME") {
      variables.insert_or_assign(std::string(name), std::string(setting.substr(equals + 1)));
    }
  }
  return variables;
}

// A variable set to an empty value counts as unset, so the fallbacks apply to both.
std::optional<std::string> nonEmpty(const auto& variables, std::string_view name) {
  const auto found = variables.find(name);
  if (found == variables.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

// The endpoint folder a process with these variables uses, as the app chooses it at launch.
std::optional<std::string> serviceDirectoryOf(const auto& variables, const EndpointOwner& owner) {
  XdgEnvironment environment;
  environment.dataHome = nonEmpty(variables, "XDG_DATA_HOME");
  // Falling back to this tool's own user's home fits because couldOwn() has already matched the
  // process's user to the owner.
  environment.home = nonEmpty(variables, "HOME").value_or(currentUserHomeDirectoryPath().value_or(""));
  return QuorrelCLIEndpoint::serviceDirectory(nonEmpty(variables, "XDG_RUNTIME_DIR"), environment,
                                              owner.userRuntimeDirectory);
}

// One spelling per folder: the resolved path where it exists, else the lexical standard form.
std::string comparable(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return standardizePath(path);
}

// The two unreadable cases differ: a process whose status cannot be read has no user to match and
// is left out, whereas one whose environment cannot be read is kept. A process for which no folder
// can be named is also left out.
bool couldOwn(const std::string& processFolder, const EndpointOwner& owner, const std::string& ownerDirectory) {
  if (effectiveUser(processFolder) != owner.user) return false;
  const auto variables = endpointVariables(processFolder);
  if (!variables) return true;  // this user's app whose folder cannot be told: it may be the one
  const auto directory = serviceDirectoryOf(*variables, owner);
  return directory && comparable(*directory) == ownerDirectory;
}

}  // namespace

std::optional<EndpointOwner> EndpointOwner::current() {
  auto directory = QuorrelCLIEndpoint::serviceDirectory();
  if (!directory) return std::nullopt;
  return EndpointOwner{::geteuid(), std::move(*directory), QuorrelCLIEndpoint::userRuntimeDirectory(::geteuid())};
}

std::vector<std::int32_t> find(const EndpointOwner& owner, const std::string& processRoot) {
  std::vector<std::int32_t> found;
  DIR* directory = ::opendir(processRoot.c_str());
  if (directory == nullptr) return found;
  // Resolved once, ahead of the loop, since it is the same for every entry and touches the file
  // system.
  const std::string ownerDirectory = comparable(owner.serviceDirectory);
  while (const dirent* entry = ::readdir(directory)) {
    const auto identifier = processIdentifier(entry->d_name);
    // The cheap name test comes first, so other files are opened only for numeric entries that run
    // the app's executable.
    if (identifier && executableAt(processRoot, entry->d_name) == appExecutableName &&
        couldOwn(processRoot + "/" + entry->d_name, owner, ownerDirectory)) {
      found.push_back(*identifier);
    }
  }
  ::closedir(directory);
  // readdir() promises no order, and callers are told the identifiers ascend.
  std::ranges::sort(found);
  return found;
}

std::optional<std::string> executableName(std::int32_t identifier, const std::string& processRoot) {
  if (identifier <= 0) return std::nullopt;
  return executableAt(processRoot, std::to_string(identifier));
}

// No list and an empty list give the same message. For {12, 40} the last branch reports 2
// processes and "pids 12, 40".
std::string unavailableMessage(const std::optional<std::vector<std::int32_t>>& processes) {
  if (!processes || processes->empty()) {
    return "Quorrel is not running: no Quorrel process is alive on this computer. Start Quorrel, then retry.";
  }
  if (processes->size() == 1) {
    return "Cannot reach Quorrel's local CLI service. Quorrel is running (pid " + std::to_string(processes->front()) +
           ") but is not serving the bridge. Restart Quorrel, then retry.";
  }
  std::string identifiers;
  for (const auto identifier : *processes) {
    identifiers += (identifiers.empty() ? "" : ", ") + std::to_string(identifier);
  }
  return "Cannot reach Quorrel's local CLI service. " + std::to_string(processes->size()) +
         " Quorrel processes are running (pids " + identifiers +
         ") and only one of them can own the bridge. Quit the extra instance, then restart Quorrel and retry.";
}

}  // namespace quorrel::AppProcesses
