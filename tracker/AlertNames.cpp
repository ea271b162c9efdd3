/*
 * Builds the filter that rewrites an alert's words in two tries. The whole text is first matched
 * as the question for one selected entry; only when that fails is it scanned for names that need
 * escapes. Both paths wrap the name in isolates, and the filter holds its own copies of the names.
 */
#include "AlertNames.h"

#include "AddOnTexts.h"
#include "Selection.h"
#include "display/AlertTextFilter.h"
#include "support/SafeText.h"

#include <algorithm>

std::string Isolated(const std::string& name) {
  return BPrivate::kFirstStrongIsolateBytes + name +
         BPrivate::kPopIsolateBytes;
}

bool NeedsEscapes(const std::string& name) {
  for (size_t pos = 0; pos < name.size();) {
    const BPrivate::Utf8Unit unit = BPrivate::DecodeUtf8(name, pos);
    // A backslash too: shown as itself, a name holding "\\xff" would
    // read exactly as one holding the byte 0xff escaped.
    if (!unit.valid || BPrivate::IsHarmful(unit.codePoint) ||
        unit.codePoint == '\\')
      return true;
    pos += unit.length;
  }
  return false;
}

std::string EscapeNames(const std::string& text,
                        std::vector<std::string> names) {
  // An empty name would match at every position and advance by zero bytes, so the loop below would
  // never end.
  std::erase_if(names, [](const std::string& n) { return n.empty(); });
  // The search takes the first match, so "x\ny\nz" must come before "x\ny" or its tail would stay
  // raw.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) {
              return a.size() > b.size();
            });
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    auto name = std::find_if(names.begin(), names.end(),
                             [&](const std::string& n) {
                               return text.compare(pos, n.size(), n) == 0;
                             });
    if (name == names.end()) {
      out += text[pos++];
      continue;
    }
    out += Isolated(BPrivate::Printable(*name));
    // Steps over the raw name's length, not the longer escaped one's: "a\nb" advances 3 bytes.
    pos += name->size();
  }
  return out;
}

void ShowSelectedNamesInAlerts(const Selection& selection) {
  std::vector<std::string> names, escaped;
  for (const Selection::Selected& entry : selection.Entries()) {
    if (entry.ref.name == nullptr) continue;
    names.push_back(entry.ref.name);
    if (NeedsEscapes(entry.ref.name)) escaped.push_back(entry.ref.name);
  }
  // The question is matched against every name, but the scan gets only those needing escapes, so a
  // file called "remove" leaves that word alone elsewhere.
  BPrivate::SetAlertTextFilter(
      [names = std::move(names), escaped = std::move(escaped)](
          const std::string& text) {
        const auto shown = [](const std::string& name) {
          return Isolated(NeedsEscapes(name) ? BPrivate::Printable(name)
                                             : name);
        };
        if (auto question = TranslatedQuestion(text, names, shown))
          return *question;
        return EscapeNames(text, escaped);
      });
}
