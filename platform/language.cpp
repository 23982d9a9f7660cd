// language.cpp: see language.h.
#include "platform/language.h"

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include "platform/ascii.h"

namespace platform {

namespace {

// The language part of a locale or LANGUAGE entry: "ru" of "ru_RU.UTF-8@latin", lower case.
std::string LanguagePart(std::string_view name) {
  std::string language;
  for (const char c : name) {
    if (c == '_' || c == '.' || c == '@') break;
    language += LowerAscii(c);
  }
  return language;
}

const char* Set(const EnvironmentReader& getenv, const char* name) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}


}  // namespace

Language LanguageFromEnvironment(const EnvironmentReader& getenv) {
  const char* locale = Set(getenv, "LC_ALL");
  if (locale == nullptr) locale = Set(getenv, "LC_MESSAGES");
  if (locale == nullptr) locale = Set(getenv, "LANG");
  if (locale == nullptr) return Language::English;
  const std::string_view name(locale);
  // gettext leaves LANGUAGE alone in the C locale, whose texts are the program's own.
  if (name == "C" || name == "POSIX") return Language::English;
  if (const char* list = Set(getenv, "LANGUAGE")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string language = LanguagePart(rest.substr(0, colon));
      if (language == "ru") return Language::Russian;
      if (language == "en") return Language::English;
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    // The list stands in for the locale: with no catalog of its languages, the code's own texts.
    return Language::English;
  }
  return LanguagePart(name) == "ru" ? Language::Russian : Language::English;
}

Language ChooseLanguage(std::string_view setting, const EnvironmentReader& getenv) {
  if (EqualsIgnoringAsciiCase(setting, "ru")) return Language::Russian;
  if (EqualsIgnoringAsciiCase(setting, "en")) return Language::English;
  return LanguageFromEnvironment(getenv);
}

Language ChooseLanguage(std::string_view setting) {
  return ChooseLanguage(setting, [](const char* name) { return static_cast<const char*>(::getenv(name)); });
}

std::string_view LanguageCode(Language language) { return language == Language::Russian ? "ru" : "en"; }

void UseLanguage(Language language, const std::string& locale_dir, const char* domain) {
  setlocale(LC_MESSAGES, "C.UTF-8");
  setenv("LANGUAGE", std::string(LanguageCode(language)).c_str(), 1);
  bindtextdomain(domain, locale_dir.c_str());
  bind_textdomain_codeset(domain, "UTF-8");
  // Setting the text domain also tells gettext to forget what it has looked up, which a change of
  // language needs.
  textdomain(domain);
}

const char* Translate(const char* english) { return gettext(english); }

}  // namespace platform
