/*
 * Maps section-and-name reads and writes onto the key store under the current user, each section
 * being a subkey of rootKey_. Reads go through ReadValue and ParseInteger, so missing or malformed
 * text falls back to the caller's default. The typed Read and Write overloads take section, name
 * and default from settings-table entries and convert Booleans and colours to integer text. Every
 * write ends in WriteString, the one place where a store error can be swallowed when
 * loseFailedWrites_ is set.
 */
#include "settings/Settings.h"

namespace vz {

TSettings::TSettings(TKeyStore store, QString rootKey)
    : store_(std::move(store)), rootKey_(std::move(rootKey)) {}

// With kRootKey, the section "View" becomes "SOFTWARE\TREVOSK\VistelloZavo\View".
QString TSettings::SectionKey(const QString& section) const {
    return rootKey_ + QLatin1Char('\\') + section;
}

std::optional<int> TSettings::ParseInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+'))) {
        negative = trimmed[i] == QLatin1Char('-');
        ++i;
    }
    // Empty or blank text, or a lone sign, gives no value.
    if (i == trimmed.size()) return std::nullopt;
    long long value = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        // Any other character, including a blank between digits, rejects the whole text.
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        // The limit is checked after each digit, so a long digit string cannot overflow the long
        // long. 2147483648 is still let through so that "-2147483648" parses to INT_MIN;
        // "+2147483648" passes here and is rejected below.
        if (value > 2147483648LL) return std::nullopt; // beyond 32 bits whatever the sign
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

QString TSettings::ReadString(const QString& section, const QString& name,
                              const QString& defaultValue) const {
    return store_.ReadString(THive::CurrentUser, SectionKey(section), name, defaultValue);
}

int TSettings::ReadInteger(const QString& section, const QString& name, int defaultValue) const {
    // ReadValue is used rather than ReadString so that a missing value is told apart from stored
    // text. Both a missing value and unparsable text give defaultValue.
    std::optional<QString> text = store_.ReadValue(THive::CurrentUser, SectionKey(section), name);
    if (!text) return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

bool TSettings::ReadBool(const QString& section, const QString& name, bool defaultValue) const {
    // Any stored integer other than 0 reads as true, for example "2" or "-1". Text that does not
    // parse gives the default.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TSettings::WriteString(const QString& section, const QString& name, const QString& text) {
    try {
        store_.WriteString(THive::CurrentUser, SectionKey(section), name, text);
    } catch (const EKeyStoreError&) {
        // Only EKeyStoreError is caught; any other exception always propagates.
        if (!loseFailedWrites_) throw;
    }
}

void TSettings::WriteInteger(const QString& section, const QString& name, int value) {
    // Integer and Boolean writes go through WriteString, so loseFailedWrites_ applies to them too.
    WriteString(section, name, QString::number(value));
}

void TSettings::WriteBool(const QString& section, const QString& name, bool value) {
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TSettings::ValueExists(const QString& section, const QString& name) const {
    return store_.ValueExists(THive::CurrentUser, SectionKey(section), name);
}

bool TSettings::SectionExists(const QString& section) const {
    return store_.KeyExists(THive::CurrentUser, SectionKey(section));
}

QStringList TSettings::ValueNames(const QString& section) const {
    return store_.ValueNames(THive::CurrentUser, SectionKey(section));
}

// DeleteKey and ReplaceKey act on the root key itself, not on one section.
void TSettings::DeleteKey() {
    store_.DeleteKey(THive::CurrentUser, rootKey_);
}

void TSettings::ReplaceKey(const std::vector<TKeyStoreEntry>& entries) {
    store_.ReplaceKey(THive::CurrentUser, rootKey_, entries);
}

QString TSettings::Read(const TTextSetting& setting) const {
    // The table's default is read as UTF-8, while section and name are read as Latin-1.
    return Read(setting, QString::fromUtf8(setting.Default));
}

QString TSettings::Read(const TTextSetting& setting, const QString& defaultValue) const {
    return ReadString(QLatin1String(setting.Section), QLatin1String(setting.Name), defaultValue);
}

int TSettings::Read(const TIntSetting& setting) const {
    const int value =
        ReadInteger(QLatin1String(setting.Section), QLatin1String(setting.Name), setting.Default);
    // The range check comes after parsing. For kViewZoom, a stored "-1" is kept through AlsoValid,
    // while "50" reads as 20.
    return setting.Accepts(value) ? value : setting.Default;
}

bool TSettings::Read(const TBoolSetting& setting) const {
    return ReadBool(QLatin1String(setting.Section), QLatin1String(setting.Name), setting.Default);
}

std::uint32_t TSettings::Read(const TColorSetting& setting) const {
    // The default goes through the same signed conversion as stored values, and the result is cast
    // back. For example, a stored "-1" reads as 0xFFFFFFFF.
    const int value = ReadInteger(QLatin1String(setting.Section), QLatin1String(setting.Name),
                                  static_cast<std::int32_t>(setting.Default));
    return static_cast<std::uint32_t>(value);
}

void TSettings::Write(const TTextSetting& setting, const QString& text) {
    WriteString(QLatin1String(setting.Section), QLatin1String(setting.Name), text);
}

void TSettings::Write(const TIntSetting& setting, int value) {
    WriteInteger(QLatin1String(setting.Section), QLatin1String(setting.Name), value);
}

void TSettings::Write(const TBoolSetting& setting, bool value) {
    WriteBool(QLatin1String(setting.Section), QLatin1String(setting.Name), value);
}

void TSettings::Write(const TColorSetting& setting, std::uint32_t argb) {
    // A colour with an alpha of 0x80 or more is written as a negative number, so every colour fits
    // the 32-bit range ParseInteger accepts.
    WriteInteger(QLatin1String(setting.Section), QLatin1String(setting.Name),
                 static_cast<std::int32_t>(argb));
}

bool TSettings::IsFirstRun() const {
    // The marker is passed as the default, so this is true while App\Last is missing, and also
    // when it holds exactly "First".
    return Read(kAppLast, QLatin1String(kFirstRunMarker)) == QLatin1String(kFirstRunMarker);
}

} // namespace vz
