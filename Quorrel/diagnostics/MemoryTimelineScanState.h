#pragma once

namespace quorrel {

// The state of one scan as the memory timeline marks it; only scanning counts as open.
enum class MemoryTimelineScanState { scanning, complete, aborted, unavailable, idle };

}  // namespace quorrel
