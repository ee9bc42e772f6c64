// The checks that entry fields put in their valid clauses, against a table or the value itself.
// Each returns true when the value is acceptable; otherwise it tells the user with MSGSTOP and
// returns false. None raises an error for a missing key. The table checks seek in an order of
// the table and leave its work area on the record and order it was on.
#pragma once

#include <string_view>

#include "platform/xbase/text.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

inline constexpr std::string_view kMsgAlreadyExists = "Este valor ya existe en ficheros";
inline constexpr std::string_view kMsgDoesNotExist = "Este valor no existe en ficheros";
inline constexpr std::string_view kMsgCannotBeEmpty = "Este valor no puede quedar vacío"_w;

// LNOTEXIST(uValue, cAlias, nOrder = 1, cMsg): false, after MSGSTOP(cMsg, "Valor no aceptado"),
// when uValue is a key of order nOrder of cAlias (the selected area when cAlias is empty). An
// alias that is not open raises "Alias does not exist" and answers false.
bool LNOTEXIST(const Value& value, std::string_view alias = {}, int order = 1,
               std::string_view message = kMsgAlreadyExists);

// LEXIST(uValue, cAlias, nOrder = 1, cMsg, nField, oSay, oGet): false, after MSGSTOP(cMsg,
// "Valor no aceptado"), when uValue is not a key. When it is found: oSay (an object, when given)
// shows the trimmed text of field nField of the record found (VarPut, then Refresh), and oGet
// (when given) receives that field's value (VarPut, then Refresh). Both read the record found,
// before the area goes back to the caller's record.
bool LEXIST(const Value& value, std::string_view alias = {}, int order = 1,
            std::string_view message = kMsgDoesNotExist, int field = 0, const Value& say = {},
            const Value& get = {});

// LNOTEMPTY(uValue, cMsg): false, after MSGSTOP(cMsg, "Valor no Aceptado"), when uValue is empty
// as EMPTY() says (nil, blanks, 0, .F., the empty date, an empty array).
bool LNOTEMPTY(const Value& value, std::string_view message = kMsgCannotBeEmpty);

// LCHKVALID(aGets, oDlg): asks each field of aGets, in order, its valid clause (lValid); false at
// the first that refuses. When all accept, ends oDlg (End) and returns true.
bool LCHKVALID(const Value& gets, const Value& dialog);

// EMPTY() of a value.
bool IsEmptyValue(const Value& value);

// Registers LNOTEXIST, LEXIST, LNOTEMPTY and LCHKVALID.
void RegisterValidatorFunctions(FunctionTable& table);

}  // namespace xb::framework
