// A library file of the kit: its own header, one below it and one above it.
#include "ui/kit/label.h"
#include "platform/gui/window.h"
#include "ui/window/window.h"
