// What one integration step did, for the line the command prints.
#pragma once

#include <string>

struct IntegrationStep {
  bool ok = true;    // the hook is now as asked
  std::string line;  // what happened, or why not, naming the file
};
