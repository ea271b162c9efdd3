// Texts a person reads, in that person's language: GNU gettext, one text
// domain for the host, the kits' displays and the desktop helpers.
//
//   _("English text")       the text in the chosen language
//   N_("English text")      marks a text for the catalogs where it is
//                           defined (a table); pass it through _() where
//                           it is shown
//   ngettext("%d entry", "%d entries", n)   a text with plural forms
//   Formatted(_("cannot open %s: %s"), path, why)   fills placeholders
//
// The English text is its own key: a language without a catalog, a text
// a catalog lacks, and the C locale all give the English byte for byte.
// A text with a part a program fills in keeps a printf placeholder (%s,
// %d; %1$s and %2$s where a language reorders them), so that a
// translation moves the part with the words around it; xgettext then
// flags it, and msgfmt checks that each translation has the same ones.
//
// Threading: the lookups are the C library's, safe on any thread once
// SetUpTranslations has run.
#pragma once

#include <libintl.h>

#include <cstdio>
#include <string>
#include <type_traits>

#define _(english) ::gettext(english)
#define N_(english) english

namespace BPrivate {

// Chooses the language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG as
// every GNU program does, and binds the text domain to the catalogs of
// this build tree or installation, found from libbe's own place, so a
// moved prefix keeps its languages. A program calls it first thing in
// main, before any other thread runs: it sets the process's locale.
void SetUpTranslations();

// `english` in the chosen language: _() for a text held in a string. An
// empty text stays empty (gettext would answer with the catalog's
// header).
std::string Translated(const std::string& english);

// Whether the chosen language is written right to left, as its catalog
// says; the windows then mirror their layout.
bool RightToLeftLanguage();

// The folder the text domain's catalogs are read from (LL/LC_MESSAGES/
// DOMAIN.mo below it); empty before SetUpTranslations found one.
std::string TranslationsFolder();

namespace detail {
inline const char* FormatArgument(const std::string& text) {
  return text.c_str();
}
template <typename T>
T FormatArgument(T value) {
  static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T>,
                "Formatted takes strings, pointers and numbers");
  return value;
}
}  // namespace detail

// `format` (a translated printf format) with `args` put in; std::string
// arguments pass as %s.
template <typename... Args>
std::string Formatted(const char* format, const Args&... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  const int size =
      std::snprintf(nullptr, 0, format, detail::FormatArgument(args)...);
  if (size <= 0) return size == 0 ? std::string() : std::string(format);
  std::string text(static_cast<size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format,
                detail::FormatArgument(args)...);
#pragma GCC diagnostic pop
  return text;
}

}  // namespace BPrivate
