#include "programme.h"

#include "sample_stream.h"
#include "wav_demod.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace synth {

namespace {

constexpr double kBackgroundHiss = 40.0;

std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::uint32_t hashText(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

bool heardOn(const Target& item, const Target& tuned) {
    return item.input == tuned.input && (item.channel == "any" || item.channel == tuned.channel);
}

std::uint64_t linesOf(const ScenarioItem& item, int configuredLines, double linesPerSecond) {
    if (item.lengthSeconds > 0.0)
        return static_cast<std::uint64_t>(std::llround(item.lengthSeconds * linesPerSecond));
    return static_cast<std::uint64_t>(std::max(configuredLines, 0));
}

CivilTime civil(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

} // namespace

Programme::Programme(Scenario scenario, std::time_t startUtc, std::string* error)
    : m_scenario(std::move(scenario)), m_startUtc(m_scenario.startUtc.value_or(startUtc)) {
    m_recordings.resize(m_scenario.items.size());
    std::map<std::string, std::uint64_t> nextFree;
    for (std::size_t i = 0; i < m_scenario.items.size(); ++i) {
        const ScenarioItem& item = m_scenario.items[i];
        if (item.kind == ItemKind::Wav) {
            std::string why;
            const auto audio = readWavFile(item.wavPath, &why);
            auto samples = audio ? demodulateApt(*audio) : std::vector<std::uint8_t>{};
            if (samples.empty()) {
                if (error)
                    *error += item.wavPath + ": " + (why.empty() ? "no audio" : why) + "\n";
                continue;
            }
            m_recordings[i] = std::make_shared<std::vector<std::uint8_t>>(std::move(samples));
        }
        Placed placed;
        placed.item = i;
        const std::string key = targetName(item.target);
        placed.start = item.atSeconds >= 0.0
                           ? static_cast<std::uint64_t>(std::llround(item.atSeconds * kSampleRate))
                           : nextFree[key];
        placed.length = itemLength(item);
        if (item.kind == ItemKind::Wav)
            placed.length = item.loop && item.lengthSeconds > 0.0
                                ? static_cast<std::uint64_t>(item.lengthSeconds * kSampleRate)
                                : m_recordings[i]->size();
        nextFree[key] = placed.start + placed.length;
        m_length = std::max(m_length, placed.start + placed.length);
        m_placed.push_back(std::move(placed));
    }
}

std::uint64_t Programme::itemLength(const ScenarioItem& item) const {
    switch (item.kind) {
    case ItemKind::Wefax:
        return wefaxLayout(item.wefax).totalSamples;
    case ItemKind::Noaa:
        return linesOf(item, item.apt.lines, 2.0) * kAptSamplesPerLine;
    case ItemKind::Meteor:
        return linesOf(item, item.meteor.lines, 2.0) * kMeteorSamplesPerLine;
    case ItemKind::Okean:
        return linesOf(item, item.okean.lines, 4.0) * kOkeanSamplesPerLine;
    case ItemKind::Silence:
    case ItemKind::Noise:
    case ItemKind::Carrier:
    case ItemKind::Wav:
        return static_cast<std::uint64_t>(item.lengthSeconds * kSampleRate);
    }
    return 0;
}

Target Programme::firstTarget() const {
    if (m_scenario.items.empty())
        return {};
    Target t = m_scenario.items.front().target;
    if (t.channel == "any")
        t.channel = t.input == Input::Polar ? "137.62" : "1";
    return t;
}

const std::vector<std::uint8_t>& Programme::signalOf(Placed& placed, std::uint64_t loop) {
    if (placed.signal && placed.loop == loop)
        return *placed.signal;
    const ScenarioItem& item = m_scenario.items[placed.item];
    const std::time_t begins =
        m_startUtc + static_cast<std::time_t>((loop * m_length + placed.start) / kSampleRate);
    std::vector<std::uint8_t> signal;
    switch (item.kind) {
    case ItemKind::Wefax: {
        WefaxPicture picture = item.wefax;
        if (!item.haveDate)
            picture.time = civil(begins);
        signal = synthesizeWefax(picture);
        break;
    }
    case ItemKind::Noaa: {
        AptPass pass = item.apt;
        pass.lines = static_cast<int>(placed.length / kAptSamplesPerLine);
        // The spacecraft counts lines from the start of the UTC day, so minute
        // markers fall on whole minutes.
        if (!item.haveFirstLine)
            pass.firstLine = static_cast<int>((begins % 86400) * 2);
        signal = synthesizeApt(pass);
        break;
    }
    case ItemKind::Meteor: {
        MeteorPass pass = item.meteor;
        pass.lines = static_cast<int>(placed.length / kMeteorSamplesPerLine);
        signal = synthesizeMeteor(pass);
        break;
    }
    case ItemKind::Okean: {
        OkeanPass pass = item.okean;
        pass.lines = static_cast<int>(placed.length / kOkeanSamplesPerLine);
        signal = synthesizeOkean(pass);
        break;
    }
    case ItemKind::Wav:
        placed.signal = m_recordings[placed.item];
        placed.loop = loop;
        return *placed.signal;
    case ItemKind::Silence:
    case ItemKind::Noise:
    case ItemKind::Carrier:
        break;
    }
    placed.signal = std::make_shared<std::vector<std::uint8_t>>(std::move(signal));
    placed.loop = loop;
    return *placed.signal;
}

double Programme::hiss(std::uint64_t index, std::uint32_t targetHash, std::uint32_t stream) const {
    const std::uint64_t h = mix(mix(m_scenario.seed * 8 + stream) ^ (index * 0x100000001B3ULL) ^
                                (static_cast<std::uint64_t>(targetHash) << 21));
    // Uniform in (0, 1]; the receiver's hiss after the envelope detector is
    // Rayleigh distributed.
    const double u = (static_cast<double>(h >> 11) + 1.0) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u));
}

double Programme::gaussian(std::uint64_t index, std::uint32_t targetHash) const {
    const double r = hiss(index, targetHash, 1);
    const std::uint64_t h = mix(mix(m_scenario.seed * 8 + 2) ^ (index * 0x100000001B3ULL) ^
                                (static_cast<std::uint64_t>(targetHash) << 21));
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(h >> 11) / 9007199254740992.0;
    return r * std::cos(angle);
}

std::uint8_t Programme::itemSample(Placed& placed, std::uint64_t offset, std::uint64_t loop,
                                   std::uint64_t index, std::uint32_t targetHash) {
    const ScenarioItem& item = m_scenario.items[placed.item];
    auto clampByte = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    // A closed squelch leaves a faint rustle near black.
    auto squelched = [&] { return std::abs(gaussian(index, targetHash)); };
    if (item.kind == ItemKind::Silence)
        return clampByte(squelched());
    if (item.kind == ItemKind::Noise)
        return clampByte(item.noiseLevel * hiss(index, targetHash, 0));
    if (item.kind == ItemKind::Carrier)
        return clampByte(item.carrierLevel +
                         (m_scenario.receiverNoise > 0.0
                              ? m_scenario.receiverNoise * gaussian(index, targetHash)
                              : 0.0));
    const auto& signal = signalOf(placed, loop);
    if (signal.empty())
        return clampByte(kBackgroundHiss * hiss(index, targetHash, 0));
    const double value = signal[static_cast<std::size_t>(offset % signal.size())];
    const double noise = m_scenario.receiverNoise > 0.0
                             ? m_scenario.receiverNoise * gaussian(index, targetHash)
                             : 0.0;
    if (item.kind == ItemKind::Wefax || item.kind == ItemKind::Wav)
        return clampByte(value + noise);
    // A polar pass rises out of the noise and sinks back into it; after a loss of
    // signal the receiver's squelch closes.
    const double t = static_cast<double>(offset) / kSampleRate;
    const double length = static_cast<double>(placed.length) / kSampleRate;
    double a = 1.0;
    if (item.fadeSeconds > 0.0)
        a = std::min({1.0, t / item.fadeSeconds, (length - t) / item.fadeSeconds});
    if (item.losSeconds >= 0.0 && t >= item.losSeconds) {
        if (item.fadeSeconds <= 0.0 || t >= item.losSeconds + item.fadeSeconds)
            return clampByte(squelched());
        a = std::min(a, 1.0 - (t - item.losSeconds) / item.fadeSeconds);
    }
    a = std::clamp(a, 0.0, 1.0);
    return clampByte(a * value + (1.0 - a) * kBackgroundHiss * hiss(index, targetHash, 0) + noise);
}

std::uint8_t Programme::sample(const Target& target, std::uint64_t index) {
    const bool repeating = m_scenario.repeat && m_length > 0;
    const std::uint64_t loop = repeating ? index / m_length : 0;
    const std::uint64_t local = repeating ? index % m_length : index;
    if (!m_haveHash || !(m_hashedTarget == target)) {
        m_hashedTarget = target;
        m_targetHash = hashText(targetName(target));
        m_haveHash = true;
    }
    const std::uint32_t targetHash = m_targetHash;

    // Signals of items that have ended are let go once a second.
    if (index / kSampleRate != m_lastIndex / kSampleRate) {
        for (Placed& p : m_placed)
            if (p.signal && (local < p.start || local >= p.start + p.length))
                p.signal.reset();
    }
    m_lastIndex = index;

    Placed* best = nullptr;
    for (Placed& p : m_placed) {
        if (local >= p.start && local < p.start + p.length &&
            heardOn(m_scenario.items[p.item].target, target) && (!best || p.start >= best->start))
            best = &p;
    }
    if (!best) {
        const double v = kBackgroundHiss * hiss(index, targetHash, 0);
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
    return itemSample(*best, local - best->start, loop, index, targetHash);
}

void Programme::fill(const Target& target, std::uint64_t firstIndex, std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = sample(target, firstIndex + i);
}

} // namespace synth
