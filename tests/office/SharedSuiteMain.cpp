// SPDX-License-Identifier: AGPL-3.0-or-later
// main() of the test programs that share one private LibreOffice for all their
// cases.
#include <gtest/gtest.h>

#include "LibreOfficeFixture.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pq::test::TSharedSuite::Instance() = new pq::test::TSharedSuite;
  ::testing::AddGlobalTestEnvironment(pq::test::TSharedSuite::Instance());
  return RUN_ALL_TESTS();
}
