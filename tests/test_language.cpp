// test_language.cpp: the language the programs speak, from the environment as gettext reads it and
// from the settings file, and the catalog that speaks it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/language.h"

namespace {

using platform::Language;

// One scenario for ChooseLanguage. `what` labels a failure, `environment` holds the only variables
// the lookup can see, `setting` is the settings-file value, and `expected` is the language that
// must come out.
struct Case {
  const char* what;
  std::map<std::string, std::string> environment;
  const char* setting;
  Language expected;
};

TEST(Language, FollowsTheEnvironmentAsGettextDoesUnlessTheSettingsNameOne) {
  const Language ru = Language::Russian, en = Language::English;
  // In these cases an empty setting, "auto" and an unknown name like "klingon" all fall through to
  // the environment, while "en", "ru" and "RU" override it in either letter case.
  const Case cases[] = {
      {"nothing set", {}, "", en},
      {"an English desktop", {{"LANG", "en_US.UTF-8"}}, "", en},
      {"a Russian desktop", {{"LANG", "ru_RU.UTF-8"}}, "", ru},
      // The machine here generates no locale but C; only the name counts.
      {"a Russian locale not generated here", {{"LANG", "ru_RU.UTF-8"}}, "auto", ru},
      {"Russian without territory or code set", {{"LANG", "ru"}}, "", ru},
      {"Belarusian is not Russian", {{"LANG", "be_BY.UTF-8"}}, "", en},
      {"German falls back to the English texts", {{"LANG", "de_DE.UTF-8"}}, "", en},
      {"the C locale", {{"LANG", "C"}}, "", en},
      {"POSIX", {{"LC_ALL", "POSIX"}, {"LANG", "ru_RU.UTF-8"}}, "", en},
      {"LC_ALL over LANG", {{"LC_ALL", "ru_RU.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "", ru},
      {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, "", en},
      {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "", en},
      {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LANG", "ru_RU.UTF-8"}}, "", ru},
      {"LANGUAGE over the locale", {{"LANGUAGE", "ru"}, {"LANG", "en_US.UTF-8"}}, "", ru},
      {"LANGUAGE's first language we have", {{"LANGUAGE", "de:fr:ru_RU:en"}, {"LANG", "en_US.UTF-8"}}, "", ru},
      {"LANGUAGE naming English first", {{"LANGUAGE", "en_GB:ru"}, {"LANG", "ru_RU.UTF-8"}}, "", en},
      {"LANGUAGE without a language we have", {{"LANGUAGE", "de:fr"}, {"LANG", "ru_RU.UTF-8"}}, "", en},
      {"LANGUAGE is ignored in the C locale", {{"LANGUAGE", "ru"}, {"LANG", "C"}}, "", en},
      {"LANGUAGE is ignored with no locale at all", {{"LANGUAGE", "ru"}}, "", en},
      {"Language=en over a Russian desktop", {{"LANG", "ru_RU.UTF-8"}}, "en", en},
      {"Language=ru over an English desktop", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en"}}, "ru", ru},
      {"Language=RU in capitals", {{"LANG", "C"}}, "RU", ru},
      {"Language=auto", {{"LANG", "ru_RU.UTF-8"}}, "auto", ru},
      {"Language=klingon follows the environment", {{"LANG", "ru_RU.KOI8-R"}}, "klingon", ru},
  };
  for (const Case& c : cases) {
    // The lambda stands in for the environment lookup. A name missing from the map returns
    // nullptr, so an unset variable stays distinct from one set to an empty string, which the
    // empty-LC_ALL case depends on. The returned pointer refers to the case's own map, which
    // outlives the call.
    const Language got = platform::ChooseLanguage(c.setting, [&c](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    // `what` is streamed into the failure message, so a mismatch names the scenario rather than
    // just the loop index.
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// Each Language maps to the two-letter code that names its catalog folder.
TEST(Language, CodesAreTheCatalogsFolders) {
  EXPECT_EQ(platform::LanguageCode(Language::English), "en");
  EXPECT_EQ(platform::LanguageCode(Language::Russian), "ru");
}

}  // namespace
