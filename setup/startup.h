// startup.h: what the settings program sets up around its window: its language, message boxes in
// Qt, and SDL for the display's modes only.
#pragma once

#include <string>

#include <QMessageBox>

#include "platform/language.h"
#include "platform/message_box.h"

namespace setup {

// Makes the program speak the language that `Language` in [Settings] of the settings file at
// `settingsPath` names, or the environment's when it says "auto" or nothing (platform::ChooseLanguage):
// the program's own texts from its catalog under `localeDir`, and Qt's (the standard buttons of a
// message box, a text field's menu) from Qt's own Russian translations when those are installed.
// Call it once QApplication exists, since that sets the locale from the environment, and before
// the window is built, whose texts are translated as it is made. Returns the language chosen.
platform::Language UseLanguageOfSettings(const std::string& settingsPath, const std::string& localeDir);

// The Qt icon for a box of this kind: an error, a warning or a notice; none for a plain box.
QMessageBox::Icon BoxIconFor(platform::MessageIcon icon);

// Routes the shared modules' message boxes to Qt boxes over the settings window (each text is also
// written to standard error, in case no dialog can open).
void ShowMessageBoxesInQt();

// Starts SDL to list the display's modes, leaving the screen saver to run as it would: the settings
// program is not a game. False without a display; the lists then stay empty.
bool StartDisplayQueries();

}  // namespace setup
