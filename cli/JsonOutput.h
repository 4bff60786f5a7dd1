#pragma once

#include <string>
#include <string_view>

#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel::JsonOutput {

// `reply` as one line of compact JSON with sorted keys, shaped for `command` (the request's
// dotted name): "scans.list" carries its roots under "scans"; "health" and, without `verbose`,
// the safe-mode commands leave "volumes" out; without `verbose` the per-path and per-rule lists
// of every root's coverage are left out; "watch.performance" gains a "watchPerformance"
// summary; "version" is 2. Every "/" is written "\/". "{}" when the reply cannot be written.
std::string render(const QuorrelCLIResponse& reply, std::string_view command, bool verbose);

// The shaping of `render` applied to a reply's JSON object.
nlohmann::json shaped(nlohmann::json object, std::string_view command, bool verbose);

// Compact JSON with every "/" written "\/", and DEL and the C1 controls escaped as well so that
// no byte of the output can drive a terminal. Throws what the JSON writer throws on bad UTF-8.
std::string compactText(const nlohmann::json& json);

}  // namespace quorrel::JsonOutput
