// language.h: which language the programs speak, chosen from the environment as gettext chooses
// it or named in the settings file, and the gettext catalog that speaks it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class Language : uint8_t { English, Russian };

// Reads one environment variable; null when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// The language gettext's rule gives, by the variables' values alone, so that a locale the machine
// has not generated counts as much as one it has. The locale is named by LC_ALL, else
// LC_MESSAGES, else LANG (the first that is set and not empty). None, "C" or "POSIX" is English,
// whatever LANGUAGE says. Otherwise a LANGUAGE list (colon-separated) stands in for the locale: its
// first entry that names a language the programs have decides, and with none of them the texts are
// the code's own, English. Without LANGUAGE the locale's language decides: Russian for "ru" (with
// or without a territory and a code set), English for everything else.
Language LanguageFromEnvironment(const EnvironmentReader& getenv);

// The value of `Language` in [Settings]: "en" and "ru" name a language (in any case); "auto",
// nothing, or anything else follows the environment.
Language ChooseLanguage(std::string_view setting, const EnvironmentReader& getenv);
// The process's own environment.
Language ChooseLanguage(std::string_view setting);

// "en" or "ru": the catalog's folder name, and the value the settings file stores.
std::string_view LanguageCode(Language language);

// The text domains: the game's texts, and the settings program's.
inline constexpr const char* kGameTexts = "kestrix";
inline constexpr const char* kSetupTexts = "kestrix_setup";

// Makes gettext answer from `language`'s catalog of `domain` under `locale_dir`
// (<locale_dir>/<code>/LC_MESSAGES/<domain>.mo), in UTF-8, whatever locales the machine has: the
// messages category runs in C.UTF-8, which every Debian system has, and LANGUAGE names the one
// catalog. Call it after anything that sets the locale from the environment (QApplication does).
// Without the catalog, texts stay as the code has them, in English.
void UseLanguage(Language language, const std::string& locale_dir, const char* domain = kGameTexts);

// The text in the language in use (gettext in the domain UseLanguage chose), UTF-8.
const char* Translate(const char* english);

}  // namespace platform
