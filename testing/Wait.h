// Waiting in tests for a state that another thread or process brings.
//
// Every wait of the tests is bounded by kWaitBound, so a test whose
// awaited state never comes fails saying what it waited for instead of
// hanging. The bound says nothing about speed: it is far beyond any
// sane run, also under a sanitizer on a loaded machine. CTest's TIMEOUT
// (set above it for every test) ends a test that hangs anywhere else.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace qdtest {

inline constexpr std::chrono::seconds kWaitBound{180};

// Polls `done` every few milliseconds until it holds; whether it did.
// At the bound it gives up, naming `what` on stderr.
bool WaitUntil(const std::function<bool()>& done,
               const std::string& what = "the awaited state");

}  // namespace qdtest
