/*
 * Wraps one INI-format QSettings file in the user's scope, named by the organisation constant and
 * the application title. Every read and write joins section and name into a single key. Writes go
 * into QSettings' cache and reach the file on sync() or when the QSettings object is destroyed.
 */
#include "settings_store.h"

#include <QSettings>

namespace platform {

namespace {
// Section "SerialDevices" and name "COM1" give "SerialDevices/COM1", which the INI format stores
// as COM1 under [SerialDevices].
QString key(const QString& section, const QString& name) {
    return section + QLatin1Char('/') + name;
}
} // namespace

SettingsStore::SettingsStore(const QString& applicationTitle)
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QString::fromLatin1(kOrganisation),
                                             applicationTitle)) {}

// Defined here, where QSettings is a complete type, so that the unique_ptr can delete it.
SettingsStore::~SettingsStore() = default;

int SettingsStore::readInt(const QString& section, const QString& name, int defaultValue) const {
    const QVariant v = m_settings->value(key(section, name));
    // An absent key yields an invalid QVariant.
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // A stored "12a" fails the conversion, so ok is false and the default is returned.
    const int result = v.toInt(&ok);
    return ok ? result : defaultValue;
}

QString SettingsStore::readText(const QString& section, const QString& name,
                                const QString& defaultValue) const {
    const QVariant v = m_settings->value(key(section, name));
    // A key that is present but empty returns the empty text, not the default.
    return v.isValid() ? v.toString() : defaultValue;
}

QByteArray SettingsStore::readBytes(const QString& section, const QString& name) const {
    // An absent key gives an empty byte array; there is no default to fall back to.
    return m_settings->value(key(section, name)).toByteArray();
}

bool SettingsStore::contains(const QString& section, const QString& name) const {
    return m_settings->contains(key(section, name));
}

void SettingsStore::writeInt(const QString& section, const QString& name, int value) {
    m_settings->setValue(key(section, name), value);
}

void SettingsStore::writeText(const QString& section, const QString& name, const QString& value) {
    m_settings->setValue(key(section, name), value);
}

void SettingsStore::writeBytes(const QString& section, const QString& name,
                               const QByteArray& value) {
    m_settings->setValue(key(section, name), value);
}

void SettingsStore::sync() {
    m_settings->sync();
}

QString SettingsStore::fileName() const {
    return m_settings->fileName();
}

} // namespace platform
