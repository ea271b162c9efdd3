// BRoster: starts applications by signature.
#pragma once

#include <OS.h>

class BMessage;

class BRoster {
 public:
  // Starts the application known by `signature` and hands it `message`.
  // B_LAUNCH_FAILED for an unknown signature, an unusable message or a
  // program that could not be started. Prints nothing.
  status_t Launch(const char* signature, const BMessage* message = nullptr,
                  team_id* team = nullptr) const;
};

extern const BRoster* be_roster;
