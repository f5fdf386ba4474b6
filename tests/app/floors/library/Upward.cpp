// A library file that reaches up into playback: the floor check must refuse it.
#include "core/Log.h"
#include "playback/Player.h"
