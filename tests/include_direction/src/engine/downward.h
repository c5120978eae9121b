#pragma once
// The allowed direction, which must not be reported.
#include "platform/env.h"
