#pragma once

#include <string>

namespace quorrel {

// A redraw duration as the status line and the Watch timing details write it: whole milliseconds
// below one second ("250 ms", and 0.9996 s still "1000 ms"), else tenths of seconds ("12.3 s").
// A negative or not-a-number duration reads as 0 ms.
std::string redrawDurationText(double seconds);

}  // namespace quorrel
