/*
 * Colours a few small item sets with colourItems and compares the colour of each item, with and
 * without a work limit that is too low for a pass. The returned number of colours must be one more
 * than the largest colour used.
 */
#include "KsSweepGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

struct ColouringCase {
    const char* name;
    int items;
    std::vector<std::vector<int>> sets;
    // A limit equal to the cost still allows the pass: 8 gives shared colours for a cost of 8,
    // while 7 gives each item its own.
    double workLimit;
    std::vector<int> colour;
};

TEST(KsSweepGroups, Colouring) {
    const double unlimited = std::numeric_limits<double>::infinity();
    const std::vector<ColouringCase> cases = {
        {"items that share no set share a colour", 4, {{0, 1}, {1, 2}, {2, 3}}, unlimited, {0, 1, 0, 1}},
        {"items in no set", 3, {}, unlimited, {0, 0, 0}},
        {"one set holding every item: a colour each", 3, {{0, 1, 2}, {1}}, unlimited, {0, 1, 2}},
        // Two sets of two make a pass cost 8.
        {"a pass within the work limit", 4, {{0, 1}, {2, 3}}, 8.0, {0, 1, 0, 1}},
        {"a pass beyond the work limit: a colour each", 4, {{0, 1}, {2, 3}}, 7.0, {0, 1, 2, 3}},
    };
    for (const ColouringCase& c : cases) {
        SCOPED_TRACE(c.name);
        KsConflictSets sets;
        for (const std::vector<int>& set : c.sets) sets.addSet(set);
        std::vector<int> colour;
        const int colours = colourItems(c.items, sets, colour, c.workLimit);
        EXPECT_EQ(colour, c.colour);
        // Starting at -1 makes an empty colouring expect 0 colours.
        int largest = -1;
        for (int k : colour) largest = std::max(largest, k);
        EXPECT_EQ(colours, largest + 1);
    }
}

}  // namespace
