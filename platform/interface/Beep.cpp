/*
 * Asks the process's display to beep and reports B_OK regardless.
 */
#include <Beep.h>

#include "interface/Display.h"

status_t beep() {
  BPrivate::TheDisplay().Beep();
  return B_OK;
}
