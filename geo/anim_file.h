#pragma once
// The settings of an animation sequence and their files.
//
// .ANM: plain text, one "Key=value" line per field, each ended by CR LF, in the
// order of kAnmKeys. Booleans are "YES" or "NO". A reader treats every byte
// outside 32..127 as a line break, matches keys case-blind over the key's
// length, reads numbers as decimal (0 when not a number) and booleans as true
// only for "YES"; unknown lines are ignored and missing keys keep defaults.
//
// .TIM: one "%2d:%02d\n" line (hour, minute) for each flagged minute of the
// day, in time order.
//
// .BAR: the layout of the sequence window's bars, as the window serialises it;
// kept here as opaque bytes.

#include <QByteArray>
#include <QString>

#include <bitset>
#include <cstdint>
#include <string>

namespace anim {

inline constexpr unsigned kMaxFrames = 1000;
inline constexpr int kMinutesPerDay = 24 * 60;
inline constexpr int kMaxNameChars = 12;
inline constexpr const char* kNoFile = "(NONE)";

// One flag per minute of the day: a timed sequence takes pictures received in
// a flagged minute.
using ReceptionTimes = std::bitset<kMinutesPerDay>;

// Owned by its sequence; user-interface thread.
struct AnimSettings {
    unsigned maxImages = 16;
    unsigned currentImages = 0;
    unsigned startImage = 0;
    bool slideShow = false;
    bool renderOffscreen = false;
    bool keepInMemory = true;
    std::string imageName = "D2";
    std::string saveName = "D2";
    std::string overlayName = "D2X.ORL";
    std::string paletteName = "OVER_IR.PLT";
    unsigned imageDelayMs = 250;
    bool receiveEnabled = false;
    int zoom = 1;
    int wndWidth = 600;
    int wndHeight = 400;
    int scrollX = 0;
    int scrollY = 0;
    bool showBoundaries = true;
    bool timedSchedule = false;
    bool ignoreDupFrames = false;
    bool tempSlice = false;
    int tempSteps = 4;
    int tempMin = -35;
    int tempMax = -10;
    int satelliteType = 0;
    // Received pictures with rows lost to a fade take their place in the
    // sequence too (half-black frames); off, only whole pictures do. Written
    // to the file only when on, so that a sequence that never uses it keeps
    // its file as before.
    bool incompleteFrames = false;

    bool operator==(const AnimSettings&) const = default;
};

std::string encodeAnm(const AnimSettings& settings);
// Starts from defaults and applies every line it understands. The counters are
// then brought into the ring's bounds: maximum 1..1000, count at most the
// maximum, start below the maximum (0 otherwise), so a hostile file can never
// make the ring reach past its slots.
AnimSettings decodeAnm(const QByteArray& bytes, const AnimSettings& defaults = {});

bool readAnmFile(const QString& path, AnimSettings& settings, QString* error = nullptr);
bool writeAnmFile(const QString& path, const AnimSettings& settings, QString* error = nullptr);

std::string encodeTim(const ReceptionTimes& times);
ReceptionTimes decodeTim(const QByteArray& bytes);
// A missing file gives no flags.
ReceptionTimes readTimFile(const QString& path);
bool writeTimFile(const QString& path, const ReceptionTimes& times);

// Empty when the file is missing.
QByteArray readBarFile(const QString& path);
bool writeBarFile(const QString& path, const QByteArray& layout);

// The .ANM path with its extension (from the last '.' of the file name)
// replaced by ext (".TIM", ".BAR"), or extended when it has none.
QString companionPath(const QString& anmPath, const QString& ext);

} // namespace anim
