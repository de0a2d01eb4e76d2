/*
 * Holds the channel for each minute of the day as a 1440-byte array of '1' or '2', the same bytes
 * the file stores. toBytes is therefore a plain copy, and fromBytes only normalises each byte.
 * Out-of-range minutes read as channel 1, and setChannel ignores them.
 */
#include "channel_schedule.h"

#include "platform/file_io.h"
#include "platform/station_dir.h"

#include <QFile>

namespace reception {

ChannelSchedule::ChannelSchedule() {
    m_minutes.fill('1');
}

int ChannelSchedule::channel(int minute) const {
    if (minute < 0 || minute >= kMinutes)
        return 1;
    return m_minutes[static_cast<std::size_t>(minute)] == '2' ? 2 : 1;
}

void ChannelSchedule::setChannel(int minute, int channel) {
    if (minute < 0 || minute >= kMinutes)
        return;
    // Any channel other than 2 is stored as 1.
    m_minutes[static_cast<std::size_t>(minute)] = channel == 2 ? '2' : '1';
}

ChannelSchedule ChannelSchedule::fromBytes(const QByteArray& bytes) {
    ChannelSchedule s;
    const qsizetype n = std::min<qsizetype>(bytes.size(), kMinutes);
    for (qsizetype i = 0; i < n; ++i)
        s.m_minutes[static_cast<std::size_t>(i)] = bytes[i] == '2' ? '2' : '1';
    return s;
}

QByteArray ChannelSchedule::toBytes() const {
    return QByteArray(m_minutes.data(), kMinutes);
}

QString ChannelSchedule::defaultPath() {
    return platform::StationDir::filePath(QStringLiteral("HALVEX.CHN"));
}

ChannelSchedule ChannelSchedule::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 1440 bytes are read; anything past the day's end is ignored.
    return fromBytes(file.read(kMinutes));
}

bool ChannelSchedule::save(const QString& path) const {
    const QByteArray bytes = toBytes();
    return platform::writeFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())));
}

} // namespace reception
