/*
 * Tests the logged-user settings. CCODUSUARIO reports "00" unless the top-edition flag set through
 * LTOVARO is on. CCODUSER forwards its value, on every call, to whatever function is registered as
 * SETUSER. LISTACTIL and CUSUARIO keep what they are given.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "platform/xbase/function_table.h"

namespace xb::framework::logged_user_test {

Value T(std::string_view s) { return Value::Text(s); }
Value L(bool b) { return Value::Logical(b); }

// What the hosting product's SETUSER was handed.
std::vector<Value>& HostSawUser() {
  static std::vector<Value> seen;
  return seen;
}
Value RecordingSetUser(Args args) {
  HostSawUser().push_back(args[0]);
  return Value();
}

TEST(LoggedUser, FileCodeOutsideTheTopEditionIsAlwaysSupervisor) {
  // With the flag off, the stored code is hidden and "00" is returned even right after storing
  // "12". Turning the flag on shows that "12" was kept all along.
  LTOVARO(L(false));
  EXPECT_EQ(CCODUSUARIO(T("12")).text(), "00");
  EXPECT_EQ(CCODUSUARIO().text(), "00");

  LTOVARO(L(true));
  EXPECT_EQ(CCODUSUARIO(T("12")).text(), "12");
  EXPECT_EQ(CCODUSUARIO().text(), "12");
  // Puts the flag back off so later tests start outside the top edition.
  LTOVARO(L(false));
}

TEST(LoggedUser, UserCodeIsHandedToTheHostOnEveryCall) {
  // Replacing SETUSER captures each forward. The getter call with no argument is forwarded too,
  // which is why two entries are expected.
  Functions().Register("SETUSER", RecordingSetUser);
  HostSawUser().clear();
  CCODUSER(T("07"));
  CCODUSER();
  ASSERT_EQ(HostSawUser().size(), 2u);
  EXPECT_EQ(HostSawUser()[0].text(), "07");
  EXPECT_EQ(HostSawUser()[1].text(), "07");
  EXPECT_EQ(CCODUSER().text(), "07");
}

TEST(LoggedUser, NameAndTouchMode) {
  EXPECT_FALSE(LISTACTIL().logical()) << "false while unset";
  EXPECT_TRUE(LISTACTIL(L(true)).logical());
  EXPECT_TRUE(LISTACTIL().logical());
  LISTACTIL(L(false));

  SetUserName(T("Supervisor"));
  EXPECT_EQ(CUSUARIO().text(), "Supervisor");
}

}  // namespace xb::framework::logged_user_test
