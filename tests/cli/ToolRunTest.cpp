/*
 * Runs the command line tool inside the test process through runTool, with its streams, app
 * exchange, process list and sleep supplied by Invocation. A test queues the outcomes the app
 * should give, calls run with the command words, then checks the exit status, both outputs and the
 * recorded requests and sleeps. The statuses seen here are 0 for success, 2 for a usage error, 3
 * for an app that is unavailable or refuses, and 5 for a failed exchange or failed output.
 * FullDevice replaces the buffer under standard output to make writing fail.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <sstream>

#include "cli/ToolRun.h"

namespace quorrel {
namespace {

using Outcome = std::expected<QuorrelCLIResponse, CLIError>;

const std::string usageHint = "Run `quorrel help` for usage or `quorrel schema --json` for machine-readable commands.\n";

QuorrelCLIResponse scriptedReply(bool ok, std::string code) {
  QuorrelCLIResponse reply;
  reply.version = 2;
  reply.ok = ok;
  reply.code = std::move(code);
  return reply;
}

// Standard output on a full disk: takes `room` bytes, then refuses every byte as write(2) does.
class FullDevice : public std::streambuf {
 public:
  explicit FullDevice(std::size_t room) : room_(room) {}

 protected:
  // No put area is ever set, so every byte written singly arrives here instead of being buffered.
  int_type overflow(int_type byte) override {
    if (room_ == 0 || byte == traits_type::eof()) return refuse();
    --room_;
    return byte;
  }
  // Takes what fits and reports a short count, which the stream turns into a failed state. With
  // room 3 and 10 bytes, it returns 3 and leaves room 0. The bytes themselves are not kept.
  std::streamsize xsputn(const char*, std::streamsize count) override {
    const auto taken = std::min<std::streamsize>(count, static_cast<std::streamsize>(room_));
    room_ -= static_cast<std::size_t>(taken);
    // Called only to set errno; the short count is what reports the failure.
    if (taken < count) refuse();
    return taken;
  }

 private:
  // Sets errno as a failed write would, since the expected error message includes the system's
  // text for it.
  static int_type refuse() {
    errno = ENOSPC;
    return traits_type::eof();
  }
  std::size_t room_;
};

// One invocation against scripted exchanges; records what was sent and how long it slept.
struct Invocation {
  std::ostringstream written;
  // A plain ostream over the buffer of written, so a test can switch it to another buffer. It has
  // to be declared after written, because members are initialized in declaration order.
  std::ostream out{written.rdbuf()};
  std::ostringstream err;
  // Needs one outcome for each request the run will make, as taking from an empty deque is
  // undefined.
  std::deque<Outcome> script;
  std::vector<QuorrelCLIRequest> sent;
  // The requested seconds are recorded and not waited for, so watch tests finish at once.
  std::vector<double> sleeps;
  // Process ids reported as running. Empty means none is alive, which changes the message for an
  // unavailable app.
  std::vector<std::int32_t> processes;
  bool terminal = true;

  int run(std::vector<std::string> words) {
    const ToolEnvironment environment{
        out,
        err,
        terminal,
        QuorrelVersionInfo{"2.1", "310"},
        [](const QuorrelCLIQuerySource&) { return std::expected<std::string, QuorrelCLIQueryCommandError>("{}"); },
        [this](const QuorrelCLIRequest& request) {
          // Recorded before the outcome is taken, so requests that end in a failure are counted
          // too.
          sent.push_back(request);
          Outcome next = script.front();
          script.pop_front();
          return next;
        },
        [this] { return processes; },
        [this](double seconds) { sleeps.push_back(seconds); },
        "/home/ana"};
    return runTool(std::move(words), environment);
  }
};

// Each case gives the words, whether standard output is a terminal, and how the output begins.
// Without --json the terminal decides the form: "schema" prints usage on a terminal and JSON
// elsewhere. Help stays text in both.
TEST(ToolRunTest, ShortcutsAnswerWithoutContactingTheApp) {
  const std::vector<std::tuple<std::vector<std::string>, bool, std::string>> cases{
      {{}, true, "Usage: quorrel <command> [options]"},
      {{"--json"}, true, "Usage: quorrel <command> [options]"},
      {{"--verbose", "-h"}, false, "Usage: quorrel <command> [options]"},
      {{"version"}, true, "Quorrel 2.1 (310)"},
      {{"--version"}, false, R"({"appBuild":"310","appVersion":"2.1"})"},
      {{"version", "--json"}, true, R"({"appBuild":"310","appVersion":"2.1"})"},
      {{"health", "--help"}, true, "Usage: quorrel health"},
      {{"version", "--help"}, false, "Usage: quorrel version"},
      {{"help", "-h"}, true, "Usage: quorrel help"},
      {{"schema", "--json", "--help"}, true, "Usage: quorrel schema --json"},
      {{"schema"}, true, "Usage: quorrel <command> [options]"},
      {{"schema"}, false, R"({"analytics":{)"},
      {{"schema", "--json"}, true, R"({"analytics":{)"},
  };
  for (const auto& [words, terminal, firstLine] : cases) {
    Invocation invocation;
    invocation.terminal = terminal;
    EXPECT_EQ(invocation.run(words), 0);
    EXPECT_TRUE(invocation.written.str().starts_with(firstLine)) << ::testing::PrintToString(words);
    EXPECT_TRUE(invocation.written.str().ends_with("\n"));
    EXPECT_TRUE(invocation.sent.empty());
    EXPECT_EQ(invocation.err.str(), "");
  }
}

// The message repeats the words without --json, so "--json health --output text" is reported as
// "health --output text". The error stays plain text even when JSON was requested.
TEST(ToolRunTest, UsageErrorsWriteTheHintAndNothingOnStandardOutput) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"scan", "start"}, "unrecognized command: scan start\n"},
      {{"health", "--output"}, "unrecognized command: health --output\n"},
      {{"--json", "health", "--output", "text"}, "unrecognized command: health --output text\n"},
      {{"help", "scan"}, "unrecognized command: help scan\n"},
  };
  for (const auto& [words, message] : cases) {
    Invocation invocation;
    EXPECT_EQ(invocation.run(words), 2);
    EXPECT_EQ(invocation.err.str(), message + usageHint);
    EXPECT_EQ(invocation.written.str(), "");
  }
}

TEST(ToolRunTest, ExchangeFailuresMapToTheirStatus) {
  Invocation notRunning;
  notRunning.script = {std::unexpected(CLIError::unavailable())};
  EXPECT_EQ(notRunning.run({"status", "--json"}), 3);
  EXPECT_EQ(notRunning.err.str(),
            "Quorrel is not running: no Quorrel process is alive on this computer. Start Quorrel, then retry.\n");
  EXPECT_EQ(notRunning.written.str(), "");

  // The same error as above, but a process is alive, so the message names its pid instead of
  // saying that none is running. The status remains 3.
  Invocation notServing;
  notServing.processes = {31};
  notServing.script = {std::unexpected(CLIError::unavailable())};
  EXPECT_EQ(notServing.run({"health"}), 3);
  EXPECT_TRUE(notServing.err.str().find("(pid 31)") != std::string::npos);

  Invocation timedOut;
  timedOut.script = {std::unexpected(CLIError::transport("Timed out waiting for a response from Quorrel."))};
  EXPECT_EQ(timedOut.run({"health"}), 5);
  EXPECT_EQ(timedOut.err.str(), "Timed out waiting for a response from Quorrel.\n");
}

// A refusal is still an answer: it goes to standard output as JSON, and only the exit status tells
// it from success.
TEST(ToolRunTest, RefusedReplyIsPrintedAndSetsTheStatus) {
  Invocation invocation;
  invocation.script = {scriptedReply(false, "scan_root_not_found")};
  EXPECT_EQ(invocation.run({"scan", "abort", "/x", "--json"}), 3);
  EXPECT_NE(invocation.written.str().find(R"("code":"scan_root_not_found")"), std::string::npos);
  EXPECT_EQ(invocation.sent.at(0).command, "scan.abort");
}

TEST(ToolRunTest, StatusWatchRepeatsTheSameRequestUntilARefusalOrFailure) {
  Invocation refused;
  refused.script = {scriptedReply(true, "status"), scriptedReply(true, "status"), scriptedReply(true, "status"),
                    scriptedReply(false, "volume_not_found")};
  EXPECT_EQ(refused.run({"status", "--watch", "1", "--json"}), 3);
  // Each JSON reply takes one line, so line feeds count replies: three accepted and the refusal.
  // The three sleeps fall between the four requests, with none after the last.
  EXPECT_EQ(std::ranges::count(refused.written.str(), '\n'), 4);
  EXPECT_EQ(refused.sleeps, (std::vector<double>{1, 1, 1}));
  ASSERT_EQ(refused.sent.size(), 4u);
  for (const auto& request : refused.sent) EXPECT_EQ(request, refused.sent.front());

  Invocation failed;
  failed.script = {scriptedReply(true, "status"), std::unexpected(CLIError::transport("Quorrel returned an empty response."))};
  EXPECT_EQ(failed.run({"status", "--watch", "0.5", "--json"}), 5);
  // Only the first reply reaches standard output; the failure that ends the watch adds no line
  // there.
  EXPECT_EQ(std::ranges::count(failed.written.str(), '\n'), 1);
}

TEST(ToolRunTest, OutputThatCannotBeWrittenWhollyFailsWithOneLineOnStandardError) {
  const std::string reason = "Could not write to standard output: No space left on device\n";
  const std::vector<std::vector<std::string>> shortcuts{{"--version"}, {"help"}, {"schema", "--json"}, {"health", "-h"}};
  for (const std::size_t room : {0, 3}) {  // nothing written, or a short write
    for (const auto& words : shortcuts) {
      Invocation invocation;
      FullDevice full(room);
      // From here on the output bypasses written. The buffer is destroyed before the invocation,
      // which works because an ostream's destructor does not touch its buffer.
      invocation.out.rdbuf(&full);
      EXPECT_EQ(invocation.run(words), 5) << ::testing::PrintToString(words);
      EXPECT_EQ(invocation.err.str(), reason);
    }
    Invocation watched;
    FullDevice full(room);
    watched.out.rdbuf(&full);
    // The second reply is there so that a wrongly repeated request would be answered and counted
    // below, instead of reading an empty script.
    watched.script = {scriptedReply(true, "status"), scriptedReply(true, "status")};
    EXPECT_EQ(watched.run({"status", "--watch", "1", "--json"}), 5);
    EXPECT_EQ(watched.err.str(), reason);
    EXPECT_EQ(watched.sent.size(), 1u);  // no second request after the first reply was lost
  }
}

}  // namespace
}  // namespace quorrel
