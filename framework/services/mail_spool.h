// TQZSpoolMsg: the mail spool. The program sends no e-mail itself: each mail is queued here as a
// dynamic record `oMsg` and handed to the management panel as an e-mail request (panel_link.h);
// when the panel answers, the mail's callback runs with (id, result) and the mail leaves the
// queue. One spool per process (INITMAILSYSTEM, OMAILSPOOL).
//
// Mail ids are the tick count when the mail is made, made unique within the spool (two mails of
// one millisecond get two ids). A send is refused, with a message, when a text does not fit its
// field or there is no panel; only then does SendMsg answer false for a queued mail.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/message_ids.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb::framework {

class TQZSpoolMsg : public Object {
 public:
  static std::shared_ptr<TQZSpoolMsg> New();
  const ClassInfo& Class() const override;

  // NewMsg(aDest, aCC, aCCO, cSubject, cMsgText, aFiles, bCallBack, lShowDialog, lAutoSend): the
  // mail with the defaults ({} for the arrays, "Asunto", " ", a block that does nothing, .T.,
  // .F.) for what is nil; queued, and sent at once with lAutoSend. Returns its id.
  uint32_t NewMsg(Args args);
  // Sends mail `id` (nullopt: the last queued): shows "Enviando mensaje, espere....", hands the
  // record to the panel and lets pending messages run for three seconds (a reply that comes
  // meanwhile is handled), then closes the note; the mail stays queued. False without a send:
  // an empty queue, no panel, a text too long for its field, or a panel that did not take it;
  // nil otherwise (also for an id not queued).
  Value SendMsg(std::optional<uint32_t> id = std::nullopt);
  // The panel's answer for mail `id`: its callback with (id, result), then the mail leaves.
  void HandleEvent(const Value& id, const Value& result);
  // HandleEvent with the reply pair of an incoming record (MREADINFO).
  void ReadInfo(gui::LParam record);
  // The first mail of that id; nullptr when none (or `id` is no number).
  ObjectRef GetMsgFromId(const Value& id) const;
  void DelMsg(const Value& id);
  // Drops every mail and the queue itself: later replies find nothing.
  void End();

  size_t size() const { return aMsgs ? aMsgs->size() : 0; }

  std::optional<std::vector<ObjectRef>> aMsgs = std::vector<ObjectRef>();

 private:
  uint32_t last_id_ = 0;
};

void RegisterSpoolFunctions(FunctionTable& table);

}  // namespace xb::framework
