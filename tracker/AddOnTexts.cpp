#include "AddOnTexts.h"

#include "support/Translation.h"

namespace {

// Every text the add-on shows, as it writes it, for the catalogs. The
// kits find each by its exact English, so a change of the add-on's
// wording must be made here too.
[[maybe_unused]] constexpr const char* kAddOnTexts[] = {
    // The first-run notice.
    N_("Looks like this is the first time you run Quelldrop!\n"
       "Quelldrop is a potentially destructive tool.\n"
       "Use it with caution.\n\n"),
    N_("Continue"),
    // The question, for two entries or more.
    N_("Are you sure you want to remove the files?"),
    N_("Cancel"),
    N_("Remove"),
    // The progress window's caption, before the name of each entry.
    N_("Removing\xE2\x80\xA6"),
    // The about box, shown when the add-on is run as a program.
    N_("Quelldrop\n"
       "a \"shift-delete\" surrogate Tracker add-on.\n"
       "by the Kelvora team, for Kelvora\n"
       "\n"
       "Install in /boot/home/config/add-ons/Tracker\n"
       "\n"
       "Like it? Press Register to order your copy.\n"
       "\n"
       "Contact: support@kelvora.example\n"
       "Homepage: www.kelvora.example/"),
    N_("Register"),
    N_("Homepage"),
    N_("Godspeed"),
};

// The question for one entry: these words on either side of its name.
// TRANSLATORS: %s is the name of the file or folder to remove.
constexpr const char* kQuestionForOne =
    N_("Are you sure you want to remove %s?");

}  // namespace

std::optional<std::string> TranslatedQuestion(
    const std::string& text, const std::vector<std::string>& names,
    const std::function<std::string(const std::string&)>& shown) {
  const std::string question = kQuestionForOne;
  const size_t slot = question.find("%s");
  const std::string before = question.substr(0, slot);
  const std::string after = question.substr(slot + 2);
  if (text.size() < before.size() + after.size() ||
      text.compare(0, before.size(), before) != 0 ||
      text.compare(text.size() - after.size(), after.size(), after) != 0)
    return std::nullopt;
  const std::string name =
      text.substr(before.size(), text.size() - before.size() - after.size());
  for (const std::string& selected : names) {
    if (selected == name)
      return BPrivate::Formatted(_(kQuestionForOne), shown(name));
  }
  return std::nullopt;
}
