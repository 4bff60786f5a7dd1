#include "Quorrel/widgets/ui/FontDatabaseLoad.h"

#include <QFontDatabase>
#include <QStringList>

#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {

// Asking for the family list makes Qt fill its font database; the result is dropped.
void loadFontDatabaseInBackground() {
  ComputeExecutor::shared().post([] { QFontDatabase::families(); });
}

}  // namespace quorrel
