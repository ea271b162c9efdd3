/*
 * Decides whether the cursor can be moved from TERM and the compiled terminfo entry it names.
 * TerminalCanAddress lists the possible paths, reads them in turn and stops at the first whose
 * bytes parse as an entry, whatever the answer. The parser has three results: yes, no, or nothing
 * for bytes that are no whole entry, and the last sends the search on to the next path. No result
 * is kept, so a later call reads the environment and the files again.
 */
#include "display/terminal/TerminalKind.h"

#include "support/UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace BPrivate {
namespace {

constexpr int kLegacyMagic = 0432;
constexpr int kExtendedMagic = 01036;  // numbers 32 bits wide
constexpr int kCursorAddress = 10;     // "cup" in the string table
constexpr size_t kMostEntry = 64 * 1024;

const char* const kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo",
                                      "/usr/share/terminfo"};

// Little-endian and signed, so the bytes FF FF read as -1. The caller must have checked that at +
// 1 is inside the bytes.
int Short(std::string_view bytes, size_t at) {
  const auto low = static_cast<unsigned char>(bytes[at]);
  const auto high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// Needs a non-empty term, since term[0] is read; TerminfoCandidates turns an empty one away first.
// For vt-own it adds folder/v/vt-own, then folder/76/vt-own.
void AddFolder(const std::string& folder, const std::string& term,
               std::vector<std::string>* files) {
  if (folder.empty()) return;
  files->push_back(folder + "/" + term.substr(0, 1) + "/" + term);
  // Case-insensitive file systems store entries under the hex of the
  // first character instead.
  static const char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  files->push_back(folder + "/" + kHex[first >> 4] + kHex[first & 15] + "/" +
                   term);
}

std::optional<std::string> ReadSmall(const std::string& path) {
  // Aliases are links to the entry: followed.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsValid()) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > kMostEntry) return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<bool> EntryHasCursorAddressing(std::string_view entry) {
  if (entry.size() < 12) return std::nullopt;
  const int magic = Short(entry, 0);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  const int names = Short(entry, 2), booleans = Short(entry, 4),
            numbers = Short(entry, 6), strings = Short(entry, 8);
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0)
    return std::nullopt;
  // With 7 name bytes, 1 boolean and 1 two-byte number: 12 + 7 + 1 = 20, already even, then 22, so
  // the offset read below is 22 + 20 = 42. With 8 name bytes the sum is 21 and is padded to 22
  // first.
  size_t at = 12 + static_cast<size_t>(names) + static_cast<size_t>(booleans);
  at += at % 2;  // the numbers start on an even byte
  at += static_cast<size_t>(numbers) * (magic == kExtendedMagic ? 4 : 2);
  // An entry may leave out trailing strings: with a count of 10 the last index is 9, so the
  // capability is absent rather than unreadable.
  if (strings <= kCursorAddress) return false;
  const size_t offset = at + 2 * static_cast<size_t>(kCursorAddress);
  if (offset + 2 > entry.size()) return std::nullopt;
  // -1: absent, -2: cancelled.
  return Short(entry, offset) >= 0;
}

std::vector<std::string> TerminfoCandidates(const std::string& term) {
  std::vector<std::string> files;
  // A name with a slash, or a hidden one, is no entry name.
  if (term.empty() || term.find('/') != std::string::npos || term[0] == '.')
    return files;
  if (const char* own = std::getenv("TERMINFO")) AddFolder(own, term, &files);
  if (const char* home = std::getenv("HOME"))
    AddFolder(std::string(home) + "/.terminfo", term, &files);
  if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
    std::string_view list(dirs);
    while (true) {
      const size_t colon = list.find(':');
      const std::string folder(list.substr(0, colon));
      // The list a::b gives a, the system's folders, then b; a trailing colon also yields an empty
      // name.
      if (folder.empty()) {
        for (const char* system : kSystemFolders)
          AddFolder(system, term, &files);
      } else {
        AddFolder(folder, term, &files);
      }
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  for (const char* system : kSystemFolders) AddFolder(system, term, &files);
  return files;
}

bool TerminalCanAddress() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb")
    return false;
  for (const std::string& file : TerminfoCandidates(term)) {
    const std::optional<std::string> entry = ReadSmall(file);
    if (!entry) continue;
    const std::optional<bool> addressing = EntryHasCursorAddressing(*entry);
    // Tests that there is an answer, not which: a false must end the search too.
    if (addressing) return *addressing;
  }
  return true;
}

}  // namespace BPrivate
