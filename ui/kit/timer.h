// TTimer: the kit's timer object on the window system's timers (platform/gui/timer.h). New gives
// the interval in milliseconds, the action block and the owner window; Activate starts it (the
// action then runs every nInterval milliseconds, from the owner's message loop), DeActivate
// stops it, End stops it for good. A timer dies with its owner's window. The action may stop or
// end its own timer.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TTimer : public Object {
 public:
  ~TTimer() override;

  // New(nInterval, bAction, oWnd). The owner's window (0 when it has none: a timer of the loop).
  void New(int interval, Value action, ControlOwner* owner);

  const ClassInfo& Class() const override;

  void Activate();
  void DeActivate();
  void End();
  // Sets a new interval (a running timer restarts with it).
  void SetTime(int interval);

  int nInterval = 0;
  Value bAction;
  bool lActive = false;
  uintptr_t nId = 0;
  ControlOwner* oWnd = nullptr;  // borrowed

 private:
  gui::Hwnd hwnd_ = 0;  // the window the running timer belongs to
};

// Registers TTIMER.
void RegisterTimerFunctions(FunctionTable& table);

}  // namespace xb::ui
