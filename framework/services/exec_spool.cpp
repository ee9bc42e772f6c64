/*
 * Runs the program-run spool. NewGeneric fills one dynamic record per request and lists it in
 * aInstances. RunInstance picks a request and either sends it at once through RunSingleInstance or
 * opens the modal wait note of CreateDlgWait, which sends it when the note is first shown. Replies
 * come in through ReadInfo or HandleEvent, which close the note when it waits for that request and
 * then run the request's callback. The open note is tracked by wait_note_, wait_done_ and
 * waiting_for_, which CreateDlgWait and HandleEvent share.
 */
#include "framework/services/exec_spool.h"

#include <algorithm>

#include "framework/services/panel_link.h"
#include "framework/services/panel_texts.h"
#include "framework/services/spool_record.h"
#include "platform/gui/message.h"
#include "platform/gui/timer.h"
#include "platform/os/clock.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

constexpr uintptr_t kWaitTimerId = 1;

// Any value that is not text, NIL included, becomes the fallback, so a number given as a path
// turns into the default.
Value TextOr(const Value& v, std::string_view fallback) {
  return v.IsText() ? v : Value::Text(fallback);
}

std::string Trimmed(const Value& v) { return std::string(TrimBlanks(v.AsText())); }

}  // namespace

std::shared_ptr<TQZExec32> TQZExec32::New() { return std::make_shared<TQZExec32>(); }

const ClassInfo& TQZExec32::Class() const {
  static const ClassInfo info =
      ClassInfo("TQZEXEC32")
          .Data("aInstances",
                [](Object& self) {
                  auto& spool = static_cast<TQZExec32&>(self);
                  // After End the list is gone and the property reads as NIL, not as an empty
                  // array.
                  if (!spool.aInstances) return Value();
                  std::vector<Value> items;
                  for (const ObjectRef& r : *spool.aInstances) items.push_back(Value::FromObject(r));
                  return Value::NewArray(std::move(items));
                })
          .Method("New", [](Object& self, Args) { return Value::FromObject(self.shared_from_this()); })
          .Method("NewExe32",
                  [](Object& self, Args a) {
                    static_cast<TQZExec32&>(self).NewExe32(a);
                    return Value();
                  })
          .Method("NewGeneric",
                  [](Object& self, Args a) {
                    // When the first argument gives no number the message type is 1003, and when
                    // the ninth gives no logical lShowProgress is true.
                    static_cast<TQZExec32&>(self).NewGeneric(
                        static_cast<int>(a[0].AsNumber(1003)), a[1], a[2], a[3], a[4],
                        a[5].AsLogical(), a[6], a[7].AsLogical(), a[8].AsLogical(true));
                    return Value();
                  })
          .Method("RunInstance",
                  [](Object& self, Args a) {
                    static_cast<TQZExec32&>(self).RunInstance(RequestIdOf(a[0]));
                    return Value();
                  })
          .Method("ReadInfo",
                  [](Object& self, Args a) {
                    static_cast<TQZExec32&>(self).ReadInfo(
                        static_cast<int>(a[0].AsNumber()), static_cast<gui::LParam>(a[1].AsNumber()));
                    return Value();
                  })
          .Method("HandleEvent",
                  [](Object& self, Args a) {
                    static_cast<TQZExec32&>(self).HandleEvent(static_cast<int>(a[0].AsNumber()),
                                                              a[1], a[2]);
                    return Value();
                  })
          .Method("GetInstanceFromID",
                  [](Object& self, Args a) {
                    const ObjectRef r = static_cast<TQZExec32&>(self).GetInstanceFromID(a[0]);
                    return r != nullptr ? Value::FromObject(r) : Value();
                  })
          .Method("DelInstance",
                  [](Object& self, Args a) {
                    return Value::Logical(static_cast<TQZExec32&>(self).DelInstance(a[0]));
                  })
          .Method("End", [](Object& self, Args) {
            static_cast<TQZExec32&>(self).End();
            return Value();
          });
  return info;
}

void TQZExec32::NewExe32(Args a) {
  // The positions shift here: a[2] is cParams, since NewExe32 takes no function name and sends an
  // empty one.
  NewGeneric(QZCC_MSG_EXECINSTANCE, TextOr(a[0], ""), TextOr(a[1], ".\\"), Value::Text(""),
             TextOr(a[2], ""), a[3].AsLogical(false), a[4], a[5].AsLogical(false),
             a[6].AsLogical(true));
}

uint32_t TQZExec32::NewGeneric(int msg_type, const Value& full_path, const Value& dir_exec,
                               const Value& func_name, const Value& params, bool wait_run,
                               const Value& callback, bool auto_exec, bool show_progress) {
  const ObjectRef request = DeclareSpoolRecord(
      "oInstance", {{"nIdInstance", "NUMERIC", {}},
                    {"nMsgType", "NUMERIC", {}},
                    {"cFullPath", "CHARACTER", {}},
                    {"cDirExec", "CHARACTER", {}},
                    {"cProgID", "CHARACTER", {}},
                    {"cFuncName", "CHARACTER", {}},
                    {"cParams", "CHARACTER", {}},
                    {"lWaitRun", "LOGICAL", {}},
                    {"bCallBack", "BLOCK", {}},
                    {"lAutoExec", "LOGICAL", {}},
                    {"lShowProgress", "LOGICAL", {}}});
  // The tick count is made unique with the predicate, which reports an id already held by a listed
  // request; last_id_ is passed in as well.
  const uint32_t id =
      NextRequestId(last_id_, os::CurrentClock().TickMillis(),
                    [this](uint32_t n) { return GetInstanceFromID(Value::Int(n)) != nullptr; });
  last_id_ = id;
  RecordSet(request, "nIdInstance", Value::Int(id));
  RecordSet(request, "nMsgType", Value::Int(msg_type));
  RecordSet(request, "cFullPath", TextOr(full_path, ""));
  RecordSet(request, "cDirExec", TextOr(dir_exec, ""));
  RecordSet(request, "cFuncName", TextOr(func_name, ""));
  RecordSet(request, "cParams", TextOr(params, ""));
  RecordSet(request, "lWaitRun", Value::Logical(wait_run));
  RecordSet(request, "bCallBack", CallbackOr(callback));
  RecordSet(request, "lAutoExec", Value::Logical(auto_exec));
  RecordSet(request, "lShowProgress", Value::Logical(show_progress));
  // After End the list is gone, so a new request starts a fresh one.
  if (!aInstances) aInstances.emplace();
  aInstances->push_back(request);
  if (auto_exec) RunInstance(id);
  return id;
}

void TQZExec32::RunInstance(std::optional<uint32_t> id) {
  if (size() == 0) return;
  // With no id the last listed request runs, as after NewGeneric without lAutoExec. An id that is
  // not listed does nothing.
  const ObjectRef request = GetInstanceFromID(Value::Int(id.value_or(
      static_cast<uint32_t>(RecordGet(aInstances->back(), "nIdInstance").AsNumber()))));
  if (request == nullptr) return;
  // Nothing can answer without a panel: no record, and above all no wait.
  if (QZCCHWND() == 0) {
    TellNoPanel("La petición de ejecución"_w);
    return;
  }
  // A waiting request is sent from inside the wait note, so the note's modal loop is already
  // running when the reply arrives.
  if (RecordGet(request, "lWaitRun").AsLogical()) {
    CreateDlgWait(request);
  } else {
    RunSingleInstance(request);
  }
}

bool TQZExec32::RunSingleInstance(const ObjectRef& instance) {
  // The text fields are trimmed and the parameters escaped by QZCC_ESCAPE. The logicals go as 1 or
  // 0, and the panel's handle and the reply window APPHWND() go last.
  return EXECINSTANCE(static_cast<uint32_t>(RecordGet(instance, "nIdInstance").AsNumber()),
                      Trimmed(RecordGet(instance, "cFullPath")),
                      QZCC_ESCAPE(Trimmed(RecordGet(instance, "cParams"))),
                      Trimmed(RecordGet(instance, "cDirExec")),
                      RecordGet(instance, "lWaitRun").AsLogical() ? 1 : 0,
                      RecordGet(instance, "lShowProgress").AsLogical() ? 1 : 0,
                      static_cast<int>(RecordGet(instance, "nMsgType").AsNumber()), QZCCHWND(),
                      APPHWND());
}

void TQZExec32::CreateDlgWait(const ObjectRef& instance) {
  auto note = SpoolWaitDialog("Realizando proceso, espere...");
  // done is the only thing that lets the note close (valid). timed_out tells the code after
  // Activate whether the deadline ended it.
  auto done = std::make_shared<bool>(false);
  auto timed_out = std::make_shared<bool>(false);
  const uint32_t id = static_cast<uint32_t>(RecordGet(instance, "nIdInstance").AsNumber());
  ui::TDialog* dialog = note.get();
  // Held weakly, so the start code sends nothing once the spool has been destroyed.
  std::weak_ptr<TQZExec32> self = std::static_pointer_cast<TQZExec32>(shared_from_this());
  note->bStart = [this, self, dialog, done, timed_out, instance] {
    // The deadline counts from the note's first showing, not from the request's creation.
    const uint64_t until = os::CurrentClock().TickMillis() + kExecWaitMillis;
    gui::SetTimer(dialog->hWnd, kWaitTimerId, kExecWaitTickMillis,
                  [dialog, done, timed_out, until](gui::Hwnd, uintptr_t, uint64_t now) {
                    gui::ProcessPendingMessages();
                    // Pending messages run on each tick, about every 999 ms. Past the deadline
                    // with no reply, the tick marks the timeout and ends the note with 2.
                    if (*done || now < until) return;
                    *timed_out = true;
                    *done = true;
                    dialog->End(2);
                  });
    if (self.expired()) return;
    // When the panel does not take the request the note closes at once, and no timeout message
    // follows.
    if (!RunSingleInstance(instance)) {
      *done = true;
      dialog->End(2);
    }
  };
  // These are set before Activate so that HandleEvent, called during the modal loop, can find and
  // close this note.
  wait_note_ = note;
  wait_done_ = done;
  waiting_for_ = id;
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  show.valid = [done] { return *done; };
  note->Activate(show);
  if (note->hWnd != 0) gui::KillTimer(note->hWnd, kWaitTimerId);
  // The state is cleared only while it is still this request's, because HandleEvent may have
  // cleared it already and a later wait may have set its own.
  if (waiting_for_ == id) {
    waiting_for_ = 0;
    wait_note_.reset();
    wait_done_.reset();
  }
  if (*timed_out) {
    ui::MSGALERT(Value::Text(std::string("El Panel de Gestión no ha respondido a la petición de "
                                         "ejecución. Se deja de esperar."_w)),
                 Value::Text("Atención"_w));
  }
}

void TQZExec32::ReadInfo(int code, gui::LParam record) {
  const auto [id, result] = MREADINFO(record);
  // Only program-run replies go on; other codes are read and dropped.
  if (code == QZCC_MSG_EXECINSTANCE) HandleEvent(code, Value::Int(id), Value::Int(result));
}

void TQZExec32::HandleEvent(int code, const Value& id, const Value& result) {
  // A text id is turned into a number, so "1234" finds request 1234.
  const Value id_number = id.IsText() ? ValOf(id.text()) : id;
  const ObjectRef request = GetInstanceFromID(id_number);
  if (request == nullptr) return;
  const uint32_t request_id = static_cast<uint32_t>(RecordGet(request, "nIdInstance").AsNumber());
  // Only the note open for this very request is closed; a reply to another request leaves it open.
  if (RecordGet(request, "lWaitRun").AsLogical() && waiting_for_ == request_id) {
    // The flag is set before End so that the note's valid check accepts the close. If the note is
    // already gone, only the state is cleared.
    if (auto note = wait_note_.lock()) {
      *wait_done_ = true;
      note->End(1);
    }
    wait_note_.reset();
    wait_done_.reset();
    waiting_for_ = 0;
  }
  const Value callback = RecordGet(request, "bCallBack");
  // The callback gets the numeric id and the result. A request whose callback is no block drops
  // the reply, and the request stays listed either way.
  if (callback.IsBlock()) EvalValue(callback, {id_number, result});
}

ObjectRef TQZExec32::GetInstanceFromID(const Value& id) const {
  return FindSpoolRecord(aInstances, "nIdInstance", id);
}

bool TQZExec32::DelInstance(const Value& id) {
  // A non-numeric id gives false; a number that matches no request still gives true.
  if (!id.IsNumber()) return false;
  if (const ObjectRef r = GetInstanceFromID(id)) {
    // Only the first request with that id is removed.
    aInstances->erase(std::find(aInstances->begin(), aInstances->end(), r));
  }
  return true;
}

// Drops the whole list; size() is then 0, and the next request makes a new list.
void TQZExec32::End() { aInstances.reset(); }

void RegisterExecSpoolFunctions(FunctionTable& table) {
  // Each call makes a new, empty spool.
  table.Register("TQZEXEC32", [](Args) { return Value::FromObject(TQZExec32::New()); });
}

}  // namespace xb::framework
