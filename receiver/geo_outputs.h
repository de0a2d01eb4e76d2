#pragma once
// What the geostationary worker publishes to the reception window, which polls it
// every 250 ms: the state, the picture buffer with the index of its last complete
// line, and the picture's name, title, start time and satellite type.
//
// Written by the worker thread; read by the user-interface thread, which also
// writes the state for an unsynchronised start. A buffer line is stored before
// its index is published (release/acquire on lastLine), and the name and title
// are set before the state turns to ReadingImage.

#include "geo_types.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace receiver {

struct PictureText {
    QString name;
    QString title;
};

// A picture read to its end, handed over whole: its own pixels with the name,
// title, layout and start time it was read with. The next picture is read into
// the worker's buffer meanwhile, so the window never saves one picture's name
// with another's pixels.
struct FinishedPicture {
    std::vector<std::uint8_t> pixels; // 840 x 800, rows bottom-up
    PictureText text;
    int pictureType = 0;
    long long startTimeMs = 0;
    // Counts the pictures finished since the worker started; 0 before the first.
    int serial = 0;
};

class GeoOutputs {
public:
    // GeoState value.
    std::atomic<int> state{GeoState::Ended};
    // The last completed line in the window's counting: 799 - k for Meteosat
    // lines, k for GOES and GMS; 799 once a GOES picture has ended early.
    std::atomic<int> lastLine{-1};
    // Local time at which the first picture line started, ms since the epoch.
    std::atomic<long long> startTimeMs{0};
    // The satellite type whose layout the current picture is read in (a GOES
    // relay of a Meteosat picture is read as Meteosat).
    std::atomic<int> pictureType{0};

    PictureText pictureText() const;
    void setPictureText(const QString& name, const QString& title);

    // Worker: takes a decoded header and turns the state to ReadingImage, unless
    // the user has started the picture by hand meanwhile. lastLine goes back to
    // its value before a first line (800 for the Meteosat layout, -1 otherwise),
    // so that no line of the previous picture is taken for one of the new.
    // Returns whether the header was taken.
    bool publishHeader(const QString& name, const QString& title, GeoSatellite layout);

    // User-interface thread: an unsynchronised start while waiting or
    // synchronising. The worker then reads 800 lines from where it stands, in the
    // layout of the configured satellite (pictureType).
    bool startNow();

    static int lineBeforeFirst(GeoSatellite layout) {
        return layout == GeoSatellite::Meteosat ? kGeoHeight : -1;
    }

    // The picture buffer, 840 x 800 bytes, rows bottom-up; empty outside a
    // reception. The reader keeps its copy of the pointer while it reads.
    std::shared_ptr<std::uint8_t[]> buffer() const;
    void setBuffer(std::shared_ptr<std::uint8_t[]> buffer);

    // Worker: the picture in buffer is complete; a copy is kept for the window
    // before the state goes back to waiting.
    void publishFinished(const std::uint8_t* buffer);
    // The last picture finished (serial 0 when none has been).
    FinishedPicture finishedPicture() const;

private:
    mutable std::mutex m_mutex;
    PictureText m_text;
    std::shared_ptr<std::uint8_t[]> m_buffer;
    FinishedPicture m_finished;
};

} // namespace receiver
