// The text engine's assertions: the engine's assertion box with the expression as reports
// quote it and the short source name, for the conditions the text engine checks.
#pragma once

#include "lib/misc.h"

// Shows the box when cond fails; Ignore and Retry go on, Abort throws.
#define VELM_TEXT_ASSERT(cond, text, source)                     \
    do {                                                         \
        if (!(cond)) AssertBox(text, source, __LINE__, nullptr); \
    } while (0)
