// The SET options of the runtime, process-wide, with their xBase defaults. Functions read them
// directly (`Sets().exact`); the SET commands and the SET() function change them.
#pragma once

#include <string>

namespace xb {

struct SetOptions {
  std::string date_format = "mm/dd/yy";  // SET DATE FORMAT; "dd-mm-yy" after the start-up procedure
  bool century = false;                  // SET CENTURY: four-digit years in the date format
  int epoch = 1900;                      // SET EPOCH: first year of the century window for "yy"
  bool exact = false;                    // SET EXACT
  bool deleted = false;                  // SET DELETED: deleted records are invisible
  bool softseek = false;                 // SET SOFTSEEK
  int decimals = 2;                      // SET DECIMALS
  bool fixed = false;                    // SET FIXED
  bool confirm = false;                  // SET CONFIRM
  bool escape = true;                    // SET ESCAPE
  bool exclusive = true;                 // SET EXCLUSIVE: default open mode
  bool intensity = true;                 // SET INTENSITY
  bool scoreboard = true;                // SET SCOREBOARD
  bool wrap = false;                     // SET WRAP
  std::string codepage = "ESWIN";        // collation of text comparisons
};

// The current context's options (context.h). Code that changes them for a while restores them
// with a ScopedSets.
SetOptions& Sets();

class ScopedSets {
 public:
  ScopedSets() : saved_(Sets()) {}
  ~ScopedSets() { Sets() = saved_; }
  ScopedSets(const ScopedSets&) = delete;
  ScopedSets& operator=(const ScopedSets&) = delete;

 private:
  SetOptions saved_;
};

}  // namespace xb
