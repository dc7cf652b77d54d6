#pragma once

#include <QCollator>
#include <QString>

namespace vz {

// The order file managers show names in: the locale's collation without regard to
// letter case, with runs of digits compared by their value ("img2" before "img10").
// Names that differ only in letter case are still told apart, so sorting with it
// gives one fixed order.
class TNaturalOrder {
public:
    TNaturalOrder();

    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int Compare(const QString& a, const QString& b) const;
    bool operator()(const QString& a, const QString& b) const { return Compare(a, b) < 0; }
    // A key per name that orders as Compare does up to names that differ only in
    // letter case (which Compare then tells apart by their text): sorting many names
    // makes each key once instead of twice per comparison.
    QCollatorSortKey Key(const QString& name) const;

private:
    QCollator collator_;
};

} // namespace vz
