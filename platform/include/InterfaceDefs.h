// Interface kit constants: resizing modes, view flags, window types and
// flags, workspaces.
#pragma once

#include <SupportDefs.h>

// Resizing modes: which parent edge each of the view's edges follows,
// packed as top, left, bottom, right nibbles.
constexpr uint32 B_FOLLOW_NONE = 0x0000;
constexpr uint32 B_FOLLOW_LEFT = 0x0202;
constexpr uint32 B_FOLLOW_RIGHT = 0x0404;
constexpr uint32 B_FOLLOW_LEFT_RIGHT = 0x0204;
constexpr uint32 B_FOLLOW_H_CENTER = 0x0505;
constexpr uint32 B_FOLLOW_TOP = 0x1010;
constexpr uint32 B_FOLLOW_BOTTOM = 0x3030;
constexpr uint32 B_FOLLOW_TOP_BOTTOM = 0x1030;
constexpr uint32 B_FOLLOW_V_CENTER = 0x5050;
constexpr uint32 B_FOLLOW_ALL_SIDES = 0x1234;
constexpr uint32 B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES;

// View flags.
constexpr uint32 B_FULL_UPDATE_ON_RESIZE = 0x80000000;
constexpr uint32 B_WILL_DRAW = 0x20000000;
constexpr uint32 B_PULSE_NEEDED = 0x10000000;
constexpr uint32 B_FRAME_EVENTS = 0x04000000;
constexpr uint32 B_NAVIGABLE = 0x02000000;
constexpr uint32 B_NAVIGABLE_JUMP = 0x01000000;

// Window types: the ones the displays know how to show.
enum window_type {
  B_TITLED_WINDOW = 1,
  B_MODAL_WINDOW = 3,
};

// Window flags.
constexpr uint32 B_NOT_MOVABLE = 0x00000001;
constexpr uint32 B_NOT_RESIZABLE = 0x00000002;
constexpr uint32 B_NOT_H_RESIZABLE = 0x00000004;
constexpr uint32 B_NOT_V_RESIZABLE = 0x00000008;
constexpr uint32 B_NOT_CLOSABLE = 0x00000020;
constexpr uint32 B_NOT_ZOOMABLE = 0x00000040;
constexpr uint32 B_AVOID_FOCUS = 0x00002000;
constexpr uint32 B_NOT_MINIMIZABLE = 0x00004000;

constexpr uint32 B_CURRENT_WORKSPACE = 0;
constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;
