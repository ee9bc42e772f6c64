// What the two editors of report rights share (the listing rights of one user and the report
// access map): the dialog with its title label and the tree browse, the level pictures of the
// tree's report nodes, the room of an access field, and the locking of the records a save
// changes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"
#include "ui/kit/tree_item.h"

namespace xb::db {
class WorkArea;
}
namespace xb::ui {
class TDialog;
class TWBrowse;
}  // namespace xb::ui

namespace xb::framework {

// The picture of a report node at `level` ("2": "BmpEnable", "1": "BmpReadOnly", else
// "BmpDisable"), and the one of a heading.
std::string_view LevelPicture(char level);
inline constexpr std::string_view kHeadingClosed = "TI_Cerrado";
inline constexpr std::string_view kHeadingOpened = "TI_Abierto";
// Gives `node` the picture of `level`.
void ShowLevel(ui::TTreeItem& node, char level);

// The characters a field of `area` holds: its width for a character field, no limit for a memo.
std::size_t FieldRoom(db::WorkArea& area, std::string_view name);

// Locks every record of `records` (keeping the area's other locks), each with LNETRECLOCK's
// timed retry and its message. True when all are locked; otherwise none stays locked.
bool LockRecordsForSave(db::WorkArea& area, const std::vector<uint32_t>& records,
                        double seconds = 1);

// Writes each record of `records` (write(i) on the area standing on records[i]) once all of them
// are locked by LockRecordsForSave, commits and lets the locks go. False, writing nothing, when a
// lock is refused.
bool WriteLockedRecords(db::WorkArea& area, const std::vector<uint32_t>& records,
                        const std::function<void(std::size_t)>& write);

// Whether a catalogue record's condition field lets the record show: a blank text does, any
// other must evaluate to true.
bool ConditionHolds(std::string_view condition);

// The user code (trimmed, upper case) of the current row of the users table open under `alias`;
// "" when there is no such table, or for the supervisor "00", after MSGSTOP "El Supervisor no
// es configurable" titled " Acceso denegado".
std::string ConfigurableUser(std::string_view users_alias);

// The rights dialog: template `resource` with label 101 (the title in bold Arial, dark blue),
// the picture 600 when one is named, and the tree browse 100 under the single heading `header`;
// buttons by id, 710 the browse's font, 520 closes, 540 asks for help, 510 (when there is a
// `save`) runs it and closes when it answers true.
struct RightsDialog {
  int resource = 0;
  std::string title;       // the dialog's caption (empty: the template's)
  std::string label;       // label 101
  std::string header;      // the browse's heading
  std::string picture;     // the resource of picture 600 (empty: the template has none)
  std::shared_ptr<ui::TLinkList> tree;
  std::map<int, std::function<void(ui::TTreeItem* selected)>> buttons;
  std::function<bool()> save;  // empty: the changes are written as they are made
  // Set while the dialog is up.
  std::shared_ptr<ui::TDialog> dialog;
  std::shared_ptr<ui::TWBrowse> browse;

  // Runs the dialog modally; afterwards the users' browse (when an object) is refreshed and
  // focused.
  void Run(const Value& users_browse);
  // Repaints the browse after a change of pictures.
  void Repaint();
};

}  // namespace xb::framework
