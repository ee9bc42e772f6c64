// framework/data below its nested dialogs library: this include points upwards.
#include "framework/data/dialogs/pick.h"
#include "platform/db/workarea.h"
