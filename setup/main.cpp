// main.cpp: kestrix_setup, the settings program: one window that edits the game's settings file.
#include <QApplication>
#include <QMessageBox>
#include <QSurfaceFormat>

#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/text_codec.h"
#include "setup/mform.h"
#include "setup/preview.h"

int main(int argc, char** argv) {
  // Before the first window: the window's compositing context and the preview's must agree.
  QSurfaceFormat::setDefaultFormat(setup::PreviewSurfaceFormat());
  QApplication app(argc, argv);

  // The shared modules report through the platform's boxes; here they open over the settings window.
  platform::SetMessageBoxSink([](const platform::MessageBoxRequest& request) {
    const QString caption = QString::fromStdString(platform::Cp1251ToUtf8(request.caption));
    const QString text = QString::fromStdString(platform::Cp1251ToUtf8(request.text));
    QMessageBox box(request.icon == platform::MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    caption, text);
    box.exec();
  });

  // SDL is asked only for the display's modes; without a display the lists stay empty.
  const bool sdl = platform::Init();

  setup::TMainForm form;
  form.OnClosed = [] { QCoreApplication::exit(0); };
  form.show();
  app.exec();

  if (sdl) platform::Shutdown();
  return 0;
}
