/*
 * Turns argv into a CommandLine and writes the --help and --version texts, with kOptions as the
 * single source for both. ParseCommandLine builds getopt_long's short and long lists from the
 * table, then loops over the arguments: an option is matched back to its row and applied, anything
 * else is kept as an operand. Rules that span several options are checked only after that loop,
 * since options may come in any order. UsageText and VersionText read the CommandLine that the
 * parse filled: a non-empty `tool` picks the tool's form, and `program` is the name they print.
 */
#include "CommandLine.h"

#include "AddOnImage.h"
#include "support/SafeText.h"
#include "support/Translation.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

using BPrivate::Formatted;
using BPrivate::Printable;

namespace {

// Which form of the command line takes an option. kHostOnly is taken by
// both but only the host's --help lists it: the wrapper's --tool reaches
// the tool's command line too (and a second --tool is refused).
enum Forms { kBoth, kHostOnly, kToolOnly };

struct Option {
  const char* name;       // the long name, without "--"
  char letter;            // the short one, or 0 for none
  const char* valueName;  // null: takes no value
  Forms forms;
  const char* help;       // one line for --help, in English (N_)
  // `value` is getopt's optarg, which is null for a row without valueName, so only a row with a
  // valueName may read it.
  void (*apply)(CommandLine* line, const char* value);
};

// The order of the rows is the order in --help. The lambdas capture nothing, which is what lets
// them convert to the plain function pointer in `apply`.
constexpr Option kOptions[] = {
    {"help", 'h', nullptr, kBoth, N_("show this help and exit"),
     [](CommandLine* line, const char*) { line->help = true; }},
    {"version", 'V', nullptr, kBoth, N_("show the version and exit"),
     [](CommandLine* line, const char*) { line->version = true; }},
    {"tool", 0, "NAME", kHostOnly,
     N_("act as the removal command NAME (see below)"),
     [](CommandLine* line, const char* value) { line->tool = value; }},
    // A source tree's ./quelldrop has no installed command beside the
    // host it builds: it names itself, so --integrate hooks that one in.
    {"tool-command", 0, "FILE", kHostOnly,
     N_("with --tool: the command the file managers' hooks run"),
     [](CommandLine* line, const char* value) { line->toolCommand = value; }},
    {"integrate", 0, nullptr, kToolOnly,
     N_("add the action to Nautilus and Thunar for this user"),
     [](CommandLine* line, const char*) { line->integrate = true; }},
    {"remove", 0, nullptr, kToolOnly,
     N_("with --integrate: take that action out again"),
     [](CommandLine* line, const char*) { line->removeIntegration = true; }},
};

// For the rows that are not kBoth, the row's form must match the one asked for: kHostOnly with
// tool false compares false == false and is listed, with tool true it is not.
bool Lists(Forms forms, bool tool) {
  return forms == kBoth || (forms == kToolOnly) == tool;
}

// What getopt_long returns for a row: its letter, or for a long-only
// option a code past every letter.
int CodeOf(const Option& o) {
  // `o` must be a reference into kOptions itself, as a copy would make the pointer difference
  // meaningless. The "tool" row, at index 2, gets 258.
  return o.letter != 0 ? o.letter : 256 + static_cast<int>(&o - kOptions);
}

// "/usr/bin/be-tracker" gives "be-tracker"; a path without a slash is returned whole.
std::string LastPart(const char* path) {
  if (path == nullptr || *path == '\0') return "be-tracker";
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// "  -h, --help     show ..." for every option of the form.
std::string OptionLines(bool tool) {
  std::string lines;
  for (const Option& o : kOptions) {
    if (!Lists(o.forms, tool)) continue;
    std::string left = o.letter != 0 ? std::string("-") + o.letter + ", "
                                     : std::string("    ");
    left += std::string("--") + o.name;
    if (o.valueName != nullptr) left += std::string("=") + o.valueName;
    // Pads to 18 columns but keeps at least two spaces before the help text: "-h, --help" (10)
    // grows to 18, while "    --tool-command=FILE" (23) becomes 25 and pushes its help to the
    // right.
    left.resize(std::max<size_t>(left.size() + 2, 18), ' ');
    lines += "  " + left + _(o.help) + "\n";
  }
  // "--" has no row in the table, since getopt_long handles it itself, so its line is added by
  // hand.
  lines += std::string("  --                ") +
           _("end the options: each later argument is a PATH") + "\n";
  return lines;
}

constexpr char kDisplayText[] = N_(
    "BE_DISPLAY chooses where alerts and windows show: x11, terminal or\n"
    "none (unset: x11 when an X server answers, else the terminal, else\n"
    "none). With none, or a named display that cannot be opened, each\n"
    "alert is written on standard error and nobody answers it.\n");

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine* line,
                      std::string* error) {
  *line = CommandLine();
  // Set before anything can be refused, so that the caller has a name to put before the error;
  // --tool replaces it below.
  line->program = LastPart(argc > 0 ? argv[0] : nullptr);

  // The leading "-" makes getopt return 1 for each non-option instead of moving it to the end; the
  // ":" after it makes a missing value come back as ':' rather than '?'. With the present table
  // the string ends up as "-:hV".
  std::string letters = "-:";  // non-options in order; we say what failed
  std::vector<struct option> longs;
  for (const Option& o : kOptions) {
    int has = o.valueName != nullptr ? required_argument : no_argument;
    // The null flag pointer makes getopt_long return the code itself, which is compared with
    // CodeOf again below.
    longs.push_back({o.name, has, nullptr, CodeOf(o)});
    if (o.letter != 0) {
      letters += o.letter;
      if (o.valueName != nullptr) letters += ':';
    }
  }
  // getopt_long finds the end of the list by this all-zero row.
  longs.push_back({nullptr, 0, nullptr, 0});

  // `line` keeps what was read up to the refusal, so `program` can still be used for the message.
  auto refuse = [&](const std::string& why) {
    *error = why;
    return false;
  };
  std::vector<std::string> operands;
  // The options seen so far, each with its argument as typed. It serves the check for repeats, and
  // the check of the form after the loop, when it is known whether --tool was given.
  std::vector<std::pair<const Option*, std::string>> given;
  opterr = 0;
  optind = 0;  // glibc: start afresh (tests parse more than once)
  for (;;) {
    // Read before the call, because getopt_long moves optind on. Within a cluster such as "-hx"
    // optind stays put until the last letter, so an unknown x is reported as "-hx".
    int at = optind == 0 ? 1 : optind;  // the argument getopt looks at
    int got = getopt_long(argc, argv, letters.c_str(), longs.data(), nullptr);
    if (got == -1) break;
    std::string shown = at < argc ? Printable(argv[at]) : std::string();
    if (got == 1) {
      operands.emplace_back(optarg);
      continue;
    }
    if (got == '?')
      return refuse(Formatted(_("%s: unknown option (a PATH that starts "
                                "with - goes after --; --help for usage)"),
                              shown));
    if (got == ':')
      return refuse(Formatted(_("%s: the option needs a value"), shown));
    const Option* row = nullptr;
    for (const Option& o : kOptions)
      if (got == CodeOf(o)) row = &o;
    if (row == nullptr)
      return refuse(Formatted(_("%s: unknown option"), shown));
    // Rows are compared by address, so "--tool=a --tool b" counts as a repeat despite the
    // different spelling. A flag may be repeated, as it only sets the same field again.
    for (const auto& [earlier, text] : given)
      if (earlier == row && row->valueName != nullptr)
        return refuse(Formatted(_("%s: given twice"), shown));
    given.emplace_back(row, shown);
    row->apply(line, optarg);
    // Taken over at once, so that a refusal of a later argument already speaks as the tool.
    if (!line->tool.empty()) line->program = line->tool;
  }
  // After "--" getopt_long stops with optind on the next argument, so what is left is taken
  // unread: "ADD-ON -- -rf" gives the path "-rf".
  for (int i = optind; i < argc; i++) operands.emplace_back(argv[i]);

  bool tool = !line->tool.empty();
  if (tool && line->tool.find('/') != std::string::npos) {
    // The refused name must not head its own error message, so the host's name is put back.
    line->program = LastPart(argc > 0 ? argv[0] : nullptr);
    return refuse(Formatted(_("--tool=%s: not a command name"),
                            Printable(line->tool)));
  }
  if (!line->toolCommand.empty() && line->toolCommand.front() != '/')
    return refuse("--tool-command=" + Printable(line->toolCommand) +
                  ": not an absolute path");
  // An option that this form does not list is as unknown as any other.
  for (const auto& [row, text] : given)
    if (row->forms == kToolOnly && !tool)
      return refuse(Formatted(_("%s: unknown option (--help for usage)"), text));
  // Comes before the operand checks, so --help works without an add-on. The refusals above still
  // win: the loop does not stop at --help, and a bad option after it is reported.
  if (line->help || line->version) return true;
  if (operands.empty())
    return refuse(tool ? _("the add-on is missing") : _("no ADD-ON given"));
  // The first operand is the add-on in both forms: "--tool=rmx addon a b" gives addOn "addon" and
  // paths a and b.
  line->addOn = operands.front();
  line->paths.assign(std::next(operands.begin()), operands.end());
  if (line->removeIntegration && !line->integrate)
    return refuse(_("--remove goes with --integrate (--help for usage)"));
  // Must stay ahead of the return below, which would otherwise accept the paths and silently
  // ignore them.
  if (line->integrate && !line->paths.empty())
    return refuse(_("--integrate takes no PATH; nothing was removed"));
  // Returns before the check for a missing PATH, since --integrate has none.
  if (line->integrate) return true;
  // Only the tool's form insists on a PATH; the bare host goes on with an empty selection. noPath
  // lets the caller tell this refusal from the others.
  if (tool && line->paths.empty()) {
    line->noPath = true;
    return refuse(_("no PATH given (--help for usage)"));
  }
  return true;
}

std::string UsageText(const CommandLine& line) {
  bool tool = !line.tool.empty();
  // The name comes from the command line, so it goes through Printable before it is shown.
  const std::string program = Printable(line.program);
  std::string text;
  if (tool) {
    text = Formatted(_("usage: %s [OPTION]... [--] PATH...\n"), program) +
           Formatted(_("   or: %s --integrate [--remove]\n"), program) +
           _("Removes each PATH after one confirmation: a folder with\n"
             "everything in it, a symbolic link as the link. A window shows\n"
             "the progress. --integrate adds a Remove Now action for this\n"
             "user to Nautilus (a script) and Thunar (a custom action); the\n"
             "other file managers get theirs when the package is installed.\n");
  } else {
    text = "usage: " + program +
           " [OPTION]... ADD-ON [--] [PATH...]\n"
           "Loads a Tracker add-on and calls it with the PATHs as its\n"
           "selection, in the given order, on a thread of its own; exits 0\n"
           "once it returned. No PATH: an empty selection. ADD-ON is a file\n"
           "(a path with a slash) or a name looked up in these add-on\n"
           "folders, in order (the user's, from $XDG_DATA_HOME, or\n"
           "~/.local/share, then this installation's):\n";
    // Asks AddOnImage for the folders at run time, so the list shows those of the present user and
    // environment.
    for (const std::string& folder : AddOnImage::SearchFolders())
      text += "  " + Printable(folder) + "\n";
  }
  text += std::string("\n") + _("Options:") + "\n" + OptionLines(tool);
  text += std::string("\n") +
          _("A symbolic link selects the link; a trailing slash names the\n"
            "folder. Refused before anything is called: a path that does not\n"
            "exist, an empty path, . or .. as the last component, the root,\n"
            "a mount point.\n"
            "A path naming an entry already selected is taken once.\n") +
          "\n";
  // N_ only marked this text for the catalogs; the translation is looked up here.
  text += _(kDisplayText);
  if (tool) {
    text += std::string("\n") +
            _("Exit status:\n"
              "  0  every PATH is gone\n"
              "  1  something is still there: the removal was declined, nobody\n"
              "     could be asked, or entries stayed (each is named on\n"
              "     standard error, with the reason where it is known)\n"
              "  2  the arguments were refused; nothing was removed\n"
              "  128+n  signal n (SIGINT, SIGTERM, SIGHUP) stopped the removal;\n"
              "     what is still there is named as for 1\n") +
            "\n" +
            Formatted(_("The manual: man %s once installed; in a source tree, "
                        "man -l docs/quelldrop.1\n"),
                      program);
  } else {
    text += "\nWith --tool=NAME the host is the command\n"
            "  NAME [OPTION]... [--] PATH...\n"
            "for the removal add-on ADD-ON: it speaks as NAME, wants a PATH,\n"
            "and exits 0 only when every PATH is gone, 1 when something is\n"
            "still there (each entry named on standard error).\n"
            "\nExit status: 0 the add-on returned; 1 it could not be called;\n"
            "2 the arguments were refused and nothing was called; 128+n\n"
            "signal n (SIGINT, SIGTERM, SIGHUP) stopped the add-on's removal.\n";
  }
  return text;
}

std::string VersionText(const CommandLine& line) {
  // QD_VERSION has to be a string literal: it is joined to its neighbours at compile time.
  return Printable(line.program) + " " QD_VERSION "\n";
}
