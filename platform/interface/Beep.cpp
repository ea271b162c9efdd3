#include <Beep.h>

#include "display/Display.h"

status_t beep() {
  BPrivate::TheDisplay().Beep();
  return B_OK;
}
