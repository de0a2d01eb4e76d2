#pragma once
// A programme for the simulated interface: what each receiver input hears and
// when. The text form is documented in README.md next to this file; in short,
// one item or setting per line, "keyword key=value ...", "#" starts a comment:
//
//   start 2024-05-01T12:00        clock of the first sample (picture headers)
//   seed 7                        noise generator
//   signal 40                     interface level at which white reaches 255
//   level 36                      interface level at power-on
//   receiver-noise 2              noise added to every signal
//   gps 52.2053 0.1218 fix        GPS position (north, east positive), fix|nofix;
//                                 polar passes fly over it
//   earth /path/EARTH.RAS         the Earth raster the pictures are painted from
//   repeat                        start again after the last item
//   meteosat input=1 channel=1 code=C03 at=0 picture=earth|chart|flat:V|FILE.pgm
//   noaa channel=137.62 length=600 direction=ascending chA=2 chB=4
//   meteor sync=3-5 ...   okean sync=stripes ...   goes, newgoes, gms ...
//   silence input=polar length=20   noise input=1 channel=2 length=60
//   carrier input=2 channel=1 level=200 length=30
//   wav file=pass.wav

#include "apt_synth.h"
#include "meteor_synth.h"
#include "nmea_synth.h"
#include "okean_synth.h"
#include "wefax_synth.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

enum class Input { Geo1, Geo2, Polar };

// What a receiver input is tuned to: geostationary inputs have channels "1" and
// "2"; the polar input has frequencies ("137.62", "137.50", "137.30", "137.40",
// "137.80", "137.85", "A", "B"). An item on channel "any" is heard on every
// channel of its input.
struct Target {
    Input input = Input::Geo1;
    std::string channel = "1";
    bool operator==(const Target&) const = default;
};

std::string targetName(const Target& target); // "geo1:1", "polar:137.62"
std::optional<Target> parseTarget(std::string_view text);

enum class ItemKind { Wefax, Noaa, Meteor, Okean, Silence, Noise, Carrier, Wav };

struct ScenarioItem {
    ItemKind kind = ItemKind::Wefax;
    Target target;
    // Start in seconds from the programme's start; negative: straight after the
    // previous item on the same target.
    double atSeconds = -1.0;
    // Silence, noise: their length. Polar passes: the pass length unless lines
    // were given. Recordings: the length when looped.
    double lengthSeconds = 0.0;
    bool haveDate = false;      // WEFAX: date and time given, else start clock + at
    bool haveFirstLine = false; // NOAA: first= given, else the line count of the clock
    // Pictures show the simulated Earth unless picture= (pictureA=, pictureB= for
    // the two NOAA channels) names another source; the sources below are then set.
    bool earthA = true;
    bool earthB = true;
    bool clouds = true; // clouds=no: clear skies over the Earth pictures
    // picture=temp:K,...: a scene of these brightness temperatures (kelvin) for
    // an infrared channel, painted once the channel is known.
    std::vector<double> temperaturesA;
    std::vector<double> temperaturesB;
    WefaxPicture wefax;
    AptPass apt;
    MeteorPass meteor;
    OkeanPass okean;
    // Polar passes: signal to noise ramps over fadeSeconds at both ends; the
    // signal is lost (squelch closes) losSeconds after the start, if set.
    // NOAA and Meteor passes: the satellite (underscores for spaces) whose
    // element set in the station's element database the pass follows, at the
    // item's time.
    std::string satellite;
    double fadeSeconds = 0.0;
    double losSeconds = -1.0;
    double noiseLevel = 40.0;        // noise items: strength of the hiss
    std::uint8_t carrierLevel = 128; // carrier items: the steady brightness
    std::string wavPath;
    bool loop = false;
    int sourceLine = 0;
};

// "passes NAME... [hours=H] [minel=DEG] [channel=F] [fade=S] [length=MAX]": NOAA
// passes of the named satellites (underscores for spaces) at the times the orbit
// library predicts from the station's element database for the gps position,
// over the first H hours of the programme, each from rise to set and following
// its element set.
struct PassPlan {
    std::vector<std::string> satellites;
    double hours = 24.0;
    double minElevationDeg = 0.0;
    std::string channel = "137.62";
    double fadeSeconds = 0.0;
};

struct Scenario {
    std::optional<std::time_t> startUtc;
    std::uint64_t seed = 1;
    int signalLevel = 40;
    int powerOnLevel = 36;
    double receiverNoise = 2.0;
    bool repeat = false;
    GpsReport gps;
    // The Earth raster to paint from; empty: EARTH.RAS of the station directory
    // or of the product data.
    std::string earthPath;
    std::vector<ScenarioItem> items;
    std::vector<PassPlan> passPlans;
};

struct ScenarioError {
    int line = 0;
    std::string message;
};

std::optional<Scenario> parseScenario(std::string_view text, ScenarioError* error);

// The NOAA items of a scenario's pass plans for a programme that starts at
// startUtc, in time order; each satellite the database lacks is named in error.
std::vector<ScenarioItem> predictedPassItems(const Scenario& scenario, std::time_t startUtc,
                                             std::string* error = nullptr);

// Meteosat pictures on both channels of input 1, four minutes apart, and a NOAA
// pass on the polar input, repeated.
std::string defaultScenarioText();

} // namespace synth
