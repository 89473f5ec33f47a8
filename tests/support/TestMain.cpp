// Every test program registers the game's component types once, as the game itself does.
#include "app/Registration.hpp"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    tb::registerAll();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
