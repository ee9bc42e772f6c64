// The planning editor (dialog 20054): one planning's year as a grid of 12 month rows by 31 day
// columns, each valid day in its day type's colour with its weekday letter, painted with the day
// type chosen in the list by a click on a day, or on a rectangle of days by two Shift-clicks (the
// first corner blinks until the second).
//
// The grid is drawn into an off-screen picture once (and again at each new year) and copied onto
// the dialog at every paint; a click paints its cell on the screen and into the picture.
//
// Locks: a planning being modified or viewed is locked when the editor opens (the usual timed
// retry and its message; nothing opens without the lock) and released when it closes. A new
// planning is appended under its lock at the save, after its title has been checked again
// against the table (another user may have saved the same title since the field was left); a
// refused append or a duplicate title writes nothing and leaves the editor open. A day type's new
// name is stored under its record lock.
#pragma once

namespace xb::db {
class WorkArea;
}
namespace xb::ui {
class TWindow;
}

namespace xb::framework {

enum class PlanningEditMode { kNew, kModify, kView };

// INSPLANNING: the editor over `plannings` (PlannWin, its current row unless kNew) and
// `day_types` (ConcPlan) owned by `owner`; modal. The planning order is the title tag while it
// runs and comes back afterwards. True when a planning was written. kModify and kView do nothing
// (false) on an empty table or when the row's lock is refused.
bool INSPLANNING(PlanningEditMode mode, db::WorkArea& plannings, db::WorkArea& day_types,
                 ui::TWindow* owner);

}  // namespace xb::framework
