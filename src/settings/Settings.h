#pragma once

#include "platform/KeyStore.h"
#include "settings/SettingsTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vz {

// The settings object: sections (subkeys of one root key of the current user's
// store) holding named values, all stored as text. Integers are decimal text (a
// negative one with a leading "-"), Booleans "0" or "1", colours the ARGB value as a
// signed 32-bit decimal ($FF7F7F7F is "-8421505").
//
// Reading never fails: a missing section or value, an integer that is not decimal
// text (or not within 32 bits), or one outside the setting's range gives the default;
// a Boolean reads as an integer and is true when that is not 0. Writing creates the
// section and raises EKeyStoreError when the store cannot be written (unless failed
// writes are to be lost, see LoseFailedWrites); every write reaches the file at once
// and replaces only that value.
class TSettings {
public:
    // Opened on `rootKey` under HKEY_CURRENT_USER of `store` (the user's store by
    // default). The key is not created until something is written.
    explicit TSettings(TKeyStore store = TKeyStore(), QString rootKey = kRootKey);

    const QString& RootKey() const { return rootKey_; }
    const TKeyStore& Store() const { return store_; }

    // From now on a value the store cannot take is lost silently instead of raising
    // (or raises again): for the window, which tells the user once at start that its
    // settings cannot be saved and then works on.
    void LoseFailedWrites(bool lose) { loseFailedWrites_ = lose; }

    // --- by section and name ---
    QString ReadString(const QString& section, const QString& name,
                       const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& name, bool defaultValue) const;
    void WriteString(const QString& section, const QString& name, const QString& text);
    void WriteInteger(const QString& section, const QString& name, int value);
    void WriteBool(const QString& section, const QString& name, bool value);

    bool ValueExists(const QString& section, const QString& name) const;
    bool SectionExists(const QString& section) const;
    // Value names of the section in the order they were first written.
    QStringList ValueNames(const QString& section) const;
    // Deletes the root key with every section and subkey (the settings then read as
    // their defaults until written again).
    void DeleteKey();
    // Replaces the root key's whole content by `entries` (SubKey = section) in one
    // change of the store.
    void ReplaceKey(const std::vector<TKeyStoreEntry>& entries);

    // --- the values of the settings table ---
    QString Read(const TTextSetting& setting) const;
    QString Read(const TTextSetting& setting, const QString& defaultValue) const;
    int Read(const TIntSetting& setting) const;
    bool Read(const TBoolSetting& setting) const;
    std::uint32_t Read(const TColorSetting& setting) const;
    void Write(const TTextSetting& setting, const QString& text);
    void Write(const TIntSetting& setting, int value);
    void Write(const TBoolSetting& setting, bool value);
    void Write(const TColorSetting& setting, std::uint32_t argb);

    // True while App\Last has never been written.
    bool IsFirstRun() const;

    // The rules of the store for integer text: optional blanks around an optional
    // sign and decimal digits, within 32 bits; anything else gives no value.
    static std::optional<int> ParseInteger(const QString& text);

private:
    QString SectionKey(const QString& section) const;

    TKeyStore store_;
    QString rootKey_;
    bool loseFailedWrites_ = false;
};

} // namespace vz
