#pragma once

namespace quorrel {

// Brings the app forward when it leaves the tray-only mode: its active window, else its first
// visible one, is raised and activated. Nothing to do when no window shows.
void activateFrontWindow();

}  // namespace quorrel
