/*
 * Holds the tool's help as two separate bodies of fixed text: a long general usage text and a
 * table of rows for single commands. A help request drops the help words from the command line,
 * picks the row whose tokens match the most leading words of the rest, and lays it out as usage,
 * options and example. The command parser is not consulted, so a changed command or limit has to
 * be edited here by hand, often in both places.
 */
#include "cli/HelpText.h"

#include <algorithm>
#include <ranges>

namespace quorrel::HelpText {
namespace {

// One row of the help table. Its text is held as views, which own no characters, so a row may only
// be filled from string literals or other storage that lives as long as the table.
struct SubcommandHelp {
  // The command words that select the row, in typing order. It must not be empty: an empty list
  // matches every command line, so even a misspelt command would be answered with that row.
  std::vector<std::string_view> tokens;
  // Printed after "Usage: " on one line, so it starts with the program's name and has no label of
  // its own.
  std::string_view usage;
  // One element per output line, without the indent that rendered adds. The columns inside are
  // padded by hand with spaces, so a longer option name means padding the neighbours again.
  std::vector<std::string_view> options;
  std::string_view example;
};

// A raw string, so quotes, backquotes and line breaks are printed as they stand. It starts right
// after the opening parenthesis, which avoids a blank first line. A closing parenthesis directly
// followed by a double quote would end it early, so the text cannot hold that pair. The limits it
// quotes are plain words: 1 through 100 for `analytics inspect` stands in that command's row below
// as well, and the two have to change together.
constexpr std::string_view usageText = R"(Usage: quorrel <command> [options]

Read-only commands:
  version
  health
  diagnostics export
  updates status
  volumes
  scans
  status [--root ROOT] [--watch SECONDS] [--diagnostics]
  query|find --root ROOT (--file QUERY.json | --stdin) [--limit N]
  duplicates status --root ROOT
  duplicates results --root ROOT [--limit N] [--cursor TOKEN]
  watch performance
  refresh-rate get
  safe-mode status
  safe-mode check reveal|move-to-trash|delete|compress|restore-from-trash
  analytics status
  analytics inspect [--state pending|sent|all] [--limit 20]

Actions (operate on the running GUI app):
  scan start ROOT [--watch] [--no-open]
  scan abort ROOT
  watch start|stop ROOT
  viewer open ROOT
  viewer diagnostics ROOT [--visualization KIND | --close] [--timeout SECONDS]
  rescan PATH [--root ROOT]
  refresh-rate set fast|medium|standard|relaxed|slow
  safe-mode enable|disable
  analytics enable|disable
  analytics clear-local-history
  duplicates start --root ROOT [--minimum-size BYTES]
  duplicates cancel --root ROOT

`analytics inspect` defaults to `--state all` and `--limit 20`; `--limit`
accepts 1 through 100. Each record's `rawJSON` is the exact canonical
payload stored locally and sent to the hosted analytics service; it never
contains file paths, file names, volume names, command-line arguments or
exact disk measurements.

Output: `--json` (or `--output json`) gives stable one-line JSON; when
standard output is piped, JSON is the default. `schema --json` documents
the complete machine-readable command surface. Every subcommand also
accepts `--help` (or `-h`) for its own usage, options and example; `-h`
also works bare, like `help` and `--help`.

By default `volumes`, `scans` and `status` keep the bounded counts of
unreadable paths and exclusion rules but leave out the raw per-path and
per-rule lists of up to 100 entries; `--verbose` restores them. `scans`
replies carry their payload under `scans`, not the shared `volumes`
field. `health` leaves `volumes` out entirely rather than sending an
empty array. The safe-mode commands share that reply but leave `volumes`
out by default (the answer is `safeModeEnabled`); `--verbose` restores
it. The Watch degradation contract attached to every volume is stated
once per reply by default, and per volume with `--verbose`.

`status` without `--root` and `volumes` return the same payload — every
root's full status. `volumes` is for discovery and has no `--root`
option; use `status --root` (or `--watch`, `--diagnostics`) for one
target or its extra options.

Query input is InvestigationQuery schema version 1 JSON. Queries read
only the running app's published snapshot: they never scan the file
system, open a viewer or change the app's navigation. The default result
limit is 1000 and the command-line ceiling 10000. A size predicate
matches by aggregate size, so it matches folders too; `--files-only` or
a nodeKind file filter restricts the results to files.

New scans are snapshots by default; use `--watch` (or `watch start`)
only when live updates are needed. The tool never prompts, and JSON and
text replies state the Watch mode, the risk category and the degradation
contract. Snapshot scans belong to the running app, not to a viewer
window: `--no-open` starts one without a window, and `viewer open`
attaches later without a second scan. Closing that viewer keeps the
snapshot available through `status` and `volumes`. `scans` lists active
enumeration work only.

ROOT is always exact: the app never widens a folder to its containing
volume. `scan start`, `watch start` and `viewer open` accept any
existing folder the running app may read. `quorrel volumes --json`
reports mounted volumes plus authorized and active folder roots, and
`quorrel scans --json` lists active scans.

`rescan PATH` refreshes one exact file or folder inside an existing scan
and updates the visualisation in place instead of walking the whole root
again; naming the scan root is optional. The reply code is the outcome
(`started`, `queued_until_scan_completes`, `covered_by_in_flight_rescan`,
`escalated_to_full_rescan`, or a `rejected_` code). Re-scanning only
reads the file system, so Read-Only Mode never blocks it.

`status --diagnostics` is an explicit, path-free performance snapshot.
It requires Settings > Advanced > Developer Diagnostics > Enable debug
diagnostics, and reports bounded queue pressure, presentation coalescing
and render timing. Successful `scan abort` replies include
`operationDurationMilliseconds` and the target's terminal state.

`viewer diagnostics ROOT` is a local developer control gated by the same
debug setting. It reports the exact root, an opaque actor identity, scan
generation and estimate, selected and published viewer state, a
path-free viewer estimate and the process's physical footprint.
`--visualization KIND` selects a visualisation and awaits its
publication; `--close` captures the runtime after closing when it stays
retained, else the last values before closing, labelled as a fallback.
Estimated byte counts are models, never physical deltas.

`diagnostics export` is a path-free snapshot meant to be shared with
support — aggregate lifecycle and Watch state and, with debug
diagnostics enabled, bounded pipeline and render counters. It never
contains scan roots, volume names, file names, unreadable paths, raw
errors or analytics payloads, and its JSON output may be redirected to a
file. It leads with `appVersion` and `appBuild`; `quorrel --version` (or
`version`) answers the same question offline — without a running app.

Examples:
  quorrel query --root / --file large-files.json --limit 200 --files-only --json
  cat large-files.json | quorrel find --root / --stdin --json)";

// A command group such as `watch` has a row beside those of its subcommands, which answers when
// the second word is absent or unknown: `watch pause --help` shows the row for `watch`. Selection
// looks at tokens alone, so `find` needs a full row of its own although its options repeat those
// of `query`.
const std::vector<SubcommandHelp>& subcommandHelpTable() {
  // Built on the first call, once even if threads race, and kept until the program ends, so
  // pointers to rows stay valid. Row order has no effect on the choice while no two rows share the
  // same tokens.
  static const std::vector<SubcommandHelp> table{
      {{"help"}, "quorrel help | quorrel --help | quorrel -h", {}, "quorrel help"},
      {{"version"}, "quorrel version | quorrel --version", {}, "quorrel version --json"},
      {{"schema"}, "quorrel schema --json", {"--json   print the machine-readable command schema (text output prints the usage)"}, "quorrel schema --json"},
      {{"health"}, "quorrel health", {}, "quorrel health --json"},
      {{"diagnostics"}, "quorrel diagnostics export", {"export   path-free snapshot of the app's state to share with support"}, "quorrel diagnostics export --json > quorrel-diagnostics.json"},
      {{"diagnostics", "export"}, "quorrel diagnostics export", {}, "quorrel diagnostics export --json > quorrel-diagnostics.json"},
      {{"volumes"}, "quorrel volumes", {"--verbose   include per-path unreadable/exclusion detail"}, "quorrel volumes --json"},
      {{"scans"}, "quorrel scans", {"--verbose   include per-path unreadable/exclusion detail"}, "quorrel scans --json"},
      {{"status"}, "quorrel status [--root ROOT] [--watch SECONDS] [--diagnostics]", {"--root ROOT        exact volume or directory root; omit to report every root", "--watch SECONDS    repeat the request every 0.1-60 seconds until failure", "--diagnostics      include path-free performance counters (requires Debug setting)", "--verbose          include per-path unreadable/exclusion detail"}, "quorrel status --root / --watch 1 --json"},
      {{"updates"}, "quorrel updates status", {"status   report Direct update availability and relaunch readiness"}, "quorrel updates status --json"},
      {{"updates", "status"}, "quorrel updates status", {}, "quorrel updates status --json"},
      {{"query"}, "quorrel query --root ROOT (--file QUERY.json | --stdin) [--limit N] [--files-only]", {"--root ROOT     exact root of a finished or running scan; discover with `quorrel volumes --json`", "--file PATH     read InvestigationQuery JSON from a file", "--stdin         read InvestigationQuery JSON from standard input", "--limit N       override maximumResults after decoding (1-10000)", "--files-only    AND a nodeKind:file filter into the query (size predicates match directories too)"}, "quorrel query --root / --file large-files.json --limit 200 --files-only --json"},
      {{"find"}, "quorrel find --root ROOT (--file QUERY.json | --stdin) [--limit N] [--files-only]", {"--root ROOT     exact root of a finished or running scan; discover with `quorrel volumes --json`", "--file PATH     read InvestigationQuery JSON from a file", "--stdin         read InvestigationQuery JSON from standard input", "--limit N       override maximumResults after decoding (1-10000)", "--files-only    AND a nodeKind:file filter into the query (size predicates match directories too)"}, "cat large-files.json | quorrel find --root / --stdin --files-only --json"},
      {{"duplicates"}, "quorrel duplicates start|status|results|cancel --root ROOT [options]", {"start    --root ROOT [--minimum-size BYTES]", "status   --root ROOT", "results  --root ROOT [--limit N] [--cursor TOKEN]", "cancel   --root ROOT"}, "quorrel duplicates start --root \"$HOME/Projects\" --minimum-size 1048576 --json"},
      {{"duplicates", "start"}, "quorrel duplicates start --root ROOT [--minimum-size BYTES]", {"--root ROOT            exact root with a complete scan", "--minimum-size BYTES   skip candidates smaller than this logical size"}, "quorrel duplicates start --root \"$HOME/Projects\" --minimum-size 1048576 --json"},
      {{"duplicates", "status"}, "quorrel duplicates status --root ROOT", {"--root ROOT   exact root with a running or completed duplicate analysis"}, "quorrel duplicates status --root \"$HOME/Projects\" --json"},
      {{"duplicates", "results"}, "quorrel duplicates results --root ROOT [--limit N] [--cursor TOKEN]", {"--root ROOT      exact root with a completed duplicate analysis", "--limit N        page size, 1-500", "--cursor TOKEN   opaque continuation token from a previous page's nextCursor"}, "quorrel duplicates results --root \"$HOME/Projects\" --limit 100 --json"},
      {{"duplicates", "cancel"}, "quorrel duplicates cancel --root ROOT", {"--root ROOT   exact root with a running duplicate analysis"}, "quorrel duplicates cancel --root \"$HOME/Projects\" --json"},
      {{"scan"}, "quorrel scan start|abort ROOT [options]", {"start   ROOT [--watch] [--no-open]", "abort   ROOT"}, "quorrel scan start / --json"},
      {{"scan", "start"}, "quorrel scan start ROOT [--watch] [--no-open]", {"--watch     enable live monitoring (inotify) instead of a snapshot", "--no-open   run headlessly without opening a viewer window"}, "quorrel scan start \"$HOME/Projects\" --no-open --json"},
      {{"scan", "abort"}, "quorrel scan abort ROOT", {}, "quorrel scan abort / --json"},
      {{"watch"}, "quorrel watch start|stop ROOT | quorrel watch performance", {"start ROOT    begin inotify live monitoring", "stop ROOT     stop live monitoring and return to a snapshot", "performance   report rolling per-volume watch event/work telemetry"}, "quorrel watch start / --json"},
      {{"watch", "start"}, "quorrel watch start ROOT", {}, "quorrel watch start / --json"},
      {{"watch", "stop"}, "quorrel watch stop ROOT", {}, "quorrel watch stop / --json"},
      {{"watch", "performance"}, "quorrel watch performance", {}, "quorrel watch performance --json"},
      {{"viewer"}, "quorrel viewer open ROOT | quorrel viewer diagnostics ROOT [options]", {"open ROOT          open a viewer window on an exact scan root", "diagnostics ROOT   report that root's viewer for developers (requires Debug setting)"}, "quorrel viewer open / --json"},
      {{"viewer", "open"}, "quorrel viewer open ROOT", {}, "quorrel viewer open / --json"},
      {{"viewer", "diagnostics"}, "quorrel viewer diagnostics ROOT [--visualization KIND | --close] [--timeout SECONDS]", {"--visualization KIND   select treemap, sunburst, leaderboard, columns, heatmap, or growth", "--close                close the viewer; reports a post-close runtime or a labelled pre-close fallback if released", "--timeout SECONDS      publication deadline from 0.1 through 120 (default 30)"}, "quorrel viewer diagnostics / --visualization treemap --timeout 30 --json"},
      {{"rescan"}, "quorrel rescan PATH [--root ROOT]", {"PATH            exact file or folder inside an active scan", "--root ROOT     scan root to use; omit to infer the innermost scan containing PATH"}, "quorrel rescan \"$HOME/Projects/build\" --json"},
      {{"refresh-rate"}, "quorrel refresh-rate get | quorrel refresh-rate set RATE", {"RATE is one of: fast, medium, standard, relaxed, slow"}, "quorrel refresh-rate set relaxed --json"},
      {{"refresh-rate", "get"}, "quorrel refresh-rate get", {}, "quorrel refresh-rate get --json"},
      {{"refresh-rate", "set"}, "quorrel refresh-rate set RATE", {"RATE is one of: fast, medium, standard, relaxed, slow"}, "quorrel refresh-rate set relaxed --json"},
      {{"safe-mode"}, "quorrel safe-mode status|enable|disable | quorrel safe-mode check OPERATION", {"OPERATION is one of: reveal, move-to-trash, delete, compress, restore-from-trash"}, "quorrel safe-mode check delete --json"},
      {{"safe-mode", "status"}, "quorrel safe-mode status", {}, "quorrel safe-mode status --json"},
      {{"safe-mode", "enable"}, "quorrel safe-mode enable", {}, "quorrel safe-mode enable --json"},
      {{"safe-mode", "disable"}, "quorrel safe-mode disable", {}, "quorrel safe-mode disable --json"},
      {{"safe-mode", "check"}, "quorrel safe-mode check OPERATION", {"OPERATION is one of: reveal, move-to-trash, delete, compress, restore-from-trash"}, "quorrel safe-mode check delete --json"},
      {{"analytics"}, "quorrel analytics status|inspect|enable|disable|clear-local-history", {"status                info status/queue snapshot", "inspect               [--state pending|sent|all] [--limit 1-100]", "enable / disable      change collection setting", "clear-local-history   remove queued/recent local history"}, "quorrel analytics status --json"},
      {{"analytics", "status"}, "quorrel analytics status", {}, "quorrel analytics status --json"},
      {{"analytics", "inspect"}, "quorrel analytics inspect [--state pending|sent|all] [--limit N]", {"--state pending|sent|all   defaults to all", "--limit N                  1-100, defaults to 20"}, "quorrel analytics inspect --state pending --limit 50 --json"},
      {{"analytics", "enable"}, "quorrel analytics enable", {}, "quorrel analytics enable --json"},
      {{"analytics", "disable"}, "quorrel analytics disable", {}, "quorrel analytics disable --json"},
      {{"analytics", "clear-local-history"}, "quorrel analytics clear-local-history", {}, "quorrel analytics clear-local-history --json"},
  };
  return table;
}

// Compares exactly, so `--help=scan` is an ordinary word. The bare word `help` is not matched
// either: it is a command with a row of its own.
bool isHelpWord(std::string_view word) { return word == "--help" || word == "-h"; }

// True when the row's tokens are the leading words, in order and with the same case. What follows
// them is ignored, so `scan start / --no-open` matches both `scan` and `scan start`. An option
// typed before the command, such as `--root`, blocks every row, because it is the first word
// compared.
bool namesEntry(const std::vector<std::string>& words, const SubcommandHelp& entry) {
  // The length test refuses a row longer than the command line: for the single word `viewer`, the
  // row `viewer open` fails at 1 >= 2. The words are then cut to the row's length, because equal
  // is false for ranges of different lengths.
  return words.size() >= entry.tokens.size() && std::ranges::equal(entry.tokens, words | std::views::take(entry.tokens.size()));
}

// Gives blocks parted by blank lines and no final newline. For `scan abort`, which has no options,
// the result is "Usage: quorrel scan abort ROOT", a blank line, "Example:" and the indented
// "quorrel scan abort / --json".
std::string rendered(const SubcommandHelp& entry) {
  std::string text = "Usage: " + std::string(entry.usage);
  // A row without options skips the heading too, which would otherwise stand over nothing.
  if (!entry.options.empty()) {
    text += "\n\nOptions:";
    for (const auto option : entry.options) {
      // The break comes before each option, so the last one leaves none behind and the gap before
      // the example is one blank line with or without options.
      text += "\n  " + std::string(option);
    }
  }
  return text + "\n\nExample:\n  " + std::string(entry.example);
}

}  // namespace

// Views a literal with static storage, so the caller may keep the result for the whole run and has
// nothing to free.
std::string_view usage() { return usageText; }

// A help word counts at any position, even where an option's value would stand, so `query --file
// -h` asks for help too. Nothing is returned for two reasons, no help word or no matching row, and
// the result does not tell which. A lone `--help` falls under the second, as it leaves no words to
// match.
std::optional<std::string> forCommand(const std::vector<std::string>& words) {
  // An empty command line leaves here as well, since none_of is true for no words.
  if (std::ranges::none_of(words, isHelpWord)) {
    return std::nullopt;
  }
  std::vector<std::string> rest;
  // The caller's list keeps its help words. The order of the rest is kept, so `duplicates --help
  // results` becomes `duplicates results`; with the flag left in, only the row `duplicates` would
  // match.
  std::ranges::copy_if(words, std::back_inserter(rest), [](const std::string& word) { return !isHelpWord(word); });
  // Points into the static table; null means that no row has matched so far.
  const SubcommandHelp* best = nullptr;
  // Goes through the whole table, since a longer match may follow a shorter one. For `duplicates
  // start --root /`, `duplicates` is taken first with one token, `duplicates start` replaces it
  // with two, and `duplicates status` fails on its second word. Two rows of the same length can
  // both match only if their tokens are identical.
  for (const auto& entry : subcommandHelpTable()) {
    // Strictly more tokens: among equals the earlier entry wins.
    if (namesEntry(rest, entry) && (best == nullptr || entry.tokens.size() > best->tokens.size())) {
      best = &entry;
    }
  }
  // An unknown first word ends here; the result is then empty and not the general usage text.
  if (best == nullptr) {
    return std::nullopt;
  }
  return rendered(*best);
}

}  // namespace quorrel::HelpText
