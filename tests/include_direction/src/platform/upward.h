#pragma once
// A platform header reaching up into the engine: the include direction test
// must refuse this folder.
#include "engine/session.h"
