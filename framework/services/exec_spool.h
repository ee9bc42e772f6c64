// TQZExec32: the program-run spool. Other programs are started through the management panel: each
// run request is kept here as a dynamic record `oInstance`, sent to the panel as a program-run
// record (panel_link.h), optionally waited for in a modal note until the panel replies to it,
// and its callback runs with (id, result) when the reply comes. Requests stay listed until
// DelInstance or End. One spool per process (INITEXECSYSTEM, OEXECSPOOL).
//
// Ids are the tick count at creation, made unique within the spool. Without a panel nothing is
// sent and nothing waits (a message says so). The wait note "Realizando proceso, espere..." ends
// on the reply to its own request (a reply to another request leaves it open), or after
// kExecWaitMillis without one, with a message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/message_ids.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb::ui {
class TDialog;
}

namespace xb::framework {

// The longest wait for the panel's reply to a request that waits.
inline constexpr uint64_t kExecWaitMillis = 5 * 60 * 1000;
// The wait note's timer.
inline constexpr uint32_t kExecWaitTickMillis = 999;

class TQZExec32 : public Object {
 public:
  static std::shared_ptr<TQZExec32> New();
  const ClassInfo& Class() const override;

  // NewExe32(cFullPath = "", cDirExec = ".\", cParams = "", lWaitRun = .F., bCallBack,
  // lAutoExec = .F., lShowProgress = .T.): NewGeneric with code 1003 and no function name.
  void NewExe32(Args args);
  // NewGeneric(nMsgType, cFullPath, cDirExec, cFuncName, cParams, lWaitRun, bCallBack, lAutoExec,
  // lShowProgress): the request, listed, and run at once with lAutoExec. Returns its id.
  uint32_t NewGeneric(int msg_type, const Value& full_path, const Value& dir_exec,
                      const Value& func_name, const Value& params, bool wait_run,
                      const Value& callback, bool auto_exec, bool show_progress);
  // Runs request `id` (nullopt: the last made): tells the user and stops when there is no panel;
  // else waits for its reply in the wait note (lWaitRun) or just sends it.
  void RunInstance(std::optional<uint32_t> id = std::nullopt);
  // Sends the request's record; true when the panel took it.
  bool RunSingleInstance(const ObjectRef& instance);
  // The wait note: modal and centred, closed only by its own flag; on its first showing its
  // timer starts (letting pending messages run each tick, and ending the wait after
  // kExecWaitMillis) and the request is sent (a request the panel does not take ends it at once).
  void CreateDlgWait(const ObjectRef& instance);
  // A reply record: 1003 goes to HandleEvent; 1005 and 1006 are taken and do nothing.
  void ReadInfo(int code, gui::LParam record);
  // The reply to request `id`: closes the wait note when it waits for this request, then runs the
  // callback with (id, result). The request stays listed.
  void HandleEvent(int code, const Value& id, const Value& result);
  ObjectRef GetInstanceFromID(const Value& id) const;
  // False when `id` is no number; else removes the first request of that id (if any): true.
  bool DelInstance(const Value& id);
  void End();

  size_t size() const { return aInstances ? aInstances->size() : 0; }
  // The request whose wait note is open (0: none).
  uint32_t waiting_for() const { return waiting_for_; }

  std::optional<std::vector<ObjectRef>> aInstances = std::vector<ObjectRef>();

 private:
  uint32_t last_id_ = 0;
  std::weak_ptr<ui::TDialog> wait_note_;
  std::shared_ptr<bool> wait_done_;  // the open note's flag
  uint32_t waiting_for_ = 0;
};

void RegisterExecSpoolFunctions(FunctionTable& table);

}  // namespace xb::framework
