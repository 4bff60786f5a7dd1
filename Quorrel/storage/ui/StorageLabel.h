#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace quorrel {

// A wrapping label of the storage window: its font `scale` times the standard size at `weight`,
// and in the secondary text colour when `secondary`.
QLabel* storageLabel(const QString& text, double scale, QFont::Weight weight, bool secondary, QWidget* parent);

}  // namespace quorrel
