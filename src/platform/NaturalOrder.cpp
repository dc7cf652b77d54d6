#include "platform/NaturalOrder.h"

#include <algorithm>

namespace vz {

namespace {

// `name` with every run of ASCII digits written as its digit count (three digits)
// followed by its digits without leading zeros, so that comparing keys as text
// compares the numbers by value, however long; the locale's rules then order
// everything else the same way in every key.
QString SortKey(const QString& name) {
    QString key;
    key.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size();) {
        if (name[i] < u'0' || name[i] > u'9') {
            key += name[i++];
            continue;
        }
        qsizetype end = i;
        while (end < name.size() && name[end] >= u'0' && name[end] <= u'9')
            ++end;
        qsizetype first = i;
        while (first + 1 < end && name[first] == u'0')
            ++first;
        const qsizetype digits = std::min<qsizetype>(end - first, 999);
        key += QStringLiteral("%1").arg(digits, 3, 10, QLatin1Char('0'));
        key += QStringView(name).mid(first, digits);
        i = end;
    }
    return key;
}

} // namespace

TNaturalOrder::TNaturalOrder() {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int TNaturalOrder::Compare(const QString& a, const QString& b) const {
    if (const int order = collator_.compare(SortKey(a), SortKey(b)); order != 0) return order;
    return a.compare(b);
}

TNaturalOrder::TKey::TKey(QCollatorSortKey collated, QString name)
    : collated_(std::move(collated)), name_(std::move(name)) {}

int TNaturalOrder::TKey::Compare(const TKey& other) const {
    if (const int order = collated_.compare(other.collated_); order != 0) return order;
    return name_.compare(other.name_);
}

TNaturalOrder::TKey TNaturalOrder::Key(const QString& name) const {
    // In the C locale Qt's sort keys keep letter case even when comparisons do not.
    return TKey(collator_.sortKey(SortKey(name).toCaseFolded()), name);
}

} // namespace vz
