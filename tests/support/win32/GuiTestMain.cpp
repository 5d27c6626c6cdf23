// Test harness only: GoogleTest's main for the GUI tests over Win32, where windows need no
// application object before the first one is made.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
