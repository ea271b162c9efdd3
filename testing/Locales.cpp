#include "Locales.h"

#include "ChildProcess.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <set>

namespace qdtest {
namespace {

struct LocaleFolder {
  TempTree tree;
  std::set<std::string> made;
};

LocaleFolder& Folder() {
  static const std::unique_ptr<LocaleFolder> folder =
      std::make_unique<LocaleFolder>();
  return *folder;
}

}  // namespace

std::string MadeLocales(const std::vector<std::string>& locales) {
  LocaleFolder& folder = Folder();
  for (const std::string& locale : locales) {
    if (folder.made.count(locale) != 0) continue;
    const size_t dot = locale.find('.');
    const std::string source = locale.substr(0, dot);
    const std::string charmap =
        dot == std::string::npos ? "UTF-8" : locale.substr(dot + 1);
    // An output with a slash is a folder: a bare name would go into the
    // machine's own locale archive.
    // localedef's status also counts its warnings about the sources; the
    // locale is there when its messages category is.
    ChildResult made = RunChild({"/usr/bin/localedef", "-i", source, "-f", charmap,
                                 folder.tree.Path(locale)},
                                {"LC_ALL=C"});
    struct stat st;
    if (stat(folder.tree.Path(locale + "/LC_MESSAGES").c_str(), &st) != 0) {
      ADD_FAILURE() << "localedef could not make " << locale
                    << " (tools/install-deps brings the locales package): "
                    << made.out << made.err;
      continue;
    }
    folder.made.insert(locale);
  }
  return "LOCPATH=" + folder.tree.Root();
}

std::vector<std::string> LanguageEnvironment(
    const std::vector<std::string>& locales,
    const std::vector<std::string>& settings) {
  std::vector<std::string> env = {MadeLocales(locales), "LANGUAGE", "LC_ALL",
                                  "LC_MESSAGES", "LANG"};
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

}  // namespace qdtest
