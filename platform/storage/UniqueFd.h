// Moved to support/UniqueFd.h; kept only for includes not yet changed.
#pragma once

#include "support/UniqueFd.h"
