#pragma once
// Per-user settings, stored by section and name below the maker's key and the
// program's title, as 32-bit integers or texts. Every program reads its values
// once at start-up with their defaults and writes them all back at normal exit.

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

namespace platform {

inline constexpr const char* kOrganisation = "Kelmorth";

// Owned by the user-interface thread.
class SettingsStore {
public:
    explicit SettingsStore(const QString& applicationTitle);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // An integer that is absent, or is stored as text that is not a whole
    // number, reads as the default.
    int readInt(const QString& section, const QString& name, int defaultValue) const;
    QString readText(const QString& section, const QString& name,
                     const QString& defaultValue = {}) const;
    QByteArray readBytes(const QString& section, const QString& name) const;
    bool contains(const QString& section, const QString& name) const;

    void writeInt(const QString& section, const QString& name, int value);
    void writeText(const QString& section, const QString& name, const QString& value);
    void writeBytes(const QString& section, const QString& name, const QByteArray& value);

    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace platform
