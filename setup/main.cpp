// main.cpp: kestrix_setup, the settings program: one window that edits the game's settings file.
#include <QApplication>
#include <QSurfaceFormat>

#include "platform/system.h"
#include "setup/mform.h"
#include "setup/preview.h"
#include "setup/startup.h"

int main(int argc, char** argv) {
  // Before the first window: the window's compositing context and the preview's must agree.
  QSurfaceFormat::setDefaultFormat(setup::PreviewSurfaceFormat());
  QApplication app(argc, argv);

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
