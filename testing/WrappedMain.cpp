// The test runner's entry for a test binary that links a program's own
// main (qd_add_test's WRAP_MAIN, which links with --wrap=main): the
// linker sends the program's start here, and the program's main stays
// callable by the tests as __real_main. In any other binary nothing
// refers to this file, and it is not linked in.
#include <gtest/gtest.h>

extern "C" int __wrap_main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
