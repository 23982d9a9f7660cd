// main.cpp: kestrix_setup, the settings program: one window that edits the game's settings file.
#include <QApplication>
#include <QSurfaceFormat>

#include <cstdio>
#include <string>

#include "platform/game_files.h"
#include "platform/system.h"
#include "setup/mform.h"
#include "setup/preview.h"
#include "setup/startup.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      std::fputs("usage: kestrix_setup [--help | --version]\n"
                 "Opens the settings window for the game's kestrix.ini: the one in the folder it is\n"
                 "started in when that folder holds base/, otherwise $XDG_DATA_HOME/kestrix/kestrix.ini\n"
                 "(~/.local/share/kestrix/kestrix.ini). See kestrix_setup(6).\n",
                 stdout);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("kestrix_setup %s\n", KX_VERSION);
      return 0;
    }
  }
  // Before the first window: the window's compositing context and the preview's must agree.
  QSurfaceFormat::setDefaultFormat(setup::PreviewSurfaceFormat());
  QApplication app(argc, argv);

  // QApplication has set the locale from the environment; the language is chosen from that and
  // the settings file before any text of the window is made.
  const platform::GameFiles files = platform::LocateGameFiles();
  setup::UseLanguageOfSettings(files.settings, files.locale);

  // The shared modules report through the platform's boxes; here they open over the settings window.
  setup::ShowMessageBoxesInQt();

  // SDL is asked only for the display's modes; without a display the lists stay empty.
  const bool sdl = setup::StartDisplayQueries();

  setup::TMainForm form;
  form.OnClosed = [] { QCoreApplication::exit(0); };
  form.show();
  app.exec();

  if (sdl) platform::Shutdown();
  return 0;
}
