#pragma once
// Where a polar pass looks: a circular orbit laid so that the middle of the pass
// flies straight over the station, and the radiometer's scan across the track.
//
// The orbit is a plain circle about a spherical Earth that turns beneath it; the
// pass heads north (ascending) or south (descending) on the inclination of the
// satellite's orbit (98.7 degrees, sun-synchronous, for NOAA). Each line is one
// sweep of the scan mirror from one side of the track to the other, at equal steps
// of scan angle (so the picture's edges are squeezed, as in every real pass).
// That is close enough to a real pass for the pictures to look right.
//
// A pass can instead follow a real element set: the satellite is propagated on
// its Keplerian ellipse, with the node and perigee turning at the secular rates
// of the Earth's oblateness, to the time of each line, and the scan runs square
// to the orbit plane. Such a picture shows the Earth where a grid computed from
// the same element set and first-line time puts it.
//
// Thread: immutable after construction; shared freely.

#include "geo_projection.h"

#include <optional>
#include <span>

namespace synth {

struct PolarOrbit {
    double altitudeKm = 850.0;
    double inclinationDeg = 98.7;
    double scanHalfAngleDeg = 55.4; // the scan's reach either side of the nadir
    double linesPerSecond = 2.0;
};

PolarOrbit noaaOrbit();
PolarOrbit meteorOrbit();
PolarOrbit okeanOrbit();

// An element set as the element database holds it.
struct OrbitElements {
    int epochYear = 0; // two digits: below 80 is 20xx
    double epochDay = 1.0;
    double inclinationDeg = 0;
    double ascendingNodeDeg = 0;
    double eccentricity = 0;
    double argPerigeeDeg = 0;
    double meanAnomalyDeg = 0;
    double meanMotionRevPerDay = 14;
    double decayRevPerDay2 = 0;
};

class PolarTrack {
public:
    // A pass of `lines` lines whose middle passes straight over `overhead`.
    PolarTrack(PolarOrbit orbit, satviews::LatLon overhead, bool ascending, int lines);

    // A pass of `lines` lines whose first line is scanned at firstLineUtc
    // (seconds since 1970), as the element set puts the satellite.
    PolarTrack(PolarOrbit orbit, const OrbitElements& elements, double firstLineUtc, int lines);

    int lines() const { return m_lines; }
    // Heading north (for an element set: at the middle of the pass).
    bool ascending() const { return m_ascending; }
    const PolarOrbit& orbit() const { return m_orbit; }

    // Seconds from the middle of the pass to line k (k in the order sent).
    double secondsFromMiddle(double line) const;

    satviews::LatLon subSatellitePoint(double line) const;

    // The ground under each pixel of line k, out.size() pixels from the west end of
    // the scan to the east end, at their centres.
    void scanLine(double line, std::span<satviews::LatLon> out) const;

private:
    struct Frame;
    Frame frameAt(double line) const;

    struct Kepler;
    // Earth-fixed position (km, x to 0 degrees, y to 90 east, z north) at a
    // time, with the Earth's turn taken at another (the same for a position on
    // the ground track, the line's own time for the orbit's direction there).
    void elementPosition(double utc, double earthUtc, double out[3]) const;

    PolarOrbit m_orbit;
    std::optional<OrbitElements> m_elements;
    double m_firstLineUtc = 0;
    bool m_ascending;
    int m_lines;
    double m_inclinationRad;
    double m_nodeRad;        // longitude of the ascending node at the middle of the pass
    double m_latitudeArgRad; // argument of latitude at the middle of the pass
    double m_meanMotionRadPerS;
};

} // namespace synth
