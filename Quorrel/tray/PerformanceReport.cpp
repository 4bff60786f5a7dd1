/*
 * Turns span statistics into a fixed-width text table, stores it as a file named after the second
 * it was made, and deletes the oldest such files. Saving runs in a fixed order: build the text,
 * make the folder, write, then prune, so a failed write removes no earlier report. The file name
 * test ties saving to pruning: the name written must pass it, or the file would never be pruned.
 * Failures to create the folder or write come back as text for the user, while a pruning failure
 * is dropped.
 */
#include "Quorrel/tray/PerformanceReport.h"

#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/fs/AtomicFileWrite.h"

namespace quorrel {

namespace {

// Counts the report just written too, because pruning runs after the write.
constexpr std::size_t kReportsKept = 50;

// Pads but never cuts: text longer than its column stays whole and pushes the later columns to the
// right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

std::string printed(const char* format, double value) {
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), format, value);
  return buffer.data();
}

std::string localDateText(Timestamp date) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(date));
  // localtime_r fills this local struct, so no static buffer is shared with other threads.
  std::tm local{};
  localtime_r(&seconds, &local);
  std::array<char, 32> buffer{};
  std::strftime(buffer.data(), buffer.size(), "%Y-%m-%d %H:%M:%S", &local);
  return buffer.data();
}

std::string reportRow(const Instrumentation::SpanReport& span) {
  // These widths must match the header built in makePerformanceReport, and the durations must keep
  // the order of its titles.
  std::string row = padded(span.name, 36) + padded(formatSpanCount(span.count), 10);
  for (const std::chrono::nanoseconds duration : {span.total, span.mean, span.p50, span.p95, span.max}) {
    row += padded(formatSpanDuration(SpanDuration::of(duration)), 12);
  }
  return row;
}

struct ReportFile {
  std::string path;
  std::string name;
  Timestamp modified;
};

// Report files directly in `folder`, newest first (equal dates: names descending).
std::expected<std::vector<ReportFile>, FileError> reportFiles(const std::string& folder) {
  std::error_code error;
  std::filesystem::directory_iterator listing(folder, error);
  if (error) {
    return std::unexpected(FileError::fromErrno(error.value(), "list", folder));
  }
  std::vector<ReportFile> reports;
  for (const auto& entry : listing) {
    const std::string name = entry.path().filename().string();
    struct stat status {};
    // lstat looks at a link itself rather than its target, so a symbolic link fails the
    // regular-file test. A file that vanishes between listing and lstat is skipped, not reported
    // as an error.
    if (name.starts_with('.') || !isPerformanceReportFileName(name) || ::lstat(entry.path().c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
      continue;
    }
    const Timestamp modified{std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)};
    reports.push_back({entry.path().string(), name, modified});
  }
  // The name breaks ties so that files with equal dates are pruned in the same order on each run.
  std::ranges::sort(reports, [](const ReportFile& a, const ReportFile& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.name > b.name;
  });
  return reports;
}

}  // namespace

SpanDuration SpanDuration::of(std::chrono::nanoseconds duration) {
  // floor rounds towards minus infinity, so the remainder is never negative: -0.5 s becomes -1
  // second plus 5e17 attoseconds. The remainder stays under 1e9 ns, so the multiplication by 1e9
  // fits in 64 bits.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(duration);
  return {seconds.count(), (duration - seconds).count() * 1'000'000'000};
}

std::string formatSpanCount(std::int64_t count) {
  const std::string digits = std::to_string(count);
  if (digits.size() < 4) {
    return digits;
  }
  std::string text;
  for (std::size_t index = 0; index < digits.size(); ++index) {
    // A separator goes where the digits still to come form whole groups: in "12345" that is index
    // 2, with three left, giving "12_345".
    if (index > 0 && (digits.size() - index) % 3 == 0) {
      text += '_';
    }
    text += digits[index];
  }
  return text;
}

std::string formatSpanDuration(SpanDuration duration) {
  std::int64_t nanoseconds = 0;
  // 64-bit nanoseconds end near 9.2e9 seconds. For 10'000'000'000 seconds the product overflows
  // and the result is "10000000000s", without the fraction.
  if (__builtin_mul_overflow(duration.seconds, std::int64_t{1'000'000'000}, &nanoseconds) ||
      __builtin_add_overflow(nanoseconds, duration.attoseconds / 1'000'000'000, &nanoseconds)) {
    return std::to_string(duration.seconds) + "s";
  }
  const auto value = static_cast<double>(nanoseconds);
  // Zero and negative durations both print as "0s", so the units below see positive values only.
  if (nanoseconds <= 0) return "0s";
  if (nanoseconds < 1'000) return printed("%.0fns", value);
  if (nanoseconds < 1'000'000) return printed("%.1fµs", value / 1e3);
  if (nanoseconds < 1'000'000'000) return printed("%.2fms", value / 1e6);
  return printed("%.3fs", value / 1e9);
}

std::string makePerformanceReport(const std::vector<Instrumentation::SpanReport>& spans, Timestamp generatedAt) {
  std::vector<std::string> lines{"Quorrel Performance Report", "Generated " + localDateText(generatedAt),
                                 std::string(96, '='), ""};
  std::string header = padded("Span", 36) + padded("count", 10);
  for (const char* title : {"total", "mean", "p50", "p95", "max"}) {
    header += padded(title, 12);
  }
  lines.push_back(header);
  lines.emplace_back(96, '-');
  for (const auto& span : spans) {
    lines.push_back(reportRow(span));
  }
  if (spans.empty()) {
    lines.emplace_back("(no spans recorded)");
  }
  // The empty last line makes the joined text end in a newline, as the loop below puts none after
  // the final element.
  lines.emplace_back();
  std::string text;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    text += lines[index];
    if (index + 1 < lines.size()) {
      text += '\n';
    }
  }
  return text;
}

bool isPerformanceReportFileName(std::string_view name) {
  if (!name.starts_with("perf-") || !name.ends_with(".txt")) {
    return false;
  }
  // The prefix and suffix cannot overlap, so the name has at least nine characters here and the
  // length cannot wrap below zero.
  const std::string_view middle = name.substr(5, name.size() - 5 - 4);
  // all_of is true for an empty range, so the size test is what rejects "perf-.txt".
  return name.size() > 9 && std::ranges::all_of(middle, [](char c) { return c >= '0' && c <= '9'; });
}

std::expected<std::vector<std::string>, FileError> prunePerformanceReports(const std::string& folder,
                                                                           std::int64_t keeping) {
  auto reports = reportFiles(folder);
  if (!reports) {
    return std::unexpected(reports.error());
  }
  std::vector<std::string> removed;
  // A negative `keeping` counts as zero, which removes every report; cast unclamped, it would
  // become a huge number and remove none.
  const auto kept = static_cast<std::size_t>(std::max<std::int64_t>(keeping, 0));
  for (std::size_t index = kept; index < reports->size(); ++index) {
    const std::string& path = (*reports)[index].path;
    // Stops at the first failure. Files already unlinked stay gone, though the error does not name
    // them.
    if (::unlink(path.c_str()) != 0) {
      return std::unexpected(FileError::fromErrno(errno, "remove", path));
    }
    removed.push_back(path);
  }
  return removed;
}

PerformanceReportOutcome savePerformanceReport(const std::string& logsFolder,
                                               const std::vector<Instrumentation::SpanReport>& spans, Timestamp now) {
  const std::string text = makePerformanceReport(spans, now);
  std::error_code error;
  std::filesystem::create_directories(logsFolder, error);
  if (error || !std::filesystem::is_directory(logsFolder)) {
    // Without an error code the path exists as something other than a folder or is missing, and
    // ENOTDIR stands in as the cause.
    const int cause = error ? error.value() : ENOTDIR;
    return {"Could not create log directory",
            logsFolder + "\n" + FileError::fromErrno(cause, "create the folder", logsFolder).message()};
  }
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
  const std::string path = logsFolder + "/perf-" + std::to_string(seconds) + ".txt";
  if (const auto written = writeFileAtomically(path, text); !written) {
    return {"Could not write performance report", path + "\n" + written.error().message()};
  }
  (void)prunePerformanceReports(logsFolder, kReportsKept);  // a report that stays too long harms nothing
  return {"Performance report saved", path};
}

std::vector<Instrumentation::SpanReport> performanceReportSpanSource() { return {}; }

}  // namespace quorrel
