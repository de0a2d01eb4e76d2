#pragma once
// What the reception window tells the polar decoder about the picture to
// receive. Written before the thread starts and, for scheduled pictures, before
// each picture; the decoder takes a copy at the start of every picture cycle.

#include "polar_types.h"

#include "receiver/input_select.h"

#include <QString>

#include <array>

namespace polar {

// The manual channel codes: channel 1 (137.62 MHz) and channel 2 (137.50 MHz).
// Scheduled channels A, B, 30, 40, 50, 62, 80, 85 are 1..8.
constexpr int kManualChannel1 = -6;
constexpr int kManualChannel2 = -5;

struct PolarParameters {
    int satelliteType = kNoaa;
    // An ascending pass flies north: lines and the picture come reversed.
    bool ascending = false;
    // NOAA: resynchronise every line ("Every Line") or only at the start.
    bool noaaEveryLine = false;
    // Meteor and Okean: resynchronise every line ("Asynchronous").
    bool asynchronous = false;
    MeteorSyncType meteorSync = MeteorSyncType::Type35;
    OkeanSyncType okeanSync = OkeanSyncType::WhiteBar;
    int channelCode = kManualChannel1;
    receiver::ReceiverInput input = receiver::ReceiverInput::Polar;
    bool delayEnabled = false;
    int delaySeconds = 0;
    // The satellite being received and the level-list entry its schedule names
    // (empty when none).
    QString satelliteName;
    QString levelName;
    // The ReceiveLevels names for NOAA, Meteor and Okean.
    std::array<QString, 3> typeLevelNames{QStringLiteral("NOAA"), QStringLiteral("Meteor"),
                                          QStringLiteral("Okean")};

    // The ReceiveLevels name for the satellite type.
    QString typeLevelName() const {
        return typeLevelNames[static_cast<std::size_t>(geometryOf(satelliteType).type - kNoaa)];
    }

    // The level-list name to look up for this picture: the one its schedule
    // gives, else the entry name used last, else the type's ReceiveLevels name.
    QString levelNameAfter(const QString& lastEntryName) const {
        if (!levelName.isEmpty())
            return levelName;
        if (!lastEntryName.isEmpty())
            return lastEntryName;
        return typeLevelName();
    }
};

} // namespace polar
