#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "Quorrel/agesize/AgeSizeAnalysisReport.h"

class QListWidget;
class QMenu;

namespace quorrel {

// A titled list of outstanding files (name over path, a figure at the end). Selecting a row
// reveals the file in the viewer without a history entry; Return or a double-click reveals it
// with one; the context menu is the viewer's item menu.
class AgeSizeOutlierList final : public QWidget {
 public:
  struct Actions {
    std::function<void(const std::string& path, bool suppressHistory)> reveal;
    std::function<QMenu*(const std::string& path, QWidget* parent)> makeItemMenu;  // none: no menu
  };
  static constexpr int minimumListHeight = 190;

  AgeSizeOutlierList(const QString& title, Actions actions, QWidget* parent = nullptr);

  // New rows start with no selection.
  void setRows(const std::vector<AgeSizeOutlierRow>& rows);
  QListWidget* list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string selectedPath() const;

  Actions actions_;
  QListWidget* list_ = nullptr;
  bool replacingRows_ = false;
};

}  // namespace quorrel
