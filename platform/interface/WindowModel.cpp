/*
 * Copies a window's shared model into a plain value under its lock, then finds views by name in
 * that copy.
 */
#include "interface/WindowModel.h"

namespace BPrivate {

WindowSnapshot WindowSnapshot::Take(WindowModel& model, bool markClean) {
  WindowSnapshot state;
  std::lock_guard<std::mutex> hold(model.lock);
  state.title = model.title;
  state.type = model.type;
  state.flags = model.flags;
  state.frame = model.frame;
  state.visible = model.visible;
  state.closed = model.closed;
  state.views = model.views;
  // Cleared while the lock is held, so a change made after this copy sets it again.
  if (markClean) model.dirty.store(false);
  return state;
}

const ViewState* WindowSnapshot::View(const std::string& name) const {
  for (const ViewState& view : views)
    if (view.name == name) return &view;
  return nullptr;
}

}  // namespace BPrivate
