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

    // A name's place in the order, made once: two keys compare as Compare compares
    // their names, many times faster, for sorting many names.
    class TKey {
    public:
        int Compare(const TKey& other) const;

    private:
        friend class TNaturalOrder;
        TKey(QCollatorSortKey collated, QString name);
        QCollatorSortKey collated_;
        QString name_;
    };

    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int Compare(const QString& a, const QString& b) const;
    bool operator()(const QString& a, const QString& b) const { return Compare(a, b) < 0; }
    TKey Key(const QString& name) const;

private:
    QCollator collator_;
};

} // namespace vz
