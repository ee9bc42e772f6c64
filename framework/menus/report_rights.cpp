/*
 * Shared machinery behind the rights editors. It maps an access level character to a node picture
 * and measures how many characters an access field can hold. It locks a set of records
 * all-or-nothing, then writes and commits them. It also evaluates a catalogue visibility
 * condition, picks the user being configured, and runs the modal rights dialog. A caller fills a
 * RightsDialog with a tree, button actions and an optional save, then calls Run. A save that goes
 * through WriteLockedRecords locks every record first, so a refused lock writes nothing.
 */
#include "framework/menus/report_rights.h"

#include "framework/data/dialogs/by_name.h"
#include "framework/data/locks.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/xbase/text.h"
#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/say.h"
#include "ui/look/bitmap.h"
#include "ui/look/appearance.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace report_rights {

using namespace xb::literals;

constexpr int kBrowse = 100, kLabel = 101, kPicture = 600;
constexpr int kFont = 710, kSave = 510, kClose = 520, kHelp = 540;
constexpr gui::ColorRef kTitleColour = 8388608;

}  // namespace report_rights

std::string_view LevelPicture(char level) {
  return level == '2' ? "BmpEnable" : level == '1' ? "BmpReadOnly" : "BmpDisable";
}

void ShowLevel(ui::TTreeItem& node, char level) {
  gui::BitmapPtr picture = gui::LoadBitmap(gui::ResourceName(LevelPicture(level)));
  node.hBmpOpen = picture;
  node.hBmpClose = picture;
}

// A name the area does not have gives 0, so any non-empty access text overflows it and the save is
// refused. Any field type other than 'C' gives npos, which no text length exceeds. A character
// field 200 wide gives 200.
std::size_t FieldRoom(db::WorkArea& area, std::string_view name) {
  const int index = area.FieldIndex(name);
  if (index < 0) return 0;
  const db::FieldDesc& field = area.table().Field(index);
  return field.type == 'C' ? field.width : std::string::npos;
}

// The area's position is saved here and restored at the end, so the caller's current record is
// unchanged whatever the outcome. Records are locked in the given order, and the first record that
// stays unlocked stops the loop.
bool LockRecordsForSave(db::WorkArea& area, const std::vector<uint32_t>& records,
                        double seconds) {
  const db::WorkArea::Position place = area.Save();
  std::vector<uint32_t> held;
  bool all = true;
  for (const uint32_t recno : records) {
    bool locked = area.LockRecord(recno);
    // Each record gets one immediate attempt and then retries every half second, with messages
    // pumped in between, while less than `seconds` has elapsed. With the default of 1, retries
    // happen at 0 and 0.5, so there are at most three attempts.
    for (double waited = 0; !locked && waited < seconds; waited += 0.5) {
      ProcessPendingMessages();
      SEGUNDOS(0.5);
      locked = area.LockRecord(recno);
    }
    if (!locked) {
      all = false;
      break;
    }
    held.push_back(recno);
  }
  if (!all) {
    // Only the locks taken by this call are released, so locks the area already held survive a
    // failure. The message is shown once, whichever record failed.
    for (const uint32_t recno : held) area.UnlockRecord(recno);
    ui::MSGALERT(Value::Text("El registro que se intenta procesar está bloqueado"_w),
                 Value::Text("Acceso denegado"));
  }
  area.Restore(place);
  return all;
}

// Nothing is written unless every lock was taken. After all the writes there is one commit, and
// only then are the locks released. An empty list locks nothing, writes nothing and still returns
// true.
bool WriteLockedRecords(db::WorkArea& area, const std::vector<uint32_t>& records,
                        const std::function<void(std::size_t)>& write) {
  if (!LockRecordsForSave(area, records)) return false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    area.GoTo(records[i]);
    write(i);
  }
  area.Commit();
  for (const uint32_t recno : records) area.UnlockRecord(recno);
  return true;
}

// The condition is evaluated only when it holds something other than blanks. A result that is not
// logical, such as a number or text, hides the record just as .F. does.
bool ConditionHolds(std::string_view condition) {
  const std::string text(TrimBlanks(condition));
  if (text.empty()) return true;
  const Value result = expr::Evaluate(text);
  return result.IsLogical() && result.logical();
}

// A missing users area gives "" without a message, and so does the supervisor after the message.
// Callers treat "" as a refusal.
std::string ConfigurableUser(std::string_view users_alias) {
  db::WorkArea* users = AreaNamed(users_alias);
  if (users == nullptr) return "";
  const std::string user = ToUpper(TrimBlanks(FieldNamed(*users, "CCODIGO").AsText()));
  if (user == kSupervisorCode) {
    ui::MSGSTOP(Value::Text("El Supervisor no es configurable"), Value::Text(" Acceso denegado"));
    return "";
  }
  return user;
}

void RightsDialog::Run(const Value& users_browse) {
  using namespace report_rights;
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(resource);
  o.title = title;
  o.owner = MainWindow().get();
  o.font = DialogFont();
  o.help_id = 999000007;
  dialog = ui::TDialog::New(o);
  ui::TDialog* dlg = dialog.get();

  std::shared_ptr<ui::TBitmap> title_picture;
  // The picture control is redefined only when a picture is named. title_picture and title_label
  // stay alive as locals until Activate returns.
  if (!picture.empty()) {
    title_picture = ui::TBitmap::ReDefine(kPicture, Value::Text(picture), "", dlg, false, false,
                                          /*transparent=*/true);
  }
  auto title_label = ui::TSay::ReDefine(kLabel, [text = label] { return Value::Text(text); }, dlg, {},
                                  kTitleColour, {}, false,
                                  kit::TFont::New("Arial", 8, 28, /*bold=*/true));

  browse = std::make_shared<ui::TWBrowse>();
  {
    // The browse is redefined from a 24-slot argument list in which only the id, the owning dialog
    // and the one-column header array are set. The other slots stay empty.
    std::vector<Value> args(24);
    args[0] = Value::Int(kBrowse);
    args[2] = Value::FromObject(dialog);
    args[3] = Value::NewArray({Value::Text(header)});
    browse->ReDefine(Args(std::span<Value>(args)), browse);
  }
  browse->nLineStyle = static_cast<int>(ui::NLINESTYLE().AsNumber(5));
  browse->nClrPane = Value::Int(static_cast<int>(
      gui::GetSysColor(ui::LCOLORBRW().AsLogical(false) ? 15 : 5)));
  browse->nClrForeFocus = static_cast<int>(gui::GetSysColor(14));
  browse->nClrBackFocus = static_cast<int>(gui::GetSysColor(13));
  if (tree != nullptr) {
    tree->OpenAll();
    tree->Draw();
  }
  browse->SetTree(tree);

  // `kept` holds every button until the modal Activate returns, so each button's action stays
  // alive while the dialog is shown.
  std::vector<std::shared_ptr<ui::TButton>> kept;
  for (auto& [id, action] : buttons) {
    kept.push_back(ActionButton(*dlg, id, [this, action] {
      // The selected node is taken from the browse's Cargo and is passed on only when that Cargo
      // is a tree item, otherwise nullptr. Every action is followed by Repaint, so pictures
      // changed by the action show at once.
      auto* node = browse->Cargo.IsObject()
                       ? dynamic_cast<ui::TTreeItem*>(browse->Cargo.object().get())
                       : nullptr;
      action(node);
      Repaint();
    }));
  }
  kept.push_back(ActionButton(*dlg, kFont, [this] { browse->SelFont(); }));
  if (save) {
    kept.push_back(ActionButton(*dlg, kSave, [this, dlg] {
      // The dialog ends with 1 only when save answers true. A refused save, such as an overflow or
      // a lock failure, leaves the dialog open with its changes.
      if (save()) dlg->End(1);
    }));
  }
  kept.push_back(ActionButton(*dlg, kClose, [dlg] { dlg->End(2); }, /*cancels=*/true));
  kept.push_back(ActionButton(
      *dlg, kHelp, [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); },
      /*cancels=*/true));

  ui::TDialog::ActivateOptions a;
  a.centered = true;
  dialog->Activate(a);

  // The tree is ended, and browse and dialog are released, once the dialog closes. This is why
  // those two fields are set only while the dialog is up.
  if (tree != nullptr) tree->End();
  browse.reset();
  dialog.reset();
  if (users_browse.IsObject() && users_browse.object() != nullptr) {
    users_browse.object()->Send("Refresh");
    users_browse.object()->Send("SetFocus");
  }
}

void RightsDialog::Repaint() {
  // The null checks let Repaint be called while no dialog or tree exists.
  if (tree != nullptr) tree->Draw();
  if (browse != nullptr) browse->Refresh();
}

}  // namespace xb::framework
