// A library nested in framework/data's folder stands above it: both includes are downwards.
#include "framework/data/startup.h"
#include "ui/window/dialog.h"
