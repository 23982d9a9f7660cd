// startup.cpp: see startup.h.
#include "setup/startup.h"

#include <cstdio>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "platform/paths.h"
#include "platform/settings_table.h"
#include "platform/system.h"
#include "platform/text_codec.h"
#include "setup/settings_file.h"

namespace setup {

namespace {

// Qt's own texts in Russian, or in English as Qt has them. A later call replaces what an earlier
// one installed, so the tests can speak one language after another in one process.
void UseQtTranslations(platform::Language language) {
  static QPointer<QTranslator> installed;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  if (language != platform::Language::Russian) return;
  // Owned by the application, so it goes when the application does.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Without Qt's catalog the standard buttons stay in English; the program's own texts do not
    // depend on it.
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
}

}  // namespace

platform::Language UseLanguageOfSettings(const std::string& settingsPath, const std::string& localeDir) {
  const platform::SettingInfo& info = platform::GetSetting(platform::Setting::Language);
  // The game finds its file whatever its case, and so must the language be read from that file.
  const TSettingsFile file(platform::ResolvePath(settingsPath));
  const std::string setting = file.ReadString(platform::kSettingsSection, info.key, info.setupDefault);
  const platform::Language language = platform::ChooseLanguage(setting);
  platform::UseLanguage(language, localeDir, platform::kSetupTexts);
  UseQtTranslations(language);
  return language;
}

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
