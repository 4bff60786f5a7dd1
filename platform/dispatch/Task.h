#pragma once

#include <functional>

namespace quorrel {

// A unit of work handed to a queue, a pool or a clock. Move-only, so that it can own what it
// needs (a promise, a unique_ptr, a channel end).
using Task = std::move_only_function<void()>;

}  // namespace quorrel
