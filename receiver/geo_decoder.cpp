#include "geo_decoder.h"

#include "line_resampler.h"
#include "signal_gaps.h"
#include "tone_detector.h"

#include "platform/station_clock.h"

#include <algorithm>
#include <cstring>

namespace receiver {

namespace {

constexpr int kSyncBlock = 50;
constexpr int kSuspendedPollMs = 50;

// Samples skipped after the first white block of the phasing, and after the
// black edge that ends it.
int phasingSkip(GeoSatellite type, bool goes8) {
    return type == GeoSatellite::Goes && !goes8 ? 92400 : 21600;
}
int edgeSkip(GeoSatellite type, bool goes8) {
    if (type == GeoSatellite::Gms)
        return 3600;
    if (type == GeoSatellite::Goes && !goes8)
        return 0;
    return 1200;
}

} // namespace

long long GeoDecoderEnvironment::nowMs() {
    return platform::stationClockMs();
}

GeoDecoder::GeoDecoder(SampleSource& source, GeoOutputs& outputs,
                       const GeoDecoderSettings& settings, GeoDecoderEnvironment& environment)
    : m_source(source), m_outputs(outputs), m_settings(settings), m_env(environment),
      m_slip(settings.gmsSlipValue) {}

bool GeoDecoder::alive() {
    return !m_sourceEnded && m_env.running();
}

bool GeoDecoder::take(std::span<std::uint8_t> out) {
    if (!m_source.take(out))
        m_sourceEnded = true;
    return alive();
}

bool GeoDecoder::stillSynchronising() {
    return alive() && m_outputs.state.load(std::memory_order_acquire) == GeoState::Synchronizing;
}

void GeoDecoder::takeChangedSettings() {
    std::optional<GeoDecoderSettings> changed = m_env.changedSettings();
    if (!changed)
        return;
    m_settings = *changed;
    m_slip = GmsSlip(m_settings.gmsSlipValue);
    m_pictureType = m_settings.satellite;
    m_outputs.pictureType.store(static_cast<int>(m_pictureType), std::memory_order_release);
}

GeoDecoder::Outcome GeoDecoder::receivePicture(std::uint8_t* buffer) {
    m_pictureType = m_settings.satellite;
    m_outputs.pictureType.store(static_cast<int>(m_pictureType), std::memory_order_release);
    takeChangedSettings();
    if (!waitForPictureStart())
        return alive() ? Outcome::Abandoned : Outcome::Stopped;
    m_outputs.startTimeMs.store(m_env.nowMs(), std::memory_order_release);
    return readLines(buffer);
}

bool GeoDecoder::waitForPictureStart() {
    int toneRun = 0;
    std::array<std::uint8_t, kToneWindowSamples> window{};
    while (alive()) {
        const int state = m_outputs.state.load(std::memory_order_acquire);
        switch (state) {
        case GeoState::Suspended:
            m_wasSuspended = true;
            toneRun = 0;
            m_env.pauseMs(kSuspendedPollMs);
            break;
        case GeoState::WaitingForTone: {
            if (m_wasSuspended) {
                m_wasSuspended = false;
                m_env.resumedFromSuspension();
            }
            if (toneRun == 0)
                takeChangedSettings();
            if (!take(window))
                return false;
            toneRun = isStartToneWindow(window) ? toneRun + 1 : 0;
            if (toneRun >= kToneRunNeeded) {
                toneRun = 0;
                int expected = GeoState::WaitingForTone;
                m_outputs.state.compare_exchange_strong(expected, GeoState::Synchronizing,
                                                        std::memory_order_acq_rel);
            } else {
                m_env.afterToneWindow();
            }
            break;
        }
        case GeoState::Synchronizing:
            synchronise();
            break;
        case GeoState::ReadingImage:
            // Either the header has been read, or the user started the picture
            // by hand (the name is then "ASYNC" and the layout the satellite's
            // own).
            return true;
        default:
            // Nobody wants a picture in any other state; the caller decides
            // whether to look again.
            m_env.pauseMs(kSuspendedPollMs);
            return false;
        }
    }
    return false;
}

bool GeoDecoder::synchronise() {
    const GeoSatellite type = m_settings.satellite;
    const bool goes8 = m_settings.goes8Mode;
    std::array<std::uint8_t, kSyncBlock> block{};

    // The phasing lines are mostly white: find the first wholly white block.
    while (true) {
        if (!stillSynchronising() || !take(block))
            return false;
        if (std::all_of(block.begin(), block.end(), [](std::uint8_t s) { return s >= 150; }))
            break;
    }
    for (int skipped = 0; skipped < phasingSkip(type, goes8); skipped += kSyncBlock) {
        if (!stillSynchronising() || !take(block))
            return false;
    }
    // The rising edge into white, then the falling edge into black that marks
    // the end of phasing.
    std::uint8_t sample = 0;
    std::span<std::uint8_t> one(&sample, 1);
    int previous = 0;
    while (true) {
        if (!stillSynchronising() || !take(one))
            return false;
        const bool found = previous > 165 && sample > 180;
        previous = sample;
        if (found)
            break;
    }
    if (!take(one))
        return false;
    previous = 255;
    while (true) {
        if (!stillSynchronising() || !take(one))
            return false;
        const bool found = previous < 60 && sample < 60;
        previous = sample;
        if (found)
            break;
    }
    if (!take(one))
        return false;
    std::array<std::uint8_t, kSamplesPerLine> skip{};
    for (int left = edgeSkip(type, goes8); left > 0;) {
        const int n = std::min<int>(left, kSamplesPerLine);
        if (!stillSynchronising() || !take(std::span(skip).first(static_cast<std::size_t>(n))))
            return false;
        left -= n;
    }

    if (!stillSynchronising() || !take(m_header))
        return false;
    GeoHeader header;
    switch (type) {
    case GeoSatellite::Meteosat:
        header = decodeMeteosatHeader(m_header);
        break;
    case GeoSatellite::Goes:
        header = goes8 ? decodeGoesHeader(m_header) : oldGoesHeader();
        break;
    case GeoSatellite::Gms:
        header = decodeGmsHeader(m_header);
        break;
    }
    GeoSatellite layout = type;
    if (type == GeoSatellite::Goes) {
        if (header.switchToMeteosat) {
            layout = GeoSatellite::Meteosat;
        } else {
            for (int line = 0; line < header.linesToSkip; ++line) {
                if (!stillSynchronising() || !take(m_line))
                    return false;
            }
            if (header.meteosatLayout)
                layout = GeoSatellite::Meteosat;
        }
    }
    // The layout goes out with the header, so the window sees both together.
    if (!m_outputs.publishHeader(QString::fromLatin1(header.name.c_str()),
                                 QString::fromLatin1(header.title.c_str()), layout))
        return false;
    m_pictureType = layout;
    return true;
}

bool GeoDecoder::takeLine() {
    if (m_pictureType == GeoSatellite::Gms && m_settings.satellite == GeoSatellite::Gms &&
        m_settings.gmsSlipEnabled) {
        if (!take(std::span(m_line).first(kSamplesPerLine - 1)))
            return false;
        m_line[kSamplesPerLine - 1] = 0;
        std::array<std::uint8_t, 2> extra{};
        const int more = m_slip.samplesAfterLine();
        return more == 0 || take(std::span(extra).first(static_cast<std::size_t>(more)));
    }
    return take(m_line);
}

GeoDecoder::Outcome GeoDecoder::readLines(std::uint8_t* buffer) {
    m_slip.restart();
    const bool meteosatLayout = m_pictureType == GeoSatellite::Meteosat;
    const bool watchStopTone = m_pictureType == GeoSatellite::Goes;
    // Line k of the transmission is line n counted from the top of the picture.
    auto lineFromTop = [&](int k) { return meteosatLayout ? kGeoHeight - 1 - k : k; };
    auto rowOf = [&](int k) {
        return buffer + static_cast<std::ptrdiff_t>(kGeoHeight - 1 - lineFromTop(k)) * kGeoWidth;
    };
    bool previousStopTone = false;
    const int breaks = m_source.streamBreaks();
    Outcome outcome = Outcome::Complete;
    int k = 0;
    for (; k < kGeoHeight; ++k) {
        if (!alive()) {
            outcome = Outcome::Stopped;
            break;
        }
        if (m_outputs.state.load(std::memory_order_acquire) != GeoState::ReadingImage) {
            outcome = Outcome::Abandoned;
            break;
        }
        const std::uint64_t lostBefore = m_source.lostSamples();
        if (!takeLine()) {
            outcome = Outcome::Stopped;
            break;
        }
        if (m_source.streamBreaks() != breaks) {
            // A reopened port streams from wherever the satellite now is: the
            // picture ends here and the next one is found by its start tone.
            outcome = Outcome::Cut;
            break;
        }
        // Silence filled in for blocks that never came, or a carrier gone quiet.
        const bool withoutSignal = m_source.lostSamples() != lostBefore || isSilentLine(m_line);
        resampleLine(m_line, m_pixels);
        if (meteosatLayout) {
            // Meteosat scans from the bottom of the picture upwards and each line
            // from right to left.
            std::reverse_copy(m_pixels.begin(), m_pixels.end(), rowOf(k));
        } else {
            std::memcpy(rowOf(k), m_pixels.data(), kGeoWidth);
        }
        m_outputs.publishLine(lineFromTop(k), buffer, withoutSignal);
        if (watchStopTone) {
            const bool stopTone = isStopToneLine(m_line);
            if (stopTone && previousStopTone) {
                // The picture ends here; the rows it never sent are black.
                for (int rest = k + 1; rest < kGeoHeight; ++rest) {
                    std::memset(rowOf(rest), 0, kGeoWidth);
                    m_outputs.publishLine(lineFromTop(rest), buffer);
                }
                k = kGeoHeight;
                break;
            }
            previousStopTone = stopTone;
        }
    }
    if (k < kGeoHeight) {
        // Cut short (stopped, the recording ended, the port lent away): the rows
        // never read are black and marked, and the picture is still handed over,
        // so that nothing that was started disappears without a word.
        for (int rest = k; rest < kGeoHeight; ++rest) {
            std::memset(rowOf(rest), 0, kGeoWidth);
            m_outputs.publishLine(lineFromTop(rest), buffer, true);
        }
    }
    // Handed over whole before the state says the picture is over: the window
    // saves this copy, never the buffer the next picture is read into.
    m_outputs.publishFinished(buffer);
    int expected = GeoState::ReadingImage;
    m_outputs.state.compare_exchange_strong(expected, GeoState::WaitingForTone,
                                            std::memory_order_acq_rel);
    return outcome;
}

} // namespace receiver
