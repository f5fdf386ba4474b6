#pragma once

#include "ui/Theme.h"
#include "ui/ZelvoLookAndFeel.h"

#include <gtest/gtest.h>

namespace zelvo::test
{
/** A test that runs with the program's Theme installed, as the program has it. */
class ThemedTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::initialise(); }
    void TearDown() override { Theme::shutdown(); }

    static Theme& theme() { return Theme::get(); }
    static ZelvoLookAndFeel& lookAndFeel() { return Theme::get().getLookAndFeel(); }
    static const Palette& palette() { return Theme::get().palette(); }
};
} // namespace zelvo::test
