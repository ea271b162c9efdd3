// What a piece of code writes on this process's standard output (and,
// when asked, other descriptors such as standard error), through a
// scratch file put under those descriptors while it runs.
#pragma once

#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace qdtest {

std::string CapturedOutput(const std::function<void()>& run,
                           std::initializer_list<int> fds = {STDOUT_FILENO});

}  // namespace qdtest
