/*
 * Checks shared by the file readers. One refuses headers promising more pixel data than the
 * remaining bytes could produce; the other parses decimal header text strictly into an int.
 */
#include "imaging/files/DataChecks.h"

#include "imaging/core/ImageError.h"

#include <cctype>
#include <climits>

namespace vz {

void CheckDataPresent(std::uint64_t promised, std::uint64_t available, unsigned maxExpansion,
                      const std::string& what) {
    // The 128-bit product cannot overflow. With 1000 bytes available and a ratio of 10, up to
    // 20000 bytes may be promised; 20001 is refused.
    const unsigned __int128 reachable = (unsigned __int128)available * maxExpansion * 2;
    if (reachable < promised) throw EImageError(what + ": file is truncated");
}

int StrToInt(const std::string& text) {
    auto fail = [&]() -> int { throw EImageError("'" + text + "' is not a valid integer value"); };
    std::size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ')
        ++i;
    while (end > i && text[end - 1] == ' ')
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Empty text, spaces only or a bare sign fails here.
    if (i == end) return fail();
    long long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return fail();
        value = value * 10 + (text[i] - '0');
        // The limit of INT_MAX+1 lets "-2147483648" through and stops long digit strings before
        // long long could overflow.
        if (value > (long long)INT_MAX + 1) return fail();
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return fail();
    return int(value);
}

} // namespace vz
