/*
 * Keeps one process-wide string behind a mutex; the getter returns a copy, so what a caller holds
 * survives a later set.
 */
#include "app/ApplicationIdentity.h"

#include <mutex>

namespace BPrivate {
namespace {

std::mutex gLock;
std::string& Signature() {
  static std::string signature;
  return signature;
}

}  // namespace

void SetApplicationSignature(std::string_view signature) {
  std::lock_guard<std::mutex> hold(gLock);
  Signature().assign(signature);
}

std::string ApplicationSignature() {
  std::lock_guard<std::mutex> hold(gLock);
  return Signature();
}

}  // namespace BPrivate
