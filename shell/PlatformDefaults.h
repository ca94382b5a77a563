#pragma once
// Fills the empty members of an AppPlatform with the real implementations:
// the SDL sound device, the QSerialPort line, serial discovery, the desktop's
// URL handler, the Documents folder from QStandardPaths.

#include "shell/AppPlatform.h"

namespace platformdefaults {
AppPlatform Complete(AppPlatform platform);
}
