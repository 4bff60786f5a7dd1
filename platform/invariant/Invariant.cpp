/*
 * Prints the message with the source file and line to stderr, then aborts without running
 * destructors or exit handlers.
 */
#include "platform/invariant/Invariant.h"

#include <cstdio>
#include <cstdlib>

namespace quorrel {

void invariantFailure(const char* what, std::source_location where) noexcept {
  std::fprintf(stderr, "quorrel: invariant broken: %s (%s:%u)\n", what, where.file_name(),
               static_cast<unsigned>(where.line()));
  std::fflush(stderr);
  std::abort();
}

}  // namespace quorrel
