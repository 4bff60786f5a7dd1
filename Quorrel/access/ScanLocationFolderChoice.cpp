/*
 * Posts the folder panel's result to the main queue, tries to open the folder there and calls one
 * of two continuations.
 */
#include "Quorrel/access/ScanLocationFolderChoice.h"

#include <utility>

namespace quorrel {

void ScanLocationFolderChoice::complete(Executor& mainQueue, std::optional<std::string> folder,
                                        std::function<void()> onNoFolder, Open open, std::function<void()> onOpened) {
  mainQueue.post([folder = std::move(folder), onNoFolder = std::move(onNoFolder), open = std::move(open),
                  onOpened = std::move(onOpened)] {
    // A missing `open` counts as no folder, since calling an empty std::function would throw.
    if (!folder || !open) {
      if (onNoFolder) {
        onNoFolder();
      }
      return;
    }
    open(*folder, [onNoFolder, onOpened](bool opened) {
      const auto& next = opened ? onOpened : onNoFolder;
      if (next) {
        next();
      }
    });
  });
}

}  // namespace quorrel
