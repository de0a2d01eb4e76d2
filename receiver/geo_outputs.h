#pragma once
// What the geostationary worker publishes to the reception window, which polls it
// every 250 ms: the state, the picture buffer with the index of its last complete
// line, and the picture's name, title, start time and satellite type.
//
// Written by the worker thread; read by the user-interface thread, which also
// writes the state for an unsynchronised start. The worker reads into a buffer
// of its own; each finished line is copied out under the lock before its index
// is published, and the window copies lines out under the same lock, so no
// pixel is ever read while it is written, however far the window lags. The name
// and title are set before the state turns to ReadingImage.

#include "geo_types.h"
#include "signal_gaps.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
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
    // The count of pictures begun when this one began (see pictureSerial()).
    int pictureSerial = 0;
    // Lines read without signal, counted from the top of the picture; a picture
    // with any is incomplete and is reported as such, never as a clean one.
    SignalGaps gaps;
    bool complete() const { return gaps.empty(); }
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

    // Worker: line n (counted from the top, as lastLine) of the picture in
    // buffer is complete; it is copied out and lastLine becomes n. A line read
    // without signal is marked in the picture's gaps.
    void publishLine(int line, const std::uint8_t* buffer, bool withoutSignal = false);
    // Worker: the picture's verdict once its end is known: the rows read without
    // signal, replacing what publishLine marked while the lines came in (a black
    // stretch is known to be picture only when the carrier is seen after it).
    void settleGaps(const SignalGaps& gaps);
    // User-interface thread: copies published line n (kGeoWidth bytes). False
    // when no line has been published yet or out is too small.
    bool copyLine(int line, std::span<std::uint8_t> out) const;
    // The stretches without signal of the picture being read.
    SignalGaps gaps() const;
    // Counts the pictures begun (headers taken and unsynchronised starts), so the
    // window notices a new picture even when it missed the states in between.
    int pictureSerial() const;

    // Worker: the picture in buffer has ended (read to its end, cut by a stop or
    // the end of a recording, or given up for a suspension); its copy waits for
    // the window with the rest of the queue.
    void publishFinished(const std::uint8_t* buffer);
    // The pictures finished since the last call, oldest first. The queue holds
    // the last kFinishedQueue; a window stalled for longer loses the oldest.
    std::vector<FinishedPicture> takeFinished();
    static constexpr std::size_t kFinishedQueue = 8;

private:
    void beginPicture();

    mutable std::mutex m_mutex;
    PictureText m_text;
    std::vector<std::uint8_t> m_lines;
    SignalGaps m_gaps;
    int m_pictureSerial = 0;
    int m_finishedSerial = 0;
    std::deque<FinishedPicture> m_finished;
};

} // namespace receiver
