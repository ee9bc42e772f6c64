// The client rectangle of the main window's MDI client area, for code that places windows in it.
#pragma once

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// NMDITOP(), NMDILEFT(), NMDIBOTTOM(), NMDIRIGHT(): the sides of the client rectangle of the
// main window's (OWND) MDI client; 0 when there is no main MDI window or it has no window yet.
int NMDITOP();
int NMDILEFT();
int NMDIBOTTOM();
int NMDIRIGHT();

// Registers the four.
void RegisterMdiAreaFunctions(FunctionTable& table);

}  // namespace xb::framework
