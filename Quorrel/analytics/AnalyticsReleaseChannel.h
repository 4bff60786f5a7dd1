#pragma once

namespace quorrel {

// The release channel reported with analytics: the build's distribution, or `test` when
// analytics runs under test.
enum class AnalyticsReleaseChannel { development, test, direct, appStore };

}  // namespace quorrel
