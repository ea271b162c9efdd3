#include "display/CharacterWidth.h"

#include "support/SafeText.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

namespace BPrivate {
namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

// The UTF-8 locale widths are read in, made once and kept for the
// process's life; null when the C library has none at all.
locale_t WidthLocale() {
  static const locale_t chosen = [] {
    locale_t user = ::newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (user != locale_t{} &&
        std::strcmp(::nl_langinfo_l(CODESET, user), "UTF-8") == 0)
      return user;
    if (user != locale_t{}) ::freelocale(user);
    return ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  }();
  return chosen;
}

// Binds the width locale to this thread while it lives.
class WidthScope {
 public:
  WidthScope() {
    const locale_t wanted = WidthLocale();
    if (wanted != locale_t{}) fPrevious = ::uselocale(wanted);
  }
  ~WidthScope() {
    if (fPrevious != locale_t{}) ::uselocale(fPrevious);
  }
  WidthScope(const WidthScope&) = delete;
  WidthScope& operator=(const WidthScope&) = delete;

 private:
  locale_t fPrevious{};
};

// In a WidthScope.
int Columns(char32_t c) {
  if (c < 0x20) return 0;
  const int width = ::wcwidth(static_cast<wchar_t>(c));
  return width < 0 ? 1 : width;
}

}  // namespace

int CodePointColumns(char32_t c) {
  WidthScope scope;
  return Columns(c);
}

int TextColumns(std::string_view safe) {
  WidthScope scope;
  int columns = 0;
  size_t at = 0;
  while (at < safe.size()) columns += Columns(NextCodePoint(safe, &at));
  return columns;
}

void NextCharacter(std::string_view text, size_t* pos) {
  WidthScope scope;
  NextCodePoint(text, pos);
  while (*pos < text.size()) {
    size_t next = *pos;
    const char32_t c = NextCodePoint(text, &next);
    if (c < 0x20 || Columns(c) != 0) return;
    *pos = next;
    // A joiner takes the code point after it into the same character.
    if (c == kZeroWidthJoiner && *pos < text.size()) NextCodePoint(text, pos);
  }
}

}  // namespace BPrivate
