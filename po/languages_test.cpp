// The language a run speaks: chosen from the environment as GNU programs
// choose it, read from the catalogs of the build tree or of a moved
// installation, and today's English where there is no catalog or the
// locale is C.
#include "ChildProcess.h"
#include "InstalledBuild.h"
#include "Locales.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qdtest::ChildResult;
using qdtest::LanguageEnvironment;
using qdtest::RunChild;

const std::vector<std::string> kLocales = {"de_DE.UTF-8", "ar_EG.UTF-8",
                                           "it_IT.UTF-8"};

// A refusal line of the host, which needs no display and removes nothing.
ChildResult Refusal(const std::string& tracker,
                    const std::vector<std::string>& settings) {
  std::vector<std::string> env = LanguageEnvironment(kLocales, settings);
  env.insert(env.end(), {"BE_DISPLAY=none", "DISPLAY"});
  return RunChild({tracker, "--tool=quelldrop", QD_ADDON_FILE}, env);
}

constexpr char kEnglish[] = "quelldrop: no PATH given (--help for usage)\n";
constexpr char kGerman[] =
    "quelldrop: kein PFAD angegeben (--help zeigt die Verwendung)\n";
constexpr char kFrench[] = "quelldrop: aucun CHEMIN indiqué (voir --help)\n";
constexpr char kArabic[] =
    "quelldrop: لم يُحدَّد أي مسار (راجع --help لطريقة الاستخدام)\n";

TEST(Languages, ChosenFromTheEnvironmentAsGnuProgramsChoose) {
  struct Case {
    std::vector<std::string> settings;
    const char* expected;
  };
  const Case cases[] = {
      {{"LANG=de_DE.UTF-8"}, kGerman},
      {{"LANG=it_IT.UTF-8", "LC_MESSAGES=de_DE.UTF-8"}, kGerman},
      {{"LC_MESSAGES=de_DE.UTF-8", "LC_ALL=ar_EG.UTF-8"}, kArabic},
      // LANGUAGE is a list, tried in order, that needs no locale of its
      // own, and passes over a language without a catalog.
      {{"LANG=de_DE.UTF-8", "LANGUAGE=fr:de"}, kFrench},
      {{"LANG=de_DE.UTF-8", "LANGUAGE=it:ar"}, kArabic},
      // No catalog, the C locale, or a locale the machine lacks: English.
      {{"LANG=it_IT.UTF-8"}, kEnglish},
      {{"LANG=de_DE.UTF-8", "LC_ALL=C"}, kEnglish},
      {{"LANG=C", "LANGUAGE=de"}, kEnglish},
      {{"LANG=de_AT.UTF-8"}, kEnglish},
      {{}, kEnglish},
  };
  for (const Case& c : cases) {
    std::string settings;
    for (const std::string& s : c.settings) settings += s + " ";
    SCOPED_TRACE(settings);
    ChildResult r = Refusal(QD_TRACKER_FILE, c.settings);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.expected);
  }
}

// An installation finds its own catalogs relative to itself, also after
// the whole prefix moved, and never the build tree's.
TEST(Languages, AMovedInstallationSpeaksFromItsOwnCatalogs) {
  qdtest::TempTree tree;
  std::string log;
  ASSERT_TRUE(qdtest::InstallBuild(tree.Path("prefix"), &log)) << log;
  ASSERT_EQ(std::rename(tree.Path("prefix").c_str(), tree.Path("moved").c_str()),
            0);
  const std::string tracker = tree.Path("moved/" QD_BINDIR "/be-tracker");
  const std::string addOn = tree.Path("moved/" QD_ADDON_DIR "/Quelldrop");
  std::vector<std::string> env =
      LanguageEnvironment(kLocales, {"LANG=de_DE.UTF-8"});
  env.insert(env.end(), {"BE_DISPLAY=none", "DISPLAY"});
  ChildResult german = RunChild({tracker, "--tool=quelldrop", addOn}, env);
  EXPECT_EQ(german.err, kGerman);

  // Without its catalog, the installation speaks English, although the
  // build tree it came from has one.
  ASSERT_EQ(std::remove(tree.Path("moved/" QD_DATADIR
                                  "/locale/de/LC_MESSAGES/quelldrop.mo")
                            .c_str()),
            0);
  ChildResult english = RunChild({tracker, "--tool=quelldrop", addOn}, env);
  EXPECT_EQ(english.err, kEnglish);
}

// The languages with a catalog, as po/LINGUAS lists them.
std::vector<std::string> Languages() {
  std::ifstream in(QD_REPO_DIR "/po/LINGUAS");
  std::vector<std::string> languages;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) languages.push_back(word);
  }
  return languages;
}

// Every text a file manager shows of an installed entry is there in each
// language, in the same group as its English; and Thunar's action, which
// --integrate writes, carries its name and description in each.
TEST(Languages, TheDesktopEntriesAndThunarsActionSpeakEveryLanguage) {
  const std::vector<std::string> languages = Languages();
  ASSERT_EQ(languages.size(), 8u);
  qdtest::TempTree tree;
  std::string log;
  ASSERT_TRUE(qdtest::InstallBuild(tree.Path("prefix"), &log)) << log;
  for (const char* entry : {"applications/quelldrop.desktop",
                            "nemo/actions/quelldrop.nemo_action",
                            "file-manager/actions/quelldrop.desktop"}) {
    SCOPED_TRACE(entry);
    std::istringstream in(tree.Read("prefix/" QD_DATADIR "/" + std::string(entry)));
    std::map<std::string, std::string> keys;  // key in this group -> value
    std::vector<std::string> english;
    const auto checkGroup = [&] {
      for (const std::string& key : english)
        for (const std::string& language : languages)
          EXPECT_EQ(keys.count(key + "[" + language + "]"), 1u)
              << key << "[" << language << "]";
      keys.clear();
      english.clear();
    };
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] == '[') checkGroup();
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals);
      keys[key] = line.substr(equals + 1);
      for (const char* translated : {"Name", "GenericName", "Comment", "Tooltip"})
        if (key == translated) english.push_back(key);
    }
    checkGroup();
  }

  for (const char* folder : {"config", "data", "home", "sysconfig",
                             "sysconfig/Thunar"})
    tree.Folder(folder);
  tree.File("sysconfig/Thunar/uca.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n");
  ChildResult added = RunChild(
      {tree.Path("prefix/" QD_BINDIR "/quelldrop"), "--integrate"},
      {"HOME=" + tree.Path("home"), "XDG_CONFIG_HOME=" + tree.Path("config"),
       "XDG_DATA_HOME=" + tree.Path("data"),
       "XDG_CONFIG_DIRS=" + tree.Path("sysconfig")});
  ASSERT_EQ(added.status, 0) << added.err;
  const std::string actions = tree.Read("config/Thunar/uca.xml");
  for (const std::string& language : languages) {
    EXPECT_NE(actions.find("<name xml:lang=\"" + language + "\">"),
              std::string::npos) << language;
    EXPECT_NE(actions.find("<description xml:lang=\"" + language + "\">"),
              std::string::npos) << language;
  }
  EXPECT_NE(actions.find("<name xml:lang=\"ar\">\u0627\u062D\u0630\u0641 "
                         "\u0627\u0644_\u0622\u0646 (Quelldrop)</name>"),
            std::string::npos) << actions;
}

}  // namespace
