/*
 * Tests session values. Storing error code zero sets the QZ_LPRIMERO guard back to true, while a
 * non-zero code leaves it as it was. A nil argument only reads, storing nothing.
 */
#include <gtest/gtest.h>

#include "framework/data/session.h"

namespace xb::framework {
namespace {

TEST(Session, StoringErrorCodeZeroRearmsTheGuard) {
  QZ_LPRIMERO(Value::Logical(false));
  NERRORCODE(Value::Int(32));
  EXPECT_EQ(NERRORCODE().num(), 32);
  EXPECT_FALSE(QZ_LPRIMERO().logical()) << "a non-zero code leaves the guard";
  NERRORCODE(Value::Int(0));
  EXPECT_EQ(NERRORCODE().num(), 0);
  EXPECT_TRUE(QZ_LPRIMERO().logical());
  EXPECT_EQ(NERRORCODE(Value()).num(), 0) << "nil reads without storing";
}

TEST(Session, CompanyCodeIsStoredAsGiven) {
  CEMPCODIGO(Value::Text("001"));
  EXPECT_EQ(CEMPCODIGO().text(), "001");
  EXPECT_EQ(CEMPCODIGO(Value()).text(), "001");
}

}  // namespace
}  // namespace xb::framework
