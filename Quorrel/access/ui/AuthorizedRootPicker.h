#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QFileDialog;

namespace quorrel {

// Asks the user for a folder or volume to grant: the user's own choice in this chooser is what
// lets the app remember the location. A replaceable function, so that whoever grants through it
// can be tested with a fake.
struct AuthorizedRootPicker {
  static constexpr std::string_view title = "Authorize a Folder or Volume";
  static constexpr std::string_view message = "Choose a folder or mounted volume for Quorrel to scan and watch.";
  static constexpr std::string_view prompt = "Authorize";

  // Given the folder to open in (or none, for the chooser's own choice), gives the chosen
  // location unchecked, or none when the user cancels. Runs modally on the main thread.
  std::function<std::optional<std::string>(const std::optional<std::string>& startingAt)> choose;

  // The picker that runs runOpenPanel.
  static AuthorizedRootPicker system();

  // Runs the chooser set up by configure; the chosen path as the file system's bytes.
  static std::optional<std::string> runOpenPanel(const std::optional<std::string>& startingAt);

  // Makes `dialog` the chooser: Qt's own dialog rather than the desktop's, so that the message
  // line shows; folders only, one of them, no new folders; opening in `startingAt` when given.
  static void configure(QFileDialog& dialog, const std::optional<std::string>& startingAt);
};

}  // namespace quorrel
