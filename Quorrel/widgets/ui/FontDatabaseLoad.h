#pragma once

namespace quorrel {

// Starts reading the system's font configuration on a compute thread, so that the first window's
// text does not wait for it on the main queue (it takes 10-20 ms). Called once at launch, after the
// application is made; text laid out before it ends waits for it under the toolkit's own lock.
void loadFontDatabaseInBackground();

}  // namespace quorrel
