/*
 * Makes one row per visible section, read once at construction, and keeps the highlight in step
 * with the shared navigation state. Clicks and arrow keys go to that state, whose change signal
 * runs refresh() to mark the matching row.
 */
#include "Quorrel/settings/ui/SettingsSidebar.h"

#include <QVBoxLayout>

#include "Quorrel/settings/ui/SettingsSidebarRow.h"

namespace quorrel {

SettingsSidebar::SettingsSidebar(SettingsNavigationState& navigation, QWidget* parent)
    : QWidget(parent), navigation_(navigation) {
  setObjectName(QStringLiteral("settings.sidebar"));
  setFixedWidth(width);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 10, 8, 10);
  column->setSpacing(4);
  for (const SettingsSection section : navigation_.visibleSections()) {
    auto* row = new SettingsSidebarRow(section, this);
    QObject::connect(row, &QAbstractButton::clicked, this, [this, section] { navigation_.select(section); });
    row->arrowPressed = [this, section](bool up) {
      // An empty answer leaves the focus alone and returns false, so the row hands the key to its
      // base class.
      const auto next = navigation_.step(section, up ? SettingsNavigationState::Step::up : SettingsNavigationState::Step::down);
      if (next) {
        // this-> is needed because the local row hides the method. The focus reason is one for
        // which the new row draws its focus ring.
        this->row(*next)->setFocus(Qt::OtherFocusReason);
      }
      return next.has_value();
    };
    rows_.push_back(row);
    column->addWidget(row);
  }
  column->addStretch(1);
  selectionChanged_ = navigation_.selectionChanged.subscribe([this] { refresh(); });
  refresh();
}

SettingsSidebar::~SettingsSidebar() = default;

SettingsSidebarRow* SettingsSidebar::row(SettingsSection section) const {
  for (SettingsSidebarRow* row : rows_) {
    if (row->section() == section) {
      return row;
    }
  }
  return nullptr;
}

void SettingsSidebar::refresh() {
  for (SettingsSidebarRow* row : rows_) {
    row->setSelected(row->section() == navigation_.selectedSection());
  }
}

}  // namespace quorrel
