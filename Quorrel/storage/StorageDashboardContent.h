#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// Which of its three states the storage window shows: a result wins over a read in progress, so
// a refresh keeps the last result on screen.
enum class StorageDashboardContent { summary, loading, unavailable };

StorageDashboardContent storageDashboardContent(bool hasResult, bool isLoading);

struct StorageDashboardTexts {
  static constexpr std::string_view title = "Storage Accounting";
  static constexpr std::string_view subtitle = "Checks scanned data against the filesystem's capacity readings";
  static constexpr std::string_view guideHelp = "Answers common questions about every value on this page";
  static constexpr std::string_view refreshHelp = "Rereads capacity and restore points; does not rerun the file scan";
  static constexpr std::string_view loading = "Reading volume capacity\u2026";
  static constexpr std::string_view unavailableTitle = "Storage Data Unavailable";
  static constexpr std::string_view unavailableDescription =
      "Refresh to read this volume's current capacity information.";
};

// "Capacity sampled 09:41", from the sample's local time as the locale writes it; none without a
// sample.
std::optional<std::string> storageSampledLine(const std::optional<std::string>& localTime);

}  // namespace quorrel
