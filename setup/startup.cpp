// startup.cpp: see startup.h.
#include "setup/startup.h"

#include <cstdio>

#include "platform/system.h"
#include "platform/text_codec.h"

namespace setup {

QMessageBox::Icon BoxIconFor(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Error: return QMessageBox::Critical;
    case platform::MessageIcon::Warning: return QMessageBox::Warning;
    case platform::MessageIcon::Information: return QMessageBox::Information;
    case platform::MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

void ShowMessageBoxesInQt() {
  platform::SetMessageBoxSink([](const platform::MessageBoxRequest& request) {
    const std::string captionUtf8 = platform::Cp1251ToUtf8(request.caption);
    const std::string textUtf8 = platform::Cp1251ToUtf8(request.text);
    std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
    QMessageBox box(BoxIconFor(request.icon), QString::fromStdString(captionUtf8), QString::fromStdString(textUtf8));
    box.exec();
  });
}

bool StartDisplayQueries() { return platform::Init(platform::ScreenSaver::Leave); }

}  // namespace setup
