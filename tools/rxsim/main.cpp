// rxsim: the receiver interface on a pseudo-terminal, or its sample stream in a
// file. See README.md in this folder for the scenario format.

#include "fax_synth.h"
#include "interface_model.h"
#include "programme.h"
#include "pty_device.h"
#include "sample_stream.h"
#include "scenario.h"

#include "audio/audio_writer.h"
#include "audio/subcarrier_modulator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage = R"(usage: rxsim [options] [SCENARIO]

Simulates the receiver interface on a pseudo-terminal and prints the device's
path; connect halvex with HALVEX_COM1=<path>. SCENARIO is a programme file (see
tools/rxsim/README.md); without one rxsim plays its built-in programme.

  --type A|B|C       interface type to identify as (default C)
  --speed N          run the programme N times faster than real time
  --once             end after the programme instead of repeating or idling
  --hold             hold the programme while the reader is a second behind
                     instead of losing its samples (a test at high --speed on a
                     loaded machine then sees the whole programme)
  --duration SEC     end after SEC seconds of programme
  --seed N           noise seed (overrides the scenario's)
  --link PATH        also make PATH a symbolic link to the device
  --tracker          be an antenna tracker instead (answers "TKRP")
  --early            be an older interface (half rate, no identification)
  --wav FILE         a recording, demodulated, on the polar input; without a
                     scenario it is the whole programme, repeated
  --write FILE       write the sample stream to FILE instead of a terminal
  --listen TARGET    with --write: geo1:1, geo1:2, geo2:1, geo2:2 or
                     polar:FREQ (default: the first item's target)
  --level N          interface level at power-on (with --write: the level of the
                     samples written; default one below --signal)
  --signal N         level at which white reaches full scale
  --noise SIGMA      receiver noise added to every signal
  --gps LAT,LON      GPS position in degrees, north and east positive
  --gps-nofix        the GPS receiver has no fix
  --start DATE       clock of the first sample, YYYY-MM-DDTHH:MM (UTC)
  --earth FILE       the Earth raster to paint pictures from (default EARTH.RAS
                     of the station directory or of the product data)
  --render FILE      write the picture of one item to FILE (binary PGM) and exit:
                     WEFAX 840 x 800, polar passes north up, NOAA as whole
                     2080-word lines with both channels and the telemetry
  --item N           with --render: the Nth item of the programme (default the
                     first picture item)
  --fax FILE         write a radiofax broadcast as a short-wave receiver's audio
                     (WAV; "-": raw 16-bit audio on standard output, paced by
                     --speed) and exit; --rate HZ (default 11025) and
                     --fax-set "lpm=120 ioc=576 lines=600 ppm=0 noise=0
                     fading=0 late=0 lost=-1 lead=3 seed=1" shape it
  --print-scenario   print the built-in programme and exit
  --help
)";

// Lets the signal handler reach the device while run() is active; when it is null, the handler
// does nothing.
std::atomic<synth::PtyDevice*> g_device{nullptr};

// Asks the device to stop, so run() returns and main ends normally.
void onSignal(int) {
    if (synth::PtyDevice* d = g_device.load())
        d->requestStop();
}

// Parsed command line. Empty optionals and strings mean "not given", so the scenario's own values
// stay.
struct Options {
    std::optional<std::string> scenarioPath;
    synth::InterfaceType type = synth::InterfaceType::C;
    double speed = 1.0;
    bool once = false;
    bool hold = false;
    double durationSeconds = 0.0;
    std::optional<std::uint64_t> seed;
    std::string linkPath;
    bool tracker = false;
    bool early = false;
    std::string wavPath;
    std::string writePath;
    std::optional<synth::Target> listen;
    std::optional<int> level;
    std::optional<int> signal;
    std::optional<double> noise;
    std::optional<std::pair<double, double>> gps;
    bool gpsNoFix = false;
    std::string start;
    std::string earthPath;
    std::string renderPath;
    std::optional<std::size_t> item;
    std::string faxPath;
    std::string faxSettings;
    int rateHz = 11025;
};

// Prints the message and gives exit status 2, which the caller returns directly.
int usageError(const std::string& message) {
    std::fprintf(stderr, "rxsim: %s\n(rxsim --help lists the options)\n", message.c_str());
    return 2;
}

// The whole string must be a finite number: "12abc", "", "inf" and "nan" are all rejected.
std::optional<double> toNumber(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Returns an exit status when the program should end at once.
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument by advancing i, so the option and its value are both consumed. A
        // dash-led value is accepted, so "--gps -33,151" works.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        // The bounds are inclusive: --speed 0.01 passes, 0.005 fails.
        auto number = [&](double lo, double hi) -> std::optional<double> {
            const auto v = value();
            const auto n = v ? toNumber(*v) : std::nullopt;
            if (!n || *n < lo || *n > hi)
                return std::nullopt;
            return n;
        };
        // --help and --print-scenario end parsing at once with status 0, so later options are
        // never checked.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--print-scenario") {
            std::fputs(synth::defaultScenarioText().c_str(), stdout);
            return 0;
        } else if (a == "--type") {
            const auto v = value();
            if (!v || (*v != "A" && *v != "B" && *v != "C"))
                return usageError("--type takes A, B or C");
            o.type = *v == "A"   ? synth::InterfaceType::A
                     : *v == "B" ? synth::InterfaceType::B
                                 : synth::InterfaceType::C;
        } else if (a == "--speed") {
            const auto n = number(0.01, 1000);
            if (!n)
                return usageError("--speed takes a number from 0.01 to 1000");
            o.speed = *n;
        } else if (a == "--once") {
            o.once = true;
        } else if (a == "--hold") {
            o.hold = true;
        } else if (a == "--duration") {
            const auto n = number(0.001, 1e7);
            if (!n)
                return usageError("--duration takes seconds");
            o.durationSeconds = *n;
        } else if (a == "--seed") {
            const auto n = number(0, 1e15);
            if (!n)
                return usageError("--seed takes a whole number");
            // A fractional seed is truncated: 12.7 becomes 12.
            o.seed = static_cast<std::uint64_t>(*n);
        } else if (a == "--link" || a == "--wav" || a == "--write" || a == "--start" ||
                   a == "--earth" || a == "--render") {
            const auto v = value();
            if (!v)
                return usageError(a + " takes a value");
            (a == "--link"     ? o.linkPath
             : a == "--wav"    ? o.wavPath
             : a == "--write"  ? o.writePath
             : a == "--earth"  ? o.earthPath
             : a == "--render" ? o.renderPath
                               : o.start) = *v;
        } else if (a == "--fax" || a == "--fax-set") {
            const auto v = value();
            if (!v)
                return usageError(a + " takes a value");
            (a == "--fax" ? o.faxPath : o.faxSettings) = *v;
        } else if (a == "--rate") {
            const auto n = number(8000, 192000);
            if (!n)
                return usageError("--rate takes 8000 to 192000");
            // A fractional rate is truncated.
            o.rateHz = static_cast<int>(*n);
        } else if (a == "--item") {
            const auto n = number(1, 1e6);
            if (!n)
                return usageError("--item takes an item number from 1");
            o.item = static_cast<std::size_t>(*n);
        } else if (a == "--tracker") {
            o.tracker = true;
        } else if (a == "--early") {
            o.early = true;
        } else if (a == "--listen") {
            const auto v = value();
            o.listen = v ? synth::parseTarget(*v) : std::nullopt;
            if (!o.listen)
                return usageError("--listen takes geo1:1, geo1:2, geo2:1, geo2:2 or polar:FREQ");
        } else if (a == "--level" || a == "--signal") {
            const auto n = number(0, 99);
            if (!n)
                return usageError(a + " takes 0 to 99");
            (a == "--level" ? o.level : o.signal) = static_cast<int>(*n);
        } else if (a == "--noise") {
            const auto n = number(0, 100);
            if (!n)
                return usageError("--noise takes 0 to 100");
            o.noise = *n;
        } else if (a == "--gps") {
            const auto v = value();
            // Splits at the first comma. A missing comma, a part that is not a number, or a value
            // out of range is rejected.
            const auto comma = v ? v->find(',') : std::string::npos;
            const auto lat =
                comma != std::string::npos ? toNumber(v->substr(0, comma)) : std::nullopt;
            const auto lon =
                comma != std::string::npos ? toNumber(v->substr(comma + 1)) : std::nullopt;
            if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180)
                return usageError("--gps takes LAT,LON in degrees");
            o.gps = {*lat, *lon};
        } else if (a == "--gps-nofix") {
            o.gpsNoFix = true;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (!o.scenarioPath) {
            o.scenarioPath = a;
        } else {
            return usageError("only one scenario file");
        }
    }
    return std::nullopt;
}

// The text comes from the file, the built-in programme, or just "repeat" when only --wav is given.
// The wav item is appended and the start line placed in front. Overrides are applied after
// parsing, so the command line wins over the scenario.
std::optional<synth::Scenario> loadScenario(const Options& o) {
    std::string text;
    if (o.scenarioPath) {
        std::ifstream in(*o.scenarioPath);
        if (!in) {
            std::fprintf(stderr, "rxsim: cannot read %s\n", o.scenarioPath->c_str());
            return std::nullopt;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (o.wavPath.empty()) {
        text = synth::defaultScenarioText();
    } else {
        text = "repeat\n";
    }
    if (!o.wavPath.empty())
        text += "\nwav file=" + o.wavPath + "\n";
    if (!o.start.empty())
        text = "start " + o.start + "\n" + text;
    synth::ScenarioError error;
    auto scenario = synth::parseScenario(text, &error);
    if (!scenario) {
        // Without a file, the error is reported against the name "scenario".
        std::fprintf(stderr, "rxsim: %s:%d: %s\n",
                     o.scenarioPath ? o.scenarioPath->c_str() : "scenario", error.line,
                     error.message.c_str());
        return std::nullopt;
    }
    if (o.seed)
        scenario->seed = *o.seed;
    if (o.signal)
        scenario->signalLevel = *o.signal;
    if (o.level)
        scenario->powerOnLevel = *o.level;
    if (o.noise)
        scenario->receiverNoise = *o.noise;
    if (o.gps) {
        scenario->gps.latitudeDeg = o.gps->first;
        scenario->gps.longitudeDeg = o.gps->second;
    }
    if (o.gpsNoFix)
        scenario->gps.fix = false;
    if (!o.earthPath.empty())
        scenario->earthPath = o.earthPath;
    return scenario;
}

int writeStream(const Options& o, synth::Programme& programme) {
    // When no --listen is given, it defaults to the first item's target.
    const synth::Target target = o.listen.value_or(programme.firstTarget());
    const int signal = programme.scenario().signalLevel;
    // Example: at the default level, one below signal, nominal 255 becomes 255 / 1.03 ≈ 247.6,
    // written as 248.
    const int level = o.level.value_or(signal - 1);
    std::uint64_t count = programme.lengthSamples();
    // A duration counts stream samples from the start, whether longer or shorter than the
    // programme.
    if (o.durationSeconds > 0.0)
        count = static_cast<std::uint64_t>(o.durationSeconds * synth::kSampleRate);
    std::ofstream out(o.writePath, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "rxsim: cannot write %s\n", o.writePath.c_str());
        return 1;
    }
    // Each block holds one second of samples.
    std::vector<std::uint8_t> block(synth::kSampleRate);
    for (std::uint64_t i = 0; i < count; i += block.size()) {
        // The last block may be short: a count of 2.5 blocks makes the third block half full.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), count - i));
        programme.fill(target, i, std::span(block.data(), n));
        for (std::size_t k = 0; k < n; ++k)
            block[k] = synth::InterfaceModel::amplified(block[k], level, signal);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    }
    // Stream errors persist, so one check after the loop catches any failed write.
    if (!out) {
        std::fprintf(stderr, "rxsim: writing %s failed\n", o.writePath.c_str());
        return 1;
    }
    std::fprintf(stderr, "rxsim: %llu samples of %s at level %d written to %s\n",
                 static_cast<unsigned long long>(count), synth::targetName(target).c_str(), level,
                 o.writePath.c_str());
    return 0;
}

bool isPictureItem(const synth::ScenarioItem& item) {
    return item.kind == synth::ItemKind::Wefax || item.kind == synth::ItemKind::Noaa ||
           item.kind == synth::ItemKind::Meteor || item.kind == synth::ItemKind::Okean;
}

// Rows of a north-up picture from its source, for the polar scanners other than
// NOAA.
std::vector<std::uint8_t> sourceRows(const synth::PictureSource& source, int width, int rows) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(rows));
    // Each row is rendered from its index and the total row count.
    for (int y = 0; y < rows; ++y)
        source.renderRow(y, rows,
                         std::span(pixels.data() + static_cast<std::size_t>(y) * width,
                                   static_cast<std::size_t>(width)));
    return pixels;
}

// --render: one item's picture as a binary PGM, to look at the content without a
// decoder.
int renderPicture(const Options& o, const synth::Programme& programme) {
    const auto& items = programme.scenario().items;
    std::size_t index = 0;
    // --item is 1-based and must name a picture item; otherwise the first picture item is used.
    if (o.item) {
        index = *o.item - 1;
    } else {
        while (index < items.size() && !isPictureItem(items[index]))
            ++index;
    }
    if (index >= items.size() || !isPictureItem(items[index])) {
        // When there is no picture item, index equals the item count, so the message names one
        // past the last item.
        std::fprintf(stderr, "rxsim: the programme has no picture item %zu\n", index + 1);
        return 2;
    }
    int width = 0, rows = 0;
    std::vector<std::uint8_t> pixels;
    switch (items[index].kind) {
    case synth::ItemKind::Wefax: {
        const auto picture = programme.wefaxPicture(index);
        // A missing picture falls back to the default chart.
        const auto source = picture.picture ? picture.picture : synth::defaultChart();
        width = synth::kWefaxPictureWidth;
        rows = synth::kWefaxPictureLines;
        pixels = sourceRows(*source, width, rows);
        break;
    }
    case synth::ItemKind::Noaa: {
        const synth::AptSynth apt(programme.aptPass(index));
        const bool ascending = programme.aptPass(index).ascending;
        width = synth::kAptWordsPerLine;
        rows = apt.lines();
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
        std::array<std::uint8_t, synth::kAptWordsPerLine> words{};
        for (int k = 0; k < rows; ++k) {
            apt.renderWords(k, words);
            // Held north up, as the polar pictures are: an ascending pass turned round.
            if (ascending)
                std::reverse(words.begin(), words.end());
            const int y = ascending ? rows - 1 - k : k;
            std::copy(words.begin(), words.end(),
                      pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
        }
        break;
    }
    case synth::ItemKind::Meteor: {
        const auto pass = programme.meteorPass(index);
        width = synth::kMeteorImageSamples;
        rows = pass.lines;
        pixels = sourceRows(pass.picture ? *pass.picture : *synth::defaultChart(), width, rows);
        break;
    }
    case synth::ItemKind::Okean: {
        const auto pass = programme.okeanPass(index);
        width = synth::kOkeanImageSamples;
        rows = pass.lines;
        pixels = sourceRows(pass.picture ? *pass.picture : *synth::defaultChart(), width, rows);
        break;
    }
    default:
        break;
    }
    std::ofstream out(o.renderPath, std::ios::binary);
    // PGM header: P5, width, height and maximum value 255, followed by one raw byte per pixel.
    out << "P5\n" << width << " " << rows << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size()));
    // A failed open also shows here, because writing to the failed stream sets its error state.
    if (!out) {
        std::fprintf(stderr, "rxsim: writing %s failed\n", o.renderPath.c_str());
        return 1;
    }
    std::fprintf(stderr, "rxsim: item %zu, %d x %d, written to %s\n", index + 1, width, rows,
                 o.renderPath.c_str());
    return 0;
}

// A radiofax broadcast as receiver audio: a recording, or raw audio on
// standard output for an audio command, at --speed times real time.
int writeFax(const Options& o) {
    std::string why;
    auto broadcast = synth::parseFaxBroadcast(o.faxSettings, &why);
    if (!broadcast)
        return usageError(why);
    if (o.seed)
        broadcast->seed = *o.seed;
    synth::FaxSynth fax(*broadcast, o.rateHz);
    // Blocks are a tenth of a second: 1102 frames at 11025 Hz.
    std::vector<float> block(o.rateHz / 10);
    if (o.faxPath != "-") {
        audio::AudioWriter writer;
        if (!writer.open(o.faxPath, o.rateHz, audio::sndfileFormatNamed("wav16"), &why)) {
            std::fprintf(stderr, "rxsim: cannot write %s: %s\n", o.faxPath.c_str(), why.c_str());
            return 1;
        }
        // generate returns the number of frames filled; 0 ends the broadcast.
        while (const std::size_t n = fax.generate(block))
            writer.write(std::span<const float>(block).first(n));
        if (!writer.close(&why)) {
            std::fprintf(stderr, "rxsim: writing %s failed: %s\n", o.faxPath.c_str(), why.c_str());
            return 1;
        }
        std::fprintf(stderr, "rxsim: %.1f s of radiofax (%d lines, %d lpm, IOC %d) written to %s\n",
                     static_cast<double>(fax.totalFrames()) / o.rateHz, broadcast->lines,
                     broadcast->lpm, broadcast->ioc, o.faxPath.c_str());
        return 0;
    }
    // Ignoring SIGPIPE turns a closed reader into a failed fwrite, which ends with status 0,
    // instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    const auto started = std::chrono::steady_clock::now();
    long long written = 0;
    std::vector<std::int16_t> raw(block.size());
    while (const std::size_t n = fax.generate(block)) {
        for (std::size_t i = 0; i < n; ++i)
            raw[i] = static_cast<std::int16_t>(std::lround(block[i] * 32767.0f));
        if (std::fwrite(raw.data(), sizeof(std::int16_t), n, stdout) != n)
            return 0; // the reader has gone
        std::fflush(stdout);
        written += static_cast<long long>(n);
        // Deadlines are measured from the start, so sleep errors do not build up. Example: 11025
        // frames at 11025 Hz and speed 2 are due 0.5 s after the start.
        const auto due = started + std::chrono::duration<double>(static_cast<double>(written) /
                                                                 o.rateHz / o.speed);
        std::this_thread::sleep_until(due);
    }
    return 0;
}

} // namespace

// Order matters: --fax needs no scenario; --render and --write need the programme but no terminal;
// only then is the pseudo-terminal opened.
int main(int argc, char** argv) {
    Options options;
    if (const auto status = parseOptions(argc, argv, options))
        return *status;
    if (!options.faxPath.empty())
        return writeFax(options);
    auto scenario = loadScenario(options);
    if (!scenario)
        return 2;
    std::string warnings;
    // The programme is built with the current wall-clock time. Its warnings are printed but do not
    // stop the run.
    synth::Programme programme(std::move(*scenario), std::time(nullptr), &warnings);
    if (!warnings.empty())
        std::fprintf(stderr, "rxsim: %s", warnings.c_str());
    if (!options.renderPath.empty())
        return renderPicture(options, programme);
    if (!options.writePath.empty())
        return writeStream(options, programme);

    synth::PtyDevice device;
    std::string error;
    if (!device.open(&error)) {
        std::fprintf(stderr, "rxsim: %s\n", error.c_str());
        return 1;
    }
    if (!options.linkPath.empty() && !device.link(options.linkPath, &error)) {
        std::fprintf(stderr, "rxsim: %s\n", error.c_str());
        return 1;
    }
    // Printing and flushing the path before run() lets a parent reading standard output connect to
    // the device.
    std::printf("%s\n", device.devicePath().c_str());
    std::fflush(stdout);

    synth::InterfaceSettings settings;
    settings.type = options.type;
    settings.speed = options.speed;
    settings.early = options.early;
    settings.tracker = options.tracker;
    // The simulated GPS clock starts at the current wall-clock time.
    settings.utcAtStart = std::time(nullptr);
    synth::InterfaceModel model(programme, settings);

    // The end is in stream samples. With --once it is the programme's length, raised to at least 1
    // so it is never 0, the value left when neither --duration nor --once is given.
    std::uint64_t end = 0;
    if (options.durationSeconds > 0.0)
        end = static_cast<std::uint64_t>(options.durationSeconds * synth::kSampleRate);
    else if (options.once)
        end = std::max<std::uint64_t>(programme.lengthSamples(), 1);
    device.setHoldProgramme(options.hold);
    // The device is published before the handlers are installed and cleared after run(), so a late
    // signal finds null and does nothing.
    g_device.store(&device);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    device.run(model, end);
    g_device.store(nullptr);
    return 0;
}
