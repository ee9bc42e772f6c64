// The structures of the product's tables as the generator writes them, with the tags of their
// structural indexes. `level` is the release (1..10) whose structures the data set has; a step of
// the update that restructures a table through a template in TMP\ finds the older structure here
// for the releases before the one that introduced the new fields.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sample/sample_tables.h"

namespace xb::sample {

// ---- Global folder EMP\. ----
TableSpec EmpresaSpec();
TableSpec VersionSpec();
TableSpec BabeltraSpec();
TableSpec Mod303Spec(int level);  // release 1: the form before the 2011 boxes
TableSpec M390aSpec();
TableSpec WDocumSpec();
TableSpec DatempreSpec(int level);  // releases 1-5: without the contact fields
TableSpec CnfInfSpec();
TableSpec CnfImpSpec();

// ---- Company folder EMP<COD>\. ----
TableSpec DiarioSpec();
TableSpec SubCtaSpec();
TableSpec TCtaSpec();
// Due dates: release 1 without the expense fields, release 2 without IMPGASTVEN and CCARGO,
// release 3 with CCARGO as the word (C 9), from release 4 CCARGO as one letter.
TableSpec VenciSpec(int level);
TableSpec MovPerCSpec();
TableSpec MovPerDSpec();
TableSpec HBabelCSpec(int level);  // releases 1-5: the history's old tags
TableSpec HBabelDSpec(int level);

// ---- Report definitions INF\. ----
TableSpec CamposSpec();
TableSpec CamporesSpec();
TableSpec ColumnasSpec();  // also dInfo3
TableSpec InformesSpec();
TableSpec InicialSpec();
TableSpec CondicioSpec();
TableSpec RecolSpec();
TableSpec CnfcolumSpec();
TableSpec CategorSpec();
TableSpec FontsSpec();
TableSpec SubCatSpec();
TableSpec CabehSpec();
TableSpec CabedSpec();

// The higher-edition tables that a basic-edition company receives from TMP\ (name, structure),
// in the order the integration copies them. Their templates have no index.
std::vector<std::pair<std::string, TableSpec>> HigherEditionTemplates();

}  // namespace xb::sample
