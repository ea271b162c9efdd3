// CommandLine: the host's arguments, read with getopt_long from one table
// of options (CommandLine.cpp), so an option is one row there plus the
// field it sets here.
//
//   be-tracker [OPTION]... ADD-ON [--] [PATH...]
//   be-tracker --tool=NAME [OPTION]... ADD-ON [--] PATH...
//
// The second form is how a removal command is built on the host: a
// wrapper passes --tool and the add-on, then the user's arguments
// untouched. The host then speaks as NAME (its messages start with
// "NAME:", --help and --version are NAME's), wants at least one PATH, and
// its exit status tells whether every PATH is gone.
//
// Arguments are taken in order (no permutation, whatever POSIXLY_CORRECT
// says): the first one that is not an option is the add-on, the others
// are paths; after "--" every argument is a path. Any other argument
// that starts with "-" (a lone "-" is a path) is refused, so a file named
// "-rf" can never be selected by accident.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  bool help = false;
  bool version = false;
  std::string tool;  // --tool=NAME; empty for the bare host
  // --tool-command=FILE: what --integrate hooks in, instead of the
  // command found beside the host or on PATH.
  std::string toolCommand;
  // Tool only: add (or with --remove take out) the per-user file-manager
  // hooks instead of removing anything.
  bool integrate = false;
  bool removeIntegration = false;
  std::string addOn;
  std::vector<std::string> paths;
  // Refused only for want of a PATH (the tool form): nothing was selected.
  bool noPath = false;

  // The name messages start with: the tool's, else argv[0]'s last part.
  std::string program;
};

// Reads argv. On refusal returns false with `error` set to one line
// (without the program name) saying what is wrong.
bool ParseCommandLine(int argc, char** argv, CommandLine* line,
                      std::string* error);

// The --help text for the form `line` asks for (the tool's or the host's).
std::string UsageText(const CommandLine& line);

// The --version line.
std::string VersionText(const CommandLine& line);
