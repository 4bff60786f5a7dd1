// Compiled as the app's model library compiles its own files; this must fail, since that library
// stays free of Qt.
#include <QObject>
