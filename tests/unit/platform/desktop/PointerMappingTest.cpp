/*
 * PointerMappingFor takes a button map and whether the first and third buttons should be swapped.
 * It returns the map with those two entries exchanged when their state differs from the one
 * wanted. It returns nullopt when the map is already in that state or has fewer than three
 * entries. Entries from the fourth on are kept.
 */
#include "platform/desktop/PointerMapping.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

using TMap = std::vector<unsigned char>;

TEST(PointerMappingTest, SwapsOnlyThePrimaryAndSecondaryButtons) {
    struct TCase {
        TMap Mapping;
        bool Swapped;
        std::optional<TMap> Expected;
    };
    const TCase cases[] = {
        {{1, 2, 3, 4, 5, 6, 7}, true, TMap{3, 2, 1, 4, 5, 6, 7}},
        {{3, 2, 1, 4, 5}, false, TMap{1, 2, 3, 4, 5}},
        {{1, 2, 3}, false, std::nullopt},
        {{3, 2, 1}, true, std::nullopt},
        {{1, 2}, true, std::nullopt},
        {{}, false, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PointerMappingFor(c.Mapping, c.Swapped), c.Expected)
            << "buttons " << c.Mapping.size() << " swapped " << c.Swapped;
}

} // namespace
} // namespace vz
