// startup.h: what the settings program sets up around its window: message boxes in Qt, and SDL
// for the display's modes only.
#pragma once

#include <QMessageBox>

#include "platform/message_box.h"

namespace setup {

// The Qt icon for a box of this kind: an error, a warning or a notice; none for a plain box.
QMessageBox::Icon BoxIconFor(platform::MessageIcon icon);

// Routes the shared modules' message boxes to Qt boxes over the settings window (each text is also
// written to standard error, in case no dialog can open).
void ShowMessageBoxesInQt();

// Starts SDL to list the display's modes, leaving the screen saver to run as it would: the settings
// program is not a game. False without a display; the lists then stay empty.
bool StartDisplayQueries();

}  // namespace setup
