// Files dropped on the window from a file manager: which dropped item is opened, and the window's
// drag-and-drop handlers that open it.
#pragma once

#include <QString>

class QMimeData;

namespace kotrel {

// The first dropped item that is a local, existing file (not a folder); empty when there is none.
QString dropped_file(const QMimeData* data);

}  // namespace kotrel
