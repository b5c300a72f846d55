// Files dropped on the window from a file manager: which dropped item is opened, and the window's
// drag-and-drop handlers that open it.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace kotrel {

// The dropped items that are local, existing files (not folders), in order.
QStringList dropped_files(const QMimeData* data);

}  // namespace kotrel
