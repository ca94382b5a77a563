#pragma once
// Fills the empty members of an AppPlatform with the real implementations:
// the SDL sound device, the QSerialPort line, serial discovery, the desktop's
// URL handler, the Documents folder from QStandardPaths.

#include "shell/AppPlatform.h"

#include <memory>

class ISerialKeyFactory;

namespace platformdefaults {
AppPlatform Complete(AppPlatform platform);
// The platform's serial key input as the key choice asks for it: the port
// name is resolved inside the device folder; none where the platform has no
// serial key input.
std::unique_ptr<ISerialKeyFactory> SerialKeys(const AppPlatform &platform);
}
