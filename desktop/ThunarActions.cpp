#include "ThunarActions.h"

#include "ShellQuote.h"
#include "UserFile.h"
#include "XmlOutline.h"
#include "support/Translation.h"


const char kThunarUniqueId[] = "quelldrop-remove-now";

namespace {

// Thunar replaces %F with every selected path, each quoted for its
// command-line parser; after "--" none can be taken as an option.
//
// Thunar also offers the action on a folder's empty background, with the
// folder itself as the one path, and nothing in uca.xml can tell that
// apart from a selected folder. What tells them apart is where it runs
// the command: in the folder itself for the background, in the folder
// holding the first selected entry otherwise. So a lone path that is
// the working folder was never selected: the tool gets no path at all,
// removes nothing and says so, where it would have removed the folder
// the person is looking at.
constexpr char kBackgroundGuard[] =
    "sh -c '[ \"$#\" = 1 ] && [ \"$1\" -ef . ] && set --; exec \"$0\" -- \"$@\"' ";

// The action's name and description in each language of the catalogs,
// as the Nemo action carries them (made at build time from po/).
struct Translation {
  const char* language;
  const char* name;
  const char* description;
};
constexpr Translation kTranslations[] = {
#include "ThunarTranslations.inc"
};

std::string ActionText(const std::string& command, const std::string& indent) {
  std::string i = indent + "\t";
  std::string names, descriptions;
  for (const Translation& t : kTranslations) {
    const std::string lang = std::string(" xml:lang=\"") + t.language + "\"";
    names += i + "<name" + lang + ">" + XmlEscape(t.name) + "</name>\n";
    descriptions += i + "<description" + lang + ">" + XmlEscape(t.description) +
                    "</description>\n";
  }
  return "<action>\n" +
         i + "<icon>edit-delete</icon>\n" +
         i + "<name>Remove _Now (Quelldrop)</name>\n" + names +
         i + "<submenu></submenu>\n" +
         i + "<unique-id>" + kThunarUniqueId + "</unique-id>\n" +
         i + "<command>" + XmlEscape(kBackgroundGuard + ShellQuote(command) + " %F") +
             "</command>\n" +
         i + "<description>Remove the selected files and folders at once, "
             "without the Trash</description>\n" + descriptions +
         i + "<range>*</range>\n" +
         i + "<patterns>*</patterns>\n" +
         i + "<directories/>\n" + i + "<audio-files/>\n" + i + "<image-files/>\n" +
         i + "<other-files/>\n" + i + "<text-files/>\n" + i + "<video-files/>\n" +
         indent + "</action>";
}

constexpr char kEmptyList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";

bool IsOurs(const XmlElement& action) {
  const XmlElement* id = action.Child("unique-id");
  return action.name == "action" && id != nullptr && id->text == kThunarUniqueId;
}

// The start of the line `at` is on, when only blanks come before it.
size_t LineStart(const std::string& doc, size_t at) {
  size_t start = at;
  while (start > 0 && (doc[start - 1] == ' ' || doc[start - 1] == '\t')) start--;
  return start == 0 || doc[start - 1] == '\n' ? start : at;
}

}  // namespace

bool EditThunarActions(const std::string& current, const std::string& command,
                       bool remove, std::string* edited, bool* changed,
                       std::string* error) {
  XmlElement root;
  if (!ParseXml(current, &root, error)) return false;
  if (root.name != "actions") {
    *error = BPrivate::Formatted(_("the root element is <%s>, not <actions>"),
                                 root.name);
    return false;
  }
  const XmlElement* first = nullptr;
  for (const XmlElement& action : root.children)
    if (first == nullptr && IsOurs(action)) first = &action;

  std::string doc = current;
  if (first == nullptr && !remove) {
    // Before the end tag, on a line of its own, indented like the last
    // action (a tab when there is none).
    size_t close = current.rfind("</", root.end - 1);
    size_t at = LineStart(current, close);
    std::string indent = "\t";
    if (!root.children.empty()) {
      const XmlElement& last = root.children.back();
      size_t s = LineStart(current, last.begin);
      if (s != last.begin) indent = current.substr(s, last.begin - s);
    }
    bool lineBegins = at == 0 || current[at - 1] == '\n';
    doc.insert(at, (lineBegins ? "" : "\n") + indent +
                       ActionText(command, indent) + "\n");
  }
  // Ours is replaced where it stands; any second copy (a file merged by
  // hand) goes. Last to first, so the offsets before stay right.
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) {
    if (!IsOurs(*it)) continue;
    size_t begin = LineStart(doc, it->begin);
    if (!remove && &*it == first) {
      doc.replace(it->begin, it->end - it->begin,
                  ActionText(command, doc.substr(begin, it->begin - begin)));
      continue;
    }
    bool ownLine = begin == 0 || doc[begin - 1] == '\n';
    size_t end = it->end;
    if (ownLine && end < doc.size() && doc[end] == '\n') end++;
    doc.erase(ownLine ? begin : it->begin, end - (ownLine ? begin : it->begin));
  }
  *changed = doc != current;
  *edited = doc;
  return true;
}

IntegrationStep IntegrateThunar(const std::string& actionsFile,
                                const std::vector<std::string>& defaults,
                                const std::string& command, bool remove) {
  UserFile file{actionsFile};
  std::string current, error;
  bool present = file.Exists();
  if (present && !file.Read(&current, &error))
    return {false, BPrivate::Formatted(_("%s; left as it is"), error)};
  // The document edited: the user's own, or for a new one the system's
  // default actions that Thunar shows until there is one. A default that
  // cannot be read is never replaced by less than it holds: no new file.
  std::string source = file.path;
  if (!present) {
    if (remove)
      return {true, BPrivate::Formatted(_("%s: no action of ours"), file.path)};
    current = kEmptyList;
    for (const std::string& path : defaults) {
      UserFile system{path};
      if (!system.Exists()) continue;
      if (!system.Read(&current, &error))
        return {false,
                BPrivate::Formatted(_("%s; %s was not made"), error, file.path)};
      source = path;
      break;
    }
  }
  std::string edited;
  bool changed = false;
  if (!EditThunarActions(current, command, remove, &edited, &changed, &error))
    return {false,
            source == file.path
                ? BPrivate::Formatted(_("%s: cannot be read as Thunar's actions "
                                        "(%s); left as it is"),
                                      source, error)
                : BPrivate::Formatted(_("%s: cannot be read as Thunar's actions "
                                        "(%s); %s was not made"),
                                      source, error, file.path)};
  if (!changed)
    return {true, BPrivate::Formatted(remove ? _("%s: no action of ours")
                                             : _("%s: already there"),
                                      file.path)};
  if (!file.Replace(edited, 0644, &error)) return {false, error};
  return {true, BPrivate::Formatted(remove ? _("%s: action removed")
                                           : _("%s: action added"),
                                    file.path)};
}
