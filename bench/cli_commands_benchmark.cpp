// How quickly the running app answers the commands scripts use most. Runs the headless service
// (or, with --app, QuorrelApp on a virtual X display of its own, its window open on TREE) on TREE
// in a private runtime, home and settings folder, waits until the scan is complete, then times
// whole `quorrel` processes, from spawn to exit, taking turns so that a change in the machine's
// load reaches all alike:
//
//   quorrel --version                    (for scale: no service involved)
//   quorrel status --root TREE --json    (goal: median at most 50 ms)
//   quorrel volumes --json               (goal: at most 150 ms)
//   quorrel scans --json                 (goal: at most 150 ms)
//   quorrel rescan TREE/SUB --json       (goal: at most 150 ms; SUB is TREE's first folder)
//   quorrel query --root TREE --stdin --json, files of 1 MiB or more (goal: at most 150 ms), and one
//                                        query of each kind the language has (each within 150 ms)
//   quorrel diagnostics export --json    (goal: at most 50 ms)
//   quorrel duplicates status --root TREE --json  (goal: at most 50 ms; a job of TREE exists)
//
//   cli_commands_benchmark [--app] TREE
//
// TREE comes from `make-tree --files 1000000`. Prints the medians, and what each adds to
// `--version`, as one JSON object on the last line.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/BenchWorkFolder.h"
#include "core/analysis/query/records/InvestigationQuery.h"

namespace {

using quorrel::bench::SteadyClock;

constexpr int kRuns = 20;
constexpr auto kScanPatience = std::chrono::minutes(30);

// A private runtime, home and settings folder, so the benchmark meets no other service.
std::vector<std::string> privateEnvironment(const std::string& work) {
  std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + work + "/run",    "HOME=" + work + "/home",
                                       "XDG_CONFIG_HOME=" + work + "/config", "XDG_DATA_HOME=" + work + "/data",
                                       "XDG_STATE_HOME=" + work + "/state",   "XDG_CACHE_HOME=" + work + "/cache"};
  if (const char* path = std::getenv("PATH")) {
    environment.push_back(std::string("PATH=") + path);
  }
  return environment;
}

// The C strings of `texts` followed by a null pointer, as exec takes its arguments.
std::vector<char*> nullTerminated(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `arguments`; its standard input comes from `inputPath`, its standard output goes to
// `outputPath`, its standard error nowhere.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& outputPath = "/dev/null", const std::string& inputPath = "/dev/null") {
  std::vector<char*> argv = nullTerminated(arguments);
  std::vector<char*> envp = nullTerminated(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? child : -1;
}

// Starts Xvfb on the first free display and answers its number, read from the server itself once
// it accepts connections; -1 when it cannot start.
int startVirtualDisplay(const std::vector<std::string>& environment, pid_t& server) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  const std::vector<std::string> arguments{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1440x900x24",
                                           "-nolisten", "tcp"};
  std::vector<char*> argv = nullTerminated(arguments);
  std::vector<char*> envp = nullTerminated(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int failed = posix_spawn(&server, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string number;
  char character = 0;
  while (failed == 0 && ::read(pipeEnds[0], &character, 1) == 1 && character != '\n') number.push_back(character);
  ::close(pipeEnds[0]);
  return failed == 0 && !number.empty() ? std::stoi(number) : -1;
}

int exitStatus(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Timed {
  double milliseconds;
  int exitStatus;
};

// A command line and the file its standard input reads.
struct Command {
  std::string name;
  std::vector<std::string> arguments;
  std::string input = "/dev/null";
};

Timed timedRun(const Command& command, const std::vector<std::string>& environment) {
  const auto start = SteadyClock::now();
  const int status = exitStatus(spawn(command.arguments, environment, "/dev/null", command.input));
  return {std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count(), status};
}

nlohmann::json toolReply(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         const std::string& work) {
  const std::string outputPath = work + "/reply.json";
  const pid_t child = spawn(arguments, environment, outputPath);
  if (child < 0) return {};
  exitStatus(child);
  std::ifstream output(outputPath);
  return nlohmann::json::parse(output, nullptr, false);
}

bool scanComplete(const nlohmann::json& status) {
  return status.is_object() && status.value("volumes", nlohmann::json::array()).size() == 1 &&
         status["volumes"][0].value("scanState", "") == "complete";
}

std::string firstFolder(const std::string& tree) {
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(tree)) {
    if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path().string());
  }
  std::ranges::sort(folders);
  return folders.empty() ? tree : folders.front();
}

// One query of each kind the language has, as `quorrel query --stdin` reads them: every predicate,
// the ways text matches (by name and by path, ignoring case or not), "any" and "not", every sort
// field in both directions, and the scopes below the root. Each returns the default 1,000 matches
// at most; the first is the files of 1 MiB or more.
std::vector<std::pair<std::string, quorrel::InvestigationQuery>> languageQueries(const std::string& tree,
                                                                                const std::string& sub) {
  using quorrel::InvestigationFilter;
  using quorrel::InvestigationPredicate;
  using quorrel::InvestigationQuery;
  using quorrel::InvestigationSortDescriptor;
  using Field = quorrel::InvestigationSortField;
  using Direction = quorrel::InvestigationSortDirection;
  using TextField = quorrel::InvestigationTextField;
  using Match = quorrel::InvestigationTextMatch;
  const auto matching = [](InvestigationPredicate::Payload payload) {
    return InvestigationFilter::matching(InvestigationPredicate{std::move(payload)});
  };
  const auto text = [&](TextField field, Match match, std::string value, bool caseSensitive = false) {
    return matching(InvestigationPredicate::Text{field, match, std::move(value), caseSensitive});
  };
  const auto including = [](InvestigationFilter filter) {
    InvestigationQuery query;
    query.include = std::move(filter);
    return query;
  };
  const auto sortedBy = [](Field field, Direction direction) {
    InvestigationQuery query;
    query.sort = {InvestigationSortDescriptor{field, direction}};
    return query;
  };
  std::vector<std::pair<std::string, InvestigationQuery>> queries{
      {"query", including(matching(InvestigationPredicate::Size{1'048'576, std::nullopt}))},
      {"queryTop", InvestigationQuery{}},
      {"queryNameContains", including(text(TextField::name, Match::contains, "x"))},
      {"queryNameEquals", including(text(TextField::name, Match::equals, "x-77"))},
      {"queryNameStartsWithCase", including(text(TextField::name, Match::startsWith, "Data", true))},
      {"queryPathContains", including(text(TextField::path, Match::contains, "x-1"))},
      {"queryPathStartsWith", including(text(TextField::path, Match::startsWith, sub))},
      {"queryPathEndsWith", including(text(TextField::path, Match::endsWith, ".json"))},
      {"queryKind", including(matching(InvestigationPredicate::NodeKinds{{quorrel::NodeKind::directory}}))},
      {"queryExtension", including(matching(InvestigationPredicate::FileExtensions{{"json", ".JPG"}}))},
      {"queryModifiedDate", including(matching(InvestigationPredicate::ModifiedDate{0.0, std::nullopt}))},
      {"queryModifiedAge", including(matching(InvestigationPredicate::ModifiedAge{std::nullopt, 1e9}))},
      {"queryAnyNot", including(InvestigationFilter::any(
                          {text(TextField::name, Match::contains, "cafe"),
                           InvestigationFilter::negating(matching(InvestigationPredicate::NodeKinds{{quorrel::NodeKind::file}}))}))},
  };
  for (const auto& [field, name] : {std::pair{Field::name, "Name"}, std::pair{Field::path, "Path"},
                                     std::pair{Field::nodeKind, "Kind"}, std::pair{Field::fileExtension, "Extension"},
                                     std::pair{Field::sizeBytes, "Size"}, std::pair{Field::modifiedAt, "Modified"}}) {
    queries.emplace_back(std::string("querySortBy") + name + "Up", sortedBy(field, Direction::ascending));
    queries.emplace_back(std::string("querySortBy") + name + "Down", sortedBy(field, Direction::descending));
  }
  InvestigationQuery subtree;
  subtree.scope.payload = quorrel::InvestigationScope::CurrentSubtree{sub};
  queries.emplace_back("querySubtree", subtree);
  InvestigationQuery selection = including(text(TextField::path, Match::contains, "cache"));
  selection.scope.payload = quorrel::InvestigationScope::CurrentVisualizationSelection{{sub, tree}};
  queries.emplace_back("querySelectionPathContains", selection);
  queries.emplace_back("queryExclude", [&] {
    InvestigationQuery query;
    query.exclude = matching(InvestigationPredicate::NodeKinds{{quorrel::NodeKind::directory}});
    return query;
  }());
  return queries;
}

// The command of each query, its document written into `work`.
std::vector<Command> queryCommands(const std::string& tool, const std::string& tree, const std::string& sub,
                                   const std::string& work) {
  std::vector<Command> commands;
  for (const auto& [name, query] : languageQueries(tree, sub)) {
    const std::string path = work + "/" + name + ".json";
    std::ofstream(path) << query.toJson().dump();
    commands.push_back({name, {tool, "query", "--root", tree, "--stdin", "--json"}, path});
  }
  return commands;
}

double median(std::vector<double> times) {
  std::ranges::sort(times);
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool app = argc == 3 && std::string_view(argv[1]) == "--app";
  if (argc != 2 && !app) {
    std::fputs("usage: cli_commands_benchmark [--app] TREE\n", stderr);
    return 2;
  }
  const std::string tree = std::filesystem::canonical(argv[argc - 1]).string();
  const std::string work = quorrel::bench::makeWorkFolder("cli-commands");
  ::mkdir((work + "/run").c_str(), 0700);
  ::mkdir((work + "/home").c_str(), 0700);
  const auto environment = privateEnvironment(work);
  const std::string tool = QUORREL_TOOL_PATH;

  pid_t display = -1;
  std::vector<std::string> serviceEnvironment = environment;
  if (app) {
    const int number = startVirtualDisplay(environment, display);
    if (number < 0) {
      std::fputs("cannot start Xvfb (install the xvfb package)\n", stderr);
      return 1;
    }
    serviceEnvironment.push_back("DISPLAY=:" + std::to_string(number));
  }
  const auto scanStart = SteadyClock::now();
  const pid_t service =
      spawn({app ? QUORREL_APP_PATH : QUORREL_SERVICE_PATH, tree}, app ? serviceEnvironment : environment);
  if (service < 0) return 1;
  while (!scanComplete(toolReply({tool, "status", "--root", tree, "--json"}, environment, work))) {
    if (SteadyClock::now() - scanStart > kScanPatience || waitpid(service, nullptr, WNOHANG) == service) {
      std::fputs("the service did not finish scanning TREE\n", stderr);
      kill(service, SIGKILL);
      if (display > 0) kill(display, SIGTERM);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const double scanSeconds = quorrel::bench::secondsSince(scanStart);

  const std::string sub = firstFolder(tree);
  // A job for the status command to find; its state does not matter.
  toolReply({tool, "duplicates", "start", "--root", tree, "--json"}, environment, work);
  std::vector<Command> commands = {
      {"version", {tool, "--version"}},
      {"status", {tool, "status", "--root", tree, "--json"}},
      {"volumes", {tool, "volumes", "--json"}},
      {"scans", {tool, "scans", "--json"}},
      {"rescan", {tool, "rescan", sub, "--json"}},
      {"diagnosticsExport", {tool, "diagnostics", "export", "--json"}},
      {"duplicatesStatus", {tool, "duplicates", "status", "--root", tree, "--json"}},
  };
  std::ranges::move(queryCommands(tool, tree, sub, work), std::back_inserter(commands));
  std::vector<std::vector<double>> times(commands.size());
  int failures = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (std::size_t index = 0; index < commands.size(); ++index) {
      const Timed timed = timedRun(commands[index], environment);
      times[index].push_back(timed.milliseconds);
      failures += timed.exitStatus == 0 ? 0 : 1;
    }
  }
  kill(service, SIGTERM);
  const int serviceStatus = exitStatus(service);
  if (display > 0) {
    kill(display, SIGTERM);
    exitStatus(display);
  }
  std::filesystem::remove_all(work);

  nlohmann::json result{{"mode", app ? "app-under-xvfb" : "headless-service"}, {"tree", tree},           {"runs", kRuns},
                        {"scanSeconds", scanSeconds}, {"failedRuns", failures}, {"serviceExit", serviceStatus},
                        {"statusGoalMs", 50},         {"otherGoalMs", 150},
                        {"queryGoalMs", 150},         {"diagnosticsExportGoalMs", 50},
                        {"duplicatesStatusGoalMs", 50}};
  // What each command adds to a start of the tool, which a loaded machine slows alike.
  const double version = median(times[0]);
  double slowestQuery = 0;
  std::string slowestQueryName;
  for (std::size_t index = 0; index < commands.size(); ++index) {
    const double p50 = median(times[index]);
    result[commands[index].name + "MsP50"] = p50;
    if (index > 0) result[commands[index].name + "OverVersionMs"] = p50 - version;
    if (commands[index].name.starts_with("query") && p50 > slowestQuery) {
      slowestQuery = p50;
      slowestQueryName = commands[index].name;
    }
    std::fprintf(stderr, "%-32s median %7.1f ms\n", commands[index].name.c_str(), p50);
  }
  result["slowestQueryMsP50"] = slowestQuery;
  result["slowestQuery"] = slowestQueryName;
  result["everyQueryWithinGoal"] = slowestQuery <= 150;
  std::printf("%s\n", result.dump().c_str());
  return failures == 0 ? 0 : 1;
}
