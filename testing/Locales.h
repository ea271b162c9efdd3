// Locales for the tests of other languages, made by the test itself with
// localedef (from the locales package's sources) in a folder of its own,
// so that no test relies on which locales the machine has generated.
//
//   std::vector<std::string> env = qdtest::LanguageEnvironment(
//       {"de_DE.UTF-8"}, {"LANG=de_DE.UTF-8"});
//   qdtest::RunChild({program}, env);
//
// Test thread only.
#pragma once

#include <string>
#include <vector>

namespace qdtest {

// Makes each of `locales` ("ll_CC.UTF-8") once per test process, in a
// folder removed at exit, and returns "LOCPATH=" that folder. A locale
// that cannot be made fails the test (naming localedef's words) and is
// left out.
std::string MadeLocales(const std::vector<std::string>& locales);

// RunChild's environment changes for a child in a language: LOCPATH from
// MadeLocales(locales), then LANGUAGE, LC_ALL, LC_MESSAGES and LANG unset
// unless `settings` ("LANG=de_DE.UTF-8", ...) sets them, so that only what
// the test names chooses the language.
std::vector<std::string> LanguageEnvironment(
    const std::vector<std::string>& locales,
    const std::vector<std::string>& settings);

}  // namespace qdtest
