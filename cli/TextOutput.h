#pragma once

#include <string>
#include <string_view>

#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel::TextOutput {

// `reply` as lines for a person, without a final newline: a header with the code's title (or,
// for a refusal, the code and message), the reply's settings, each root's lines
// (VolumeStatusText), the Watch contract once, the analytics state, the diagnostics export, the
// update status, the analytics records, the query's matches (size, kind, path; tab-separated), the
// query's validation errors, the duplicate analysis with its groups' paths, the
// watch summary of "watch.performance" and, with `verbose`, the answering instance. Every text
// that comes from the reply is escaped so that it cannot drive the terminal.
std::string render(const QuorrelCLIResponse& reply, std::string_view command, bool verbose);

}  // namespace quorrel::TextOutput
