/*
 * Keeps the update run's shared state in one object, reached through Run(), which every caller
 * shares; ResetRun swaps in a default RunState and resets both progress meters. SetEdition and
 * CurrentEdition map the three edition flags to and from the Edition value. Release flags are
 * numbered from 1, and numbers out of range read as false and are ignored when set. The release
 * predicates build on one another, and they are registered in a FunctionTable together with the
 * product code and executable name, so that expressions can call them by name.
 */
#include "update/run_state.h"

#include "platform/xbase/function_table.h"

namespace xb::update {
namespace {

Value R02Fn(Args) { return Value::Logical(LVERSIONES_ANTERIORES_2011_R02()); }
Value R03Fn(Args) { return Value::Logical(LVERSIONES_ANTERIORES_2011_R03()); }
Value R04Fn(Args) { return Value::Logical(LVERSIONES_ANTERIORES_2011_R04()); }
Value R05Fn(Args) { return Value::Logical(LVERSIONES_ANTERIORES_2011_R05()); }
Value R06Fn(Args) { return Value::Logical(LVERSIONES_ANTERIORES_2011_R06()); }
Value R09Fn(Args) { return Value::Logical(LVERSIONES_ANTERIORES_2011_R09()); }
Value ProductFn(Args) { return Value::Text(ProductCode()); }
Value ExeNameFn(Args) { return Value::Text(APPMAINEXENAME()); }

}  // namespace

// A function-local static, built on the first call; every later call returns that same object.
RunState& Run() {
  static RunState state;
  return state;
}

void ResetRun() {
  Run() = RunState{};
  FirstMeter().Reset();
  SecondMeter().Reset();
}

void NoteSkippedWork() { ++Run().skipped_work; }

void SetEdition(Edition edition) {
  RunState& run = Run();
  // Each flag is compared with the edition, so at most one ends up true, and Edition::kNone clears
  // all three.
  run.top = edition == Edition::kTop;
  run.middle = edition == Edition::kMiddle;
  run.basic = edition == Edition::kBasic;
}

Edition CurrentEdition() {
  const RunState& run = Run();
  // Checked in this order, so top wins if more than one flag has been set directly.
  if (run.top) return Edition::kTop;
  if (run.middle) return Edition::kMiddle;
  if (run.basic) return Edition::kBasic;
  return Edition::kNone;
}

// Flag n is stored at release[n - 1]; for example, ReleaseFlag(0) and ReleaseFlag(kReleaseCount +
// 1) are false.
bool ReleaseFlag(int n) { return n >= 1 && n <= kReleaseCount && Run().release[n - 1]; }

void SetReleaseFlag(int n, bool on) {
  if (n >= 1 && n <= kReleaseCount) Run().release[n - 1] = on;
}

// The returned folder ends with a backslash, so a file name can be appended directly.
std::string GlobalFolder() { return Run().root + "\\emp\\"; }

// Each predicate builds on the one before it, as the tool's own definitions do.
bool LVERSIONES_ANTERIORES_2011_R02() { return ReleaseFlag(1); }
// The predicates are cumulative: with only flag 3 set, R02 and R03 are false and R04 through R09
// are true.
bool LVERSIONES_ANTERIORES_2011_R03() { return LVERSIONES_ANTERIORES_2011_R02() || ReleaseFlag(2); }
bool LVERSIONES_ANTERIORES_2011_R04() { return LVERSIONES_ANTERIORES_2011_R03() || ReleaseFlag(3); }
bool LVERSIONES_ANTERIORES_2011_R05() { return LVERSIONES_ANTERIORES_2011_R04() || ReleaseFlag(4); }
bool LVERSIONES_ANTERIORES_2011_R06() { return LVERSIONES_ANTERIORES_2011_R05() || ReleaseFlag(5); }
// Flags 7 and 8 each make R09 true without affecting any earlier predicate.
bool LVERSIONES_ANTERIORES_2011_R09() {
  return LVERSIONES_ANTERIORES_2011_R06() || ReleaseFlag(7) || ReleaseFlag(8);
}

UpdateMeter& FirstMeter() {
  static UpdateMeter meter("PROCESO TOTAL ACTUALIZACION");
  return meter;
}

UpdateMeter& SecondMeter() {
  static UpdateMeter meter("PROCESO PARCIAL");
  return meter;
}

std::string_view ProductCode() { return "LEDGORA"; }
std::string_view APPMAINEXENAME() { return "LEDGORAW.EXE"; }

void RegisterRunStateFunctions(FunctionTable& table) {
  table.Register("LVERSIONES_ANTERIORES_2011_R02", R02Fn);
  table.Register("LVERSIONES_ANTERIORES_2011_R03", R03Fn);
  table.Register("LVERSIONES_ANTERIORES_2011_R04", R04Fn);
  table.Register("LVERSIONES_ANTERIORES_2011_R05", R05Fn);
  table.Register("LVERSIONES_ANTERIORES_2011_R06", R06Fn);
  table.Register("LVERSIONES_ANTERIORES_2011_R09", R09Fn);
  // Only the two name functions are marked Purity::kPure; the predicates depend on release flags
  // that can change during the run.
  table.Register("__PRODUCT", ProductFn, Purity::kPure);
  table.Register("APPMAINEXENAME", ExeNameFn, Purity::kPure);
}

}  // namespace xb::update
