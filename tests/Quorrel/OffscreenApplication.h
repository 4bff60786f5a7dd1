#pragma once

#include <QApplication>

#include <cstdlib>

namespace quorrel {

// One application for the whole test program, drawing offscreen; never destroyed, since Qt
// dislikes being torn down among the static destructors. Every test that needs Qt's GUI calls this.
inline void ensureOffscreenApplication() {
  static const QCoreApplication* application = [] {
    if (QCoreApplication::instance() != nullptr) {
      return QCoreApplication::instance();
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "quorrel_app_tests";
    static char* argv[] = {name, nullptr};
    return static_cast<QCoreApplication*>(new QApplication(argc, argv));
  }();
  (void)application;
}

}  // namespace quorrel
