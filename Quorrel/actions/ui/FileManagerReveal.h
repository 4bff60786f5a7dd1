#pragma once

#include <string>
#include <vector>

#include <QUrl>

namespace quorrel {

// Shows the item at `path` selected in the desktop's file manager (org.freedesktop.FileManager1
// ShowItems on the session bus, given two seconds to answer) without waiting for it; where no file
// manager answers, opens the item's folder instead. On the Qt main thread, whose event loop hears
// the answer and opens the folder.
void revealInFileManager(const std::string& path);
// The same for items of one folder, shown together in one file-manager window.
void revealItemsInFileManager(const std::vector<std::string>& paths);
// The same from any thread: posted to the main queue. What the app hands the action service.
void postRevealInFileManager(const std::string& path);

// The file URL of `path` with its exact bytes percent-encoded, so that a name that is not UTF-8
// reaches the file manager unchanged.
QUrl fileManagerURL(const std::string& path);

}  // namespace quorrel
