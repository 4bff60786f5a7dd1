#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Quorrel/analytics/AnalyticsSpool.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Which lists of the analytics snapshot the inspector shows; the raw value is the segment's title.
enum class AnalyticsInspectorFilter { pending, recentlySent, all };

template <>
struct RawValueNames<AnalyticsInspectorFilter> {
  static constexpr std::array<std::string_view, 3> names{"Pending", "Recently Sent", "All"};
};

// One row of the analytics inspector: a spool item and the list it came from. Everything shown
// is derived on demand from the stored signal, which is never changed.
struct AnalyticsInspectorRecord {
  enum class State { pending, recentlySent };

  AnalyticsSpoolItem item;
  State state = State::pending;

  const Uuid& id() const { return item.eventID; }
  // The signal's "type" text, else "Unknown event" (unparseable, an array, no text "type").
  std::string eventName() const;
  // The stored signal as text, each ill-formed UTF-8 sequence shown as U+FFFD.
  std::string rawJSON() const;
  // Indented with sorted keys; rawJSON() when the signal does not parse.
  std::string prettyJSON() const;
  // "analytics-inspector.record." + state + "." + type, each as an identifier component.
  std::string accessibilityIdentifier() const;
  Timestamp displayDate() const { return item.acceptedAt.value_or(item.createdAt); }
  std::int64_t size() const { return static_cast<std::int64_t>(item.canonicalJSON.size()); }

  friend bool operator==(const AnalyticsInspectorRecord&, const AnalyticsInspectorRecord&) = default;
};

template <>
struct RawValueNames<AnalyticsInspectorRecord::State> {
  static constexpr std::array<std::string_view, 2> names{"Pending", "Recently Sent"};
};

// `text` with every character but letters, marks, digits, "-" and "_" as one "-", trimmed of
// "-" and "_" at both ends; "record" when nothing is left.
std::string analyticsInspectorIdentifierComponent(std::string_view text);

}  // namespace quorrel
