// What a display knows of a window: a copy of its look, written by the
// window's side and read by the display thread.
//
// Threading: `lock` guards every field but `dirty`, and is a leaf lock:
// nothing else is locked or waited for while it is held, with one
// exception: the display calls `requestClose` under it, which makes a
// non-blocking post (taking the window's queue lock briefly); the queue
// never waits on a model's lock. The window's side writes (on the window's
// thread once shown, else on the creating thread); the display thread
// copies the state out to draw, and writes `frame` back when the user or
// the window manager moved the window.
#pragma once

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace BPrivate {

struct ViewState {
  enum Kind { kPlain, kString, kStatusBar };
  Kind kind = kPlain;
  int32 parent = -1;  // index of the parent view in the model, -1: window
  BRect frame;        // in the window's coordinates
  std::string name;
  bool hasViewColor = false;
  rgb_color viewColor{255, 255, 255, 255};
  std::string text;  // a string view's text, a status bar's text
  // Status bar only.
  std::string label, trailingLabel, trailingText;
  float value = 0;
  float maxValue = 100;
  rgb_color barColor{50, 150, 255, 255};
};

struct WindowModel {
  std::mutex lock;
  std::string title;
  window_type type = B_TITLED_WINDOW;
  uint32 flags = 0;
  BRect frame;  // screen coordinates, edges inclusive
  bool visible = false;
  bool closed = false;  // the window is gone; drop it
  std::vector<ViewState> views;  // in tree order, parents first
  // The user asked to close the window (the window manager's close
  // button). Installed by the window and cleared under `lock` before it
  // is deleted, so the display calls it only under `lock`, when set. It
  // never blocks.
  std::function<void()> requestClose;

  // Set by the window's side on every change, cleared by the display when
  // it has taken a copy; the set that finds it clear wakes the display.
  std::atomic<bool> dirty{false};
};

// A window's state at one moment, copied out of its model so that it can
// be drawn (or recorded) with no lock held.
struct WindowSnapshot {
  std::string title;
  window_type type = B_TITLED_WINDOW;
  uint32 flags = 0;
  BRect frame;
  bool visible = false;
  bool closed = false;
  std::vector<ViewState> views;

  // Copies the model's state under its lock; with `markClean`, clears
  // `dirty` too, so that the next change wakes the display again.
  static WindowSnapshot Take(WindowModel& model, bool markClean = true);

  // The first view named `name`, or null.
  const ViewState* View(const std::string& name) const;
};

}  // namespace BPrivate
