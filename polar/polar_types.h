#pragma once
// Names shared by the polar decoder, the polar picture and its file: satellite
// type codes, the geometry of each type and the reception states.

#include <cstdint>

namespace polar {

// Satellite type codes as polar pictures and their files carry them.
constexpr int kNoaa = 3;
constexpr int kMeteor = 4;
constexpr int kOkean = 5;

constexpr bool isPolarType(int type) {
    return type == kNoaa || type == kMeteor || type == kOkean;
}

// The receiver interface delivers 4800 samples a second; a NOAA or Meteor line of
// half a second is 2400 samples, an Okean line of a quarter second 1200.
constexpr int kSamplesPerSecond = 4800;
constexpr int kLineBufferSamples = 2400;

// A NOAA line: two channel halves of 1040 pixels (channel A, then channel B).
constexpr int kNoaaHalfWidth = 1040;

// The picture space of every type is 24 blocks of rows.
constexpr int kBlocks = 24;

struct PolarGeometry {
    int type;
    int lineWidth; // stored bytes per line
    int ringSlots; // slots of the decoder's line ring
    int height;    // rows of the picture, also the line maximum of one picture
    int rowsPerBlock;
    constexpr int blockBytes() const { return lineWidth * rowsPerBlock; }
};

// The ring holds a whole picture, so a window held up for as long as a pass
// lasts still finds every line of it.
constexpr PolarGeometry kNoaaGeometry{kNoaa, 2080, 2400, 2400, 100};
constexpr PolarGeometry kMeteorGeometry{kMeteor, 2400, 2400, 2400, 100};
constexpr PolarGeometry kOkeanGeometry{kOkean, 1200, 4800, 4800, 200};

// The geometry of a type; a code outside 3..5 is taken as NOAA so that nothing is
// ever addressed beyond the 24 blocks.
constexpr PolarGeometry geometryOf(int type) {
    switch (type) {
    case kMeteor:
        return kMeteorGeometry;
    case kOkean:
        return kOkeanGeometry;
    default:
        return kNoaaGeometry;
    }
}

// The polar reception state, shared by the decoder thread and the reception
// window. 2 and 3 are not used.
enum PolarState : int {
    Idle = 0,            // a manual picture has ended: drain the port
    WaitingForImage = 1, // search for the picture start
    ReadingImage = 4,    // store lines
    Delaying = 5,        // count down the start delay
    AutosaveWaiting = 6, // between scheduled pictures: drain
    Armed = 7,           // a scheduled picture waits for its start time: drain
    Suspended = 8,       // the shared port is lent to geostationary reception
    Ended = 9,           // the decoder thread has exited
};

// The states in which the decoder drains the port and acquires nothing.
constexpr bool isDrainState(int state) {
    return state == Idle || state == AutosaveWaiting || state == Armed || state == Suspended;
}

enum class MeteorSyncType { Type35 = 0, Type221 = 1 };
enum class OkeanSyncType { WhiteBar = 0, Stripes = 1 };

// Samples of searching after which a start search within a picture reports the
// sync as lost (40 s), and the silent samples after which the window ends a
// picture.
constexpr int kSyncLostSamples = 192000;
constexpr int kNoSignalLimit = 192000;

} // namespace polar
