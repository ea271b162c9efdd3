// The removal add-on's words in the person's language. The add-on writes
// its texts in English, and the kits look each one up in the catalogs by
// its exact text (the alerts' words and buttons, a view's caption). Its
// question for one entry holds that entry's name, so no catalog has the
// whole text: the host, which knows the selected names, finds the
// question by the words around a name and fills the name into the
// translation.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// When `text` is the add-on's question for one entry with one of `names`
// in it, the question in the person's language holding `shown(name)`;
// otherwise nothing.
std::optional<std::string> TranslatedQuestion(
    const std::string& text, const std::vector<std::string>& names,
    const std::function<std::string(const std::string&)>& shown);
