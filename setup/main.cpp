// main.cpp: kestrix_setup, the settings program: one window that edits the game's settings file.
#include <cstdio>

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
    const std::string captionUtf8 = platform::Cp1251ToUtf8(request.caption);
    const std::string textUtf8 = platform::Cp1251ToUtf8(request.text);
    // As everywhere else, the text also goes to standard error, in case no dialog can open.
    std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
    const QString caption = QString::fromStdString(captionUtf8);
    const QString text = QString::fromStdString(textUtf8);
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
