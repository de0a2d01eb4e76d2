#pragma once
// Where a polar pass looks: a circular orbit laid so that the middle of the pass
// flies straight over the station, and the radiometer's scan across the track.
//
// The orbit is a plain circle about a spherical Earth that turns beneath it; the
// pass heads north (ascending) or south (descending) on the inclination of the
// satellite's orbit (98.7 degrees, sun-synchronous, for NOAA). Each line is one
// sweep of the scan mirror from one side of the track to the other, at equal steps
// of scan angle (so the picture's edges are squeezed, as in every real pass).
// That is close enough to a real pass for the pictures to look right and for
// coastlines to fall where a grid drawn from the same track puts them; it is not
// a propagation of orbital elements.
//
// Thread: immutable after construction; shared freely.

#include "geo_projection.h"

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

class PolarTrack {
public:
    // A pass of `lines` lines whose middle passes straight over `overhead`.
    PolarTrack(PolarOrbit orbit, satviews::LatLon overhead, bool ascending, int lines);

    int lines() const { return m_lines; }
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

    PolarOrbit m_orbit;
    bool m_ascending;
    int m_lines;
    double m_inclinationRad;
    double m_nodeRad;        // longitude of the ascending node at the middle of the pass
    double m_latitudeArgRad; // argument of latitude at the middle of the pass
    double m_meanMotionRadPerS;
};

} // namespace synth
