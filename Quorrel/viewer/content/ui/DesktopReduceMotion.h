#pragma once

#include <QObject>

#include <functional>

namespace quorrel {

// Asks the desktop portal, without waiting, whether the desktop has its animations switched off
// (org.gnome.desktop.interface enable-animations). `answered(true)` means reduce motion; it runs
// on the main thread while `context` lives, and not at all without an answer: motion stays on.
void readDesktopReduceMotion(QObject* context, std::function<void(bool reduceMotion)> answered);

}  // namespace quorrel
