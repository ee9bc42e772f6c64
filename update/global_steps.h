// The global-table steps, beside those the driver calls (steps.h): the pre-printed document
// definitions (EMP\WDocum.dbf), the company data table (EMP\datempre.dbf) brought to the release's
// structure, and the configuration files (EMP\CNF*.*) erased so that the programs write them anew.
#pragma once

namespace xb::update {

// BORRARCONFIGURACION347(): BORRARCONFIGURACION for the run's data root. Nothing in the update
// run calls it. Returns true.
bool BORRARCONFIGURACION347();

}  // namespace xb::update
