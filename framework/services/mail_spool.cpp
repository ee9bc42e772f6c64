/*
 * Queues outgoing mails as records and hands each one to the management panel, which sends it and
 * answers later. NewMsg fills a record with defaults, gives it an id not yet queued and appends
 * it. SendMsg checks each field's length, shows a non-modal note, passes the record to SENDEMAIL
 * and then pumps window messages for up to three seconds, so a reply that arrives meanwhile can be
 * handled. ReadInfo and HandleEvent run the mail's callback and then remove the mail. Class
 * exposes these methods and the queue to the script layer, and End drops the queue until the next
 * NewMsg.
 */
#include "framework/services/mail_spool.h"

#include <algorithm>

#include "framework/services/panel_link.h"
#include "framework/services/panel_texts.h"
#include "framework/services/spool_record.h"
#include "platform/gui/message.h"
#include "platform/os/clock.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/number_format.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

// How long the sending note stays, letting the panel's answer come.
constexpr uint64_t kSendNoteMillis = 3000;

// Anything that is not an array, nil included, becomes a new empty array, so the list fields of a
// record hold arrays.
Value ArrayOr(const Value& v) { return v.IsArray() ? v : Value::NewArray(); }

}  // namespace

std::shared_ptr<TQZSpoolMsg> TQZSpoolMsg::New() { return std::make_shared<TQZSpoolMsg>(); }

const ClassInfo& TQZSpoolMsg::Class() const {
  // Built once, on the first call, and shared by every spool; each lambda casts `self`, so the
  // table relies on being dispatched only on TQZSpoolMsg objects.
  static const ClassInfo info =
      ClassInfo("TQZSPOOLMSG")
          .Data("aMsgs",
                [](Object& self) {
                  auto& spool = static_cast<TQZSpoolMsg&>(self);
                  // After End the queue is gone and aMsgs reads as nil, not as an empty array;
                  // otherwise the array holds the queued records themselves.
                  if (!spool.aMsgs) return Value();
                  std::vector<Value> items;
                  for (const ObjectRef& m : *spool.aMsgs) items.push_back(Value::FromObject(m));
                  return Value::NewArray(std::move(items));
                })
          .Method("New", [](Object& self, Args) { return Value::FromObject(self.shared_from_this()); })
          .Method("NewMsg",
                  [](Object& self, Args a) {
                    return Value::Int(static_cast<TQZSpoolMsg&>(self).NewMsg(a));
                  })
          .Method("SendMsg",
                  [](Object& self, Args a) {
                    return static_cast<TQZSpoolMsg&>(self).SendMsg(RequestIdOf(a[0]));
                  })
          .Method("HandleEvent",
                  [](Object& self, Args a) {
                    static_cast<TQZSpoolMsg&>(self).HandleEvent(a[0], a[1]);
                    return Value();
                  })
          .Method("ReadInfo",
                  [](Object& self, Args a) {
                    static_cast<TQZSpoolMsg&>(self).ReadInfo(
                        static_cast<gui::LParam>(a[0].AsNumber()));
                    return Value();
                  })
          .Method("GetMsgFromId",
                  [](Object& self, Args a) {
                    const ObjectRef m = static_cast<TQZSpoolMsg&>(self).GetMsgFromId(a[0]);
                    return m != nullptr ? Value::FromObject(m) : Value();
                  })
          .Method("DelMsg",
                  [](Object& self, Args a) {
                    static_cast<TQZSpoolMsg&>(self).DelMsg(a[0]);
                    return Value();
                  })
          .Method("End", [](Object& self, Args) {
            static_cast<TQZSpoolMsg&>(self).End();
            return Value();
          });
  return info;
}

uint32_t TQZSpoolMsg::NewMsg(Args a) {
  const ObjectRef mail = DeclareSpoolRecord(
      "oMsg", {{"nId", "NUMERIC", {}},
               {"aDest", "ARRAY", {}},
               {"aCC", "ARRAY", {}},
               {"aCCO", "ARRAY", {}},
               {"cSubject", "CHARACTER", Value::Text("")},
               {"cMsgText", "CHARACTER", Value::Text("")},
               {"aFiles", "ARRAY", Value::NewArray()},
               {"bCallBack", "BLOCK", {}},
               {"lShowDialog", "LOGICAL", {}},
               {"lAutoSend", "LOGICAL", {}}});
  // The predicate reports whether an id is already queued; NextRequestId uses it with the previous
  // id and the tick count to give an id that is free.
  const uint32_t id = NextRequestId(last_id_, os::CurrentClock().TickMillis(), [this](uint32_t n) {
    return GetMsgFromId(Value::Int(n)) != nullptr;
  });
  // Passed to the next NextRequestId call as the previous id.
  last_id_ = id;
  RecordSet(mail, "nId", Value::Int(id));
  RecordSet(mail, "aDest", ArrayOr(a[0]));
  RecordSet(mail, "aCC", ArrayOr(a[1]));
  RecordSet(mail, "aCCO", ArrayOr(a[2]));
  // A subject or text that is not a string falls back to "Asunto" or " "; a number given as the
  // subject is replaced, not converted.
  RecordSet(mail, "cSubject", a[3].IsText() ? a[3] : Value::Text("Asunto"));
  RecordSet(mail, "cMsgText", a[4].IsText() ? a[4] : Value::Text(" "));
  RecordSet(mail, "aFiles", ArrayOr(a[5]));
  RecordSet(mail, "bCallBack", CallbackOr(a[6]));
  // With nil, the dialog flag defaults to true and auto-send defaults to false.
  RecordSet(mail, "lShowDialog", Value::Logical(a[7].AsLogical(true)));
  const bool auto_send = a[8].AsLogical(false);
  RecordSet(mail, "lAutoSend", Value::Logical(auto_send));
  // Recreates the queue after End, so mails can be queued again.
  if (!aMsgs) aMsgs.emplace();
  aMsgs->push_back(mail);
  // Sent only after the record is queued, because SendMsg looks it up by id; its answer is
  // dropped, so the id is returned even when the send was refused.
  if (auto_send) SendMsg(id);
  return id;
}

Value TQZSpoolMsg::SendMsg(std::optional<uint32_t> id) {
  // Checked before aMsgs->back() is read, which an empty queue cannot give.
  if (size() == 0) return Value::Logical(false);
  // Without an id, the last queued mail is sent; the lookup returns the first record with that id.
  const ObjectRef mail = GetMsgFromId(Value::Int(id.value_or(
      static_cast<uint32_t>(RecordGet(aMsgs->back(), "nId").AsNumber()))));
  // An id that is not queued answers nil, not false.
  if (mail == nullptr) return Value();
  const gui::Hwnd panel = QZCCHWND();
  // A zero handle means there is no panel; the user is told and nothing is sent.
  if (panel == 0) {
    TellNoPanel("El mensaje");
    return Value::Logical(false);
  }
  // Converted once and used both for the length check and for the send.
  const Value files = RecordGet(mail, "aFiles");
  const std::string attachments = ARRAY2XML(files);
  // The limits are 256 for each list and for the subject, 512 for the text and 2048 for the
  // attachments XML. The checks stop at the first field that does not fit; for example, a
  // 300-character subject fails before the text is looked at.
  if (!FitsField("la lista de destinatarios", JoinedItems(RecordGet(mail, "aDest")), 256) ||
      !FitsField("la lista de copia", JoinedItems(RecordGet(mail, "aCC")), 256) ||
      !FitsField("la lista de copia oculta", JoinedItems(RecordGet(mail, "aCCO")), 256) ||
      !FitsField("el asunto", RecordGet(mail, "cSubject").AsText(), 256) ||
      !FitsField("el texto del mensaje", RecordGet(mail, "cMsgText").AsText(), 512) ||
      !FitsField("la lista de ficheros adjuntos", attachments, 2048)) {
    return Value::Logical(false);
  }
  // Non-modal, so the message loop below keeps running while the note shows.
  auto note = SpoolWaitDialog("Enviando mensaje, espere....");
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  show.modal = false;
  note->Activate(show);
  const uint32_t mail_id = static_cast<uint32_t>(RecordGet(mail, "nId").AsNumber());
  // The lists are turned into strings by ARRAY2STRING with the same 256 used in the check; the
  // dialog flag travels as 1 or 0.
  const bool taken = SENDEMAIL(
      mail_id, ARRAY2STRING(RecordGet(mail, "aDest"), 256),
      ARRAY2STRING(RecordGet(mail, "aCC"), 256), ARRAY2STRING(RecordGet(mail, "aCCO"), 256),
      RecordGet(mail, "cSubject").AsText(), RecordGet(mail, "cMsgText").AsText(), attachments,
      RecordGet(mail, "lShowDialog").AsLogical() ? 1 : 0, APPHWND(), panel);
  // The tick count, not the time of day: a wait across midnight still ends.
  os::Clock& clock = os::CurrentClock();
  // When the panel took the mail, the wait is 3000 ms (for example, from tick 1000 until 4000);
  // otherwise `until` is now, and the loop pumps messages once and ends.
  const uint64_t until = clock.TickMillis() + (taken ? kSendNoteMillis : 0);
  for (;;) {
    gui::ProcessPendingMessages();
    const uint64_t now = clock.TickMillis();
    if (now >= until) break;
    // Sleeps at most 10 ms between pumps and never past `until`.
    clock.Sleep(std::min<uint64_t>(10, until - now));
  }
  // The mail stays queued; only HandleEvent removes it.
  note->End(1);
  // Nil once the panel took the mail, false when it did not.
  return taken ? Value() : Value::Logical(false);
}

void TQZSpoolMsg::HandleEvent(const Value& id, const Value& result) {
  // Ids and results that come as texts are numbers.
  const Value id_number = id.IsText() ? ValOf(id.text()) : id;
  const Value result_number = result.IsText() ? ValOf(result.text()) : result;
  const ObjectRef mail = GetMsgFromId(id_number);
  // Replies for ids that are not queued, including those that arrive after End, are ignored.
  if (mail == nullptr) return;
  const Value callback = RecordGet(mail, "bCallBack");
  // The callback runs while the mail is still queued, so it can still find the mail by id; the
  // mail is removed afterwards, and DelMsg does nothing if the callback already removed it.
  if (callback.IsBlock()) EvalValue(callback, {id_number, result_number});
  DelMsg(id_number);
}

void TQZSpoolMsg::ReadInfo(gui::LParam record) {
  // MREADINFO unpacks the id and the result carried by the record.
  const auto [id, result] = MREADINFO(record);
  HandleEvent(Value::Int(id), Value::Int(result));
}

ObjectRef TQZSpoolMsg::GetMsgFromId(const Value& id) const {
  return FindSpoolRecord(aMsgs, "nId", id);
}

void TQZSpoolMsg::DelMsg(const Value& id) {
  const ObjectRef mail = GetMsgFromId(id);
  if (mail == nullptr) return;
  // Removes only the first record of that id, the one GetMsgFromId returned.
  aMsgs->erase(std::find(aMsgs->begin(), aMsgs->end(), mail));
}

// Leaves aMsgs as nullopt: size() gives 0, and NewMsg creates a new queue.
void TQZSpoolMsg::End() { aMsgs.reset(); }

void RegisterSpoolFunctions(FunctionTable& table) {
  // Each call makes a separate spool with its own queue and ids.
  table.Register("TQZSPOOLMSG", [](Args) { return Value::FromObject(TQZSpoolMsg::New()); });
}

}  // namespace xb::framework
