#include "support/Translation.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace BPrivate {
namespace {

std::mutex gFolderLock;
std::string gFolder;  // under gFolderLock

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The catalogs lie at a fixed place relative to libbe: one in an
// installation (QD_LOCALEDIR_FROM_LIBDIR) and another in a build tree
// (QD_BUILD_LOCALEDIR_FROM_LIBDIR), whose library folder is laid out
// differently. Each of them leads out of the other's tree, where no
// catalogs are, so the first one that exists is this tree's.
std::string FindFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&SetUpTranslations), &info) == 0 ||
      info.dli_fname == nullptr)
    return {};
  const std::string library = info.dli_fname;
  const size_t slash = library.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string folder = library.substr(0, slash + 1);
  for (const char* relative :
       {QD_LOCALEDIR_FROM_LIBDIR, QD_BUILD_LOCALEDIR_FROM_LIBDIR}) {
    char* real = ::realpath((folder + relative).c_str(), nullptr);
    if (real == nullptr) continue;
    const std::string found = real;
    std::free(real);
    if (IsFolder(found)) return found;
  }
  return {};
}

void SetUp() {
  std::setlocale(LC_ALL, "");
  // Numbers the kits read (X resources, settings) are written the C
  // way, whatever the person's language writes them.
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = FindFolder();
  if (!folder.empty()) ::bindtextdomain(QD_TEXT_DOMAIN, folder.c_str());
  // The displays draw UTF-8 whatever the locale's character set.
  ::bind_textdomain_codeset(QD_TEXT_DOMAIN, "UTF-8");
  ::textdomain(QD_TEXT_DOMAIN);
  std::lock_guard<std::mutex> hold(gFolderLock);
  gFolder = folder;
}

}  // namespace

void SetUpTranslations() {
  static std::once_flag once;
  std::call_once(once, SetUp);
}

std::string Translated(const std::string& english) {
  return english.empty() ? english : std::string(_(english.c_str()));
}

bool RightToLeftLanguage() {
  // TRANSLATORS: not shown. Translate it as "default:RTL" in a language
  // written right to left, as "default:LTR" in any other: the windows
  // then put their text and buttons in that language's order.
  return std::string_view(_("default:LTR")) == "default:RTL";
}

std::string TranslationsFolder() {
  std::lock_guard<std::mutex> hold(gFolderLock);
  return gFolder;
}

}  // namespace BPrivate
