// beep: the system's alert sound on the current display.
#pragma once

#include <SupportDefs.h>

status_t beep();
