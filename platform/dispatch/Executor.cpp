/*
 * Holds the out-of-line definition of the interface's virtual destructor.
 */
#include "platform/dispatch/Executor.h"

namespace quorrel {

Executor::~Executor() = default;

}  // namespace quorrel
