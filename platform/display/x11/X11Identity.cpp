/*
 * Labels a window with four properties: its class, its client machine, its process id and its
 * icon. The class text comes from the signature, or from the program name when filtering leaves
 * the signature's last part empty; letter case is changed only after that choice. The icon is
 * computed pixel by pixel at three sizes and appended to one flat array, which is built on first
 * use and reused for later windows.
 */
#include "display/x11/X11Identity.h"

#include "app/ApplicationIdentity.h"
#include "support/ProgramName.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <unistd.h>

namespace BPrivate {

namespace {

std::string Kept(std::string_view text) {
  std::string kept;
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || (c >= '0' && c <= '9') || c == '-' || c == '_') kept += c;
  }
  return kept;
}

// The last part of a signature: "application/x-vnd.Maker-App" gives
// "Maker-App", "application/tool" gives "tool".
std::string_view SignatureLeaf(std::string_view signature) {
  // Without a slash or dot the text stays whole; one that ends in either gives an empty leaf, and
  // ClassFor then turns to the program name.
  const size_t slash = signature.rfind('/');
  if (slash != std::string_view::npos) signature.remove_prefix(slash + 1);
  const size_t dot = signature.rfind('.');
  if (dot != std::string_view::npos) signature.remove_prefix(dot + 1);
  return signature;
}

// ASCII only and independent of the locale, which is enough because Kept has dropped other
// letters.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A sheet with a folded corner on a rounded blue square, `side` pixels.
void AddIcon(int side, std::vector<unsigned long>* data) {
  constexpr uint32_t kClear = 0x00000000, kBlue = 0xFF2860C0,
                     kEdge = 0xFF183C80, kSheet = 0xFFFFFFFF,
                     kFold = 0xFFC8D4E8, kLine = 0xFF8090B0;
  data->push_back(static_cast<unsigned long>(side));
  data->push_back(static_cast<unsigned long>(side));
  // Integer division: side 16 gives round 2, margin 4 and fold 3, so the sheet spans x 4 to 11 and
  // y 2 to 13.
  const int round = side / 6, margin = side / 4, fold = side / 5;
  const int left = margin, right = side - margin;
  const int top = side / 8, bottom = side - side / 8;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Outside the rounded corners: clear.
      const int cx = x < round ? round - x : x >= side - round ? x - (side - round - 1) : 0;
      const int cy = y < round ? round - y : y >= side - round ? y - (side - round - 1) : 0;
      uint32_t pixel = cx * cx + cy * cy > round * round ? kClear
                       : (x == 0 || y == 0 || x == side - 1 || y == side - 1)
                           ? kEdge
                           : kBlue;
      if (x >= left && x < right && y >= top && y < bottom) {
        // Grows towards the sheet's top right corner. At side 16, (11, 2) gives 2 + 3 = 5, above
        // 3, so it stays blue; (9, 2) gives 0 + 3 = 3 and belongs to the fold.
        const int intoFold = (x - (right - fold)) + (top + fold - y);
        if (intoFold > fold) {
          // The corner cut off: the square shows through.
        } else if (x >= right - fold && y < top + fold) {
          pixel = kFold;
        } else {
          pixel = kSheet;
          // At side 16 the lines fall on rows 6 and 10, from x 6 to 9.
          const bool textRow = (y - top) > fold && (y - top) % 4 == 0 &&
                               x > left + 1 && x < right - 2;
          if (textRow && y < bottom - 2) pixel = kLine;
        }
      }
      data->push_back(pixel);
    }
  }
}


}  // namespace

WindowClass ClassFor(std::string_view signature, std::string_view program) {
  std::string leaf = Kept(SignatureLeaf(signature));
  if (leaf.empty()) leaf = Kept(program);
  WindowClass result{leaf, leaf};
  for (char& c : result.name) c = Lower(c);
  if (!result.className.empty())
    result.className[0] = Upper(result.className[0]);
  return result;
}

std::vector<unsigned long> IconData() {
  std::vector<unsigned long> data;
  for (int side : {16, 32, 48}) AddIcon(side, &data);
  return data;
}

void SetIdentity(X11Context& context, Window window) {
  ::Display* display = context.Connection();
  const X11Atoms& atoms = context.Atoms();
  WindowClass names = ClassFor(ApplicationSignature(), ProgramName());
  XClassHint hint{};
  hint.res_name = names.name.data();
  hint.res_class = names.className.data();
  XSetClassHint(display, window, &hint);

  // A process id means something only with the machine it runs on.
  char host[HOST_NAME_MAX + 1] = {};
  // The last byte stays zero, so a truncated name is still terminated.
  if (gethostname(host, sizeof host - 1) == 0) {
    XTextProperty machine{};
    char* list[] = {host};
    if (XStringListToTextProperty(list, 1, &machine) != 0) {
      XSetWMClientMachine(display, window, &machine);
      XFree(machine.value);
    }
    // Xlib reads format 32 data as an array of long, even where long has 64 bits; a pid_t passed
    // directly would be misread. The icon's unsigned long elements follow the same rule.
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, window, atoms.netWmPid, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid),
                    1);
  }
  static const std::vector<unsigned long> icon = IconData();
  XChangeProperty(display, window, atoms.netWmIcon, XA_CARDINAL, 32,
                  PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon.data()),
                  static_cast<int>(icon.size()));
}

}  // namespace BPrivate
