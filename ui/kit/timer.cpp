/*
 * Wraps a window-system timer that runs a script action block while active. New only stores the
 * interval, action and owner and takes a fresh id. Activate starts the timer on whatever window
 * the owner has at that moment; DeActivate and End stop it, and so does the destructor. The
 * callback holds only a weak reference and checks lActive, so it does nothing once the object is
 * gone or stopped.
 */
#include "ui/kit/timer.h"

#include <utility>

#include "platform/gui/timer.h"
#include "platform/xbase/function_table.h"

namespace xb::ui {
namespace {

// Timer ids of the kit, apart from the small ids windows use for their own timers.
uintptr_t NextTimerId() {
  // Ids count up from a fixed start shared by all timers; the first call returns one past it.
  static uintptr_t next = 0x4B00;
  return ++next;
}

}  // namespace

TTimer::~TTimer() { DeActivate(); }

void TTimer::New(int interval, Value action, ControlOwner* owner) {
  nInterval = interval;
  bAction = std::move(action);
  oWnd = owner;
  nId = NextTimerId();
}

void TTimer::Activate() {
  // Stopping first means a second Activate, or SetTime, replaces the running timer instead of
  // adding another.
  DeActivate();
  hwnd_ = oWnd != nullptr ? oWnd->OwnerHwnd() : 0;
  std::weak_ptr<Object> weak = weak_from_this();
  // A negative interval is passed as 0.
  const uintptr_t id = gui::SetTimer(hwnd_, nId, static_cast<uint32_t>(nInterval < 0 ? 0 : nInterval),
                                     [weak](gui::Hwnd, uintptr_t, uint64_t) {
                                       auto self = std::static_pointer_cast<TTimer>(weak.lock());
                                       if (self == nullptr || !self->lActive) return;
                                       EvalIf(self->bAction, {Value::FromObject(self)});
                                     });
  // A zero id means the timer could not be set, and lActive stays false.
  if (id == 0) return;
  // A timer without a window gets its id from the system; keeping it lets KillTimer find it later.
  if (hwnd_ == 0) nId = id;
  lActive = true;
}

void TTimer::DeActivate() {
  // Stopping a stopped timer does nothing, so End and the destructor may follow DeActivate.
  if (!lActive) return;
  lActive = false;
  gui::KillTimer(hwnd_, nId);
}

void TTimer::End() { DeActivate(); }

void TTimer::SetTime(int interval) {
  nInterval = interval;
  if (lActive) Activate();
}

const ClassInfo& TTimer::Class() const {
  static const ClassInfo info =
      ClassInfo("TTIMER")
          .Bind<&TTimer::nInterval>("nInterval")
          .Bind<&TTimer::bAction>("bAction")
          .Bind<&TTimer::lActive>("lActive")
          .Data("nId", [](Object& self) { return Value::Int(static_cast<int64_t>(static_cast<TTimer&>(self).nId)); })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    // A missing or non-numeric interval falls back to 0. Returns the timer itself,
                    // so the call can be chained.
                    static_cast<TTimer&>(self).New(NumArg(args[0], 0), args[1], OwnerArg(args[2]));
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("Activate",
                  [](Object& self, Args) -> Value {
                    static_cast<TTimer&>(self).Activate();
                    return {};
                  })
          .Method("DeActivate",
                  [](Object& self, Args) -> Value {
                    static_cast<TTimer&>(self).DeActivate();
                    return {};
                  })
          .Method("SetTime",
                  [](Object& self, Args args) -> Value {
                    static_cast<TTimer&>(self).SetTime(NumArg(args[0], 0));
                    return {};
                  })
          .Method("End", [](Object& self, Args) -> Value {
            static_cast<TTimer&>(self).End();
            return {};
          });
  return info;
}

void RegisterTimerFunctions(FunctionTable& table) {
  // TTIMER only makes the object; its New method must run before Activate has an interval, action
  // and owner.
  table.Register("TTIMER", [](Args) -> Value { return Value::FromObject(std::make_shared<TTimer>()); });
}

}  // namespace xb::ui
