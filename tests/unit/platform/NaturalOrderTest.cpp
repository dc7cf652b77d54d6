/*
 * Checks that TNaturalOrder compares file names by the value of their digit runs and without
 * regard to letter case. The first test covers three ways of comparing: Compare, the call operator
 * used as a less-than predicate, and keys made once and compared with each other. The second test
 * sorts a list with std::sort.
 */
#include "platform/NaturalOrder.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(NaturalOrderTest, NumbersByValueLetterCaseAside) {
    struct Case {
        const char* a;
        const char* b;
        // Expected sign of Compare(a, b): -1, 0 or 1.
        int sign; // of Compare(a, b)
    };
    // The x99… / x100… pair has runs of 23 and 24 digits, more than a 64-bit integer holds, so
    // those runs must still be ordered by value.
    const Case cases[] = {
        {"img2.png", "img10.png", -1},
        {"IMG2.png", "img10.png", -1},
        {"img10.png", "Img9.png", 1},
        {"img007.png", "img7.png", -1}, // equal numbers: a fixed order by spelling
        {"img7.png", "img007.png", 1},
        {"img007.png", "img8.png", -1},
        {"a.png", "B.png", -1},
        {"b.png", "B.png", 1},
        {"photo 2 (3).jpg", "photo 2 (12).jpg", -1},
        {"x99999999999999999999999.png", "x100000000000000000000000.png", -1},
        {"same.png", "same.png", 0},
        {"", "a", -1},
    };
    const TNaturalOrder order;
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        const int result = order.Compare(a, b);
        // (result > 0) - (result < 0) folds any magnitude to -1, 0 or 1, so Compare only has to
        // get the sign right; for example 7 becomes 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
        // The call operator must be a strict less-than: true only when the sign is -1, and false
        // for equal names.
        EXPECT_EQ(order(a, b), c.sign < 0);
        // Keys made once give the same order.
        const int byKey = order.Key(a).Compare(order.Key(b));
        EXPECT_EQ((byKey > 0) - (byKey < 0), c.sign) << "keys of " << c.a << " / " << c.b;
    }
}

TEST(NaturalOrderTest, SortsAFolderAsAFileManagerDoes) {
    QStringList names{"img10.jpg", "img1.jpg", "IMG2.jpg", "img100.jpg", "Img20.jpg", "a.jpg"};
    // std::sort needs a strict weak order, which the per-pair checks above establish one
    // comparison at a time.
    std::sort(names.begin(), names.end(), TNaturalOrder());
    EXPECT_EQ(names, QStringList({"a.jpg", "img1.jpg", "IMG2.jpg", "img10.jpg", "Img20.jpg",
                                  "img100.jpg"}));
}

} // namespace
} // namespace vz
