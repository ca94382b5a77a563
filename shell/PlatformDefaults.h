#pragma once
// Fills the empty members of an AppPlatform with the real implementations:
// the SDL sound device, the QSerialPort line, serial discovery, the desktop's
// URL handler, the Documents folder from QStandardPaths, the manual page.

#include "shell/AppPlatform.h"

#include <QString>
#include <memory>

class ISerialKeyFactory;

namespace platformdefaults {
AppPlatform Complete(AppPlatform platform);
// The platform's serial key input as the key choice asks for it: the port
// name is resolved inside the device folder; none where the platform has no
// serial key input.
std::unique_ptr<ISerialKeyFactory> SerialKeys(const AppPlatform &platform);
// The manual page telvaro(1) that belongs to the program in programDir: the
// one installed beside it (bin/../share/man/man1), else the one the build
// wrote beside it (packaging/ in the build folder); "" when neither exists.
QString ManualPageBeside(const QString &programDir);
// The manual as plain text, 80 columns: the page beside the program, else
// whatever man finds for telvaro; "" when there is none.
QString ManualText(const QString &programDir);
}  // namespace platformdefaults
