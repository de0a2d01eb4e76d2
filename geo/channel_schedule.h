#pragma once
// The channel schedule, HALVEX.CHN: for every minute of the day the channel of
// geostationary input the receiver listens to, as 1440 bytes of '1' or '2'
// (byte index = hour * 60 + minute). Read when geostationary reception starts
// and by the Channel Scheduler; written only by the Channel Scheduler.

#include <QByteArray>
#include <QString>

#include <array>

namespace reception {

class ChannelSchedule {
public:
    static constexpr int kMinutes = 1440;

    // All minutes on channel 1.
    ChannelSchedule();

    // 1 or 2 for minute 0..1439.
    int channel(int minute) const;
    void setChannel(int minute, int channel);

    // A byte '2' means channel 2, any other byte channel 1; a short file leaves
    // the minutes it does not reach on channel 1.
    static ChannelSchedule fromBytes(const QByteArray& bytes);
    // Exactly 1440 bytes of '1' or '2'.
    QByteArray toBytes() const;

    // HALVEX.CHN in the station directory.
    static QString defaultPath();
    // A missing file reads as all channel 1.
    static ChannelSchedule load(const QString& path = defaultPath());
    bool save(const QString& path = defaultPath()) const;

private:
    std::array<char, kMinutes> m_minutes;
};

} // namespace reception
