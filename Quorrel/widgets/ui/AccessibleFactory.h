#pragma once

#include <QAccessible>

#include <mutex>

namespace quorrel {

// Makes `Accessible` the interface of every `Widget`; once per process, before the first one is
// asked for its accessible.
template <class Widget, class Accessible>
void installAccessibleFactory() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
      auto* widget = dynamic_cast<Widget*>(object);
      return widget != nullptr ? new Accessible(widget) : nullptr;
    });
  });
}

}  // namespace quorrel
