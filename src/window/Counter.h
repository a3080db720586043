#pragma once

// The counter moved beside the lyrics timeline, which keeps LineNo and CharNo.
#include "lyrics/Counter.h"
