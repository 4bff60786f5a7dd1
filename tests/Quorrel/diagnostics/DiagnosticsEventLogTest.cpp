/*
 * Checks the diagnostics log by capturing what it writes to standard error and searching for the
 * expected line. An event is recorded with either an error, logged by family and code, or a bare
 * number, and the two differ in level.
 */
#include "Quorrel/diagnostics/DiagnosticsEventLog.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quorrel {
namespace {

// The action has to write before it returns, because the capture ends straight after it.
std::string captured(const auto& logAction) {
  ::testing::internal::CaptureStderr();
  logAction();
  return ::testing::internal::GetCapturedStderr();
}

TEST(DiagnosticsEvent, HasNineteenEventsWithTheirSnakeCaseNames) {
  const auto events = allCases<DiagnosticsEvent>();
  ASSERT_EQ(events.size(), 19u);
  // The first, twelfth and last names pin the order of the list, and the loop then takes every
  // name back to its event.
  EXPECT_EQ(rawValue(events[0]), "analytics_initialization_failed");
  EXPECT_EQ(rawValue(events[11]), "notification_authorization_failed");
  EXPECT_EQ(rawValue(events[18]), "growth_baseline_header_load_failed");
  for (DiagnosticsEvent event : events) {
    EXPECT_EQ(fromRawValue<DiagnosticsEvent>(rawValue(event)), event);
  }
}

TEST(DiagnosticsEventLog, WritesAnErrorWithItsFamilyAndCode) {
  // EACCES is 13, hence code=13 below. The path is there to prove that it stays out of the line.
  const FileError denied = FileError::fromErrno(EACCES, "create the folder", "/secret/path");
  const std::string line =
      captured([&] { DiagnosticsEventLog::record(DiagnosticsEvent::firstRunMarkerWriteFailed, DiagnosticsError::of(denied)); });
  EXPECT_NE(line.find(" error ca.norrick.Quorrel Diagnostics: event=first_run_marker_write_failed family=posix code=13\n"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find("secret"), std::string::npos) << "only the event, family and code are logged";
}

TEST(DiagnosticsEventLog, GivesOurOwnErrorsTheOtherFamily) {
  // The code is the enumerator's value, counted from zero: second gives 1 and third gives 2.
  enum class OwnError { first, second, third };
  EXPECT_EQ(DiagnosticsError::of(OwnError::third), (DiagnosticsError{DiagnosticsErrorFamily::other, 2}));
  const std::string line = captured(
      [] { DiagnosticsEventLog::record(DiagnosticsEvent::rootAuthorizationFailed, DiagnosticsError::of(OwnError::second)); });
  EXPECT_NE(line.find("event=root_authorization_failed family=other code=1\n"), std::string::npos) << line;
}

TEST(DiagnosticsEventLog, WritesACodeAtTheDefaultLevel) {
  // Zero is written out as code=0 and not treated as a missing code.
  const std::string line =
      captured([] { DiagnosticsEventLog::record(DiagnosticsEvent::cliServiceOwnershipDeferred, std::int64_t{0}); });
  EXPECT_NE(line.find(" notice ca.norrick.Quorrel Diagnostics: event=cli_service_ownership_deferred code=0\n"),
            std::string::npos)
      << line;
}

}  // namespace
}  // namespace quorrel
