#pragma once

#include <chrono>

#include "Quorrel/analytics/AnalyticsContext.h"
#include "Quorrel/analytics/AnalyticsEncoder.h"

namespace quorrel::testing {

// A context the schema accepts, as a Linux x86-64 development build would report it.
inline AnalyticsContext validAnalyticsContext() {
  AnalyticsContext context;
  context.appID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  context.installationIDHash = installationIDHash(*Uuid::fromText("11111111-2222-3333-4444-555555555555"));
  context.appVersion = "1.4.2";
  context.appBuild = "0042";
  context.releaseChannel = AnalyticsReleaseChannel::direct;
  context.systemMajorVersion = 6;
  context.systemMinorVersion = 1;
  context.systemPatchVersion = 0;
  context.architecture = "x86_64";
  context.isTest = false;
  return context;
}

inline Timestamp timestampAtSeconds(double seconds) {
  return Timestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

// The signal of `event` at `secondsSince1970` under the valid context; fails the test when it
// does not encode.
inline EncodedAnalyticsEvent encodedSignal(const AnalyticsEvent& event, const Uuid& eventID,
                                           double secondsSince1970 = 1'765'800'000) {
  auto encoded =
      AnalyticsEncoder::encode(event, validAnalyticsContext(), eventID, timestampAtSeconds(secondsSince1970));
  EXPECT_TRUE(encoded) << (encoded ? "" : encoded.error().message());
  return encoded ? *encoded : EncodedAnalyticsEvent{};
}

}  // namespace quorrel::testing
