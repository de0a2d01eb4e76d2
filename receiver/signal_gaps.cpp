#include "signal_gaps.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace receiver {

namespace {

// One sample in fifty above silence is still a silent line: the hiss of a closed
// squelch and a stray spike do not make a picture line.
constexpr std::size_t kSignalFraction = 50;

// The envelope of Gaussian noise is Rayleigh distributed: its standard deviation
// is 0.52 of its mean at any level, and its samples are independent. A flat
// picture field of level 5 under the receiver's usual noise scatters by 0.4 of
// its mean at most; a picture line's neighbours correlate well above 0.5.
constexpr double kHissMinimumMean = 4.0;
constexpr double kHissMinimumSpread = 0.4;
constexpr double kHissMaximumCorrelation = 0.3;

} // namespace

bool isSilentLine(std::span<const std::uint8_t> samples) {
    if (samples.empty())
        return false;
    const auto loud = static_cast<std::size_t>(std::count_if(
        samples.begin(), samples.end(), [](std::uint8_t s) { return s > kSilentSampleLevel; }));
    return loud * kSignalFraction < samples.size();
}

bool isHissLine(std::span<const std::uint8_t> samples) {
    if (samples.size() < 2)
        return false;
    double sum = 0.0;
    for (std::uint8_t s : samples)
        sum += s;
    const double n = static_cast<double>(samples.size());
    const double mean = sum / n;
    // Hiss too faint to leave the silence level is judged as silence.
    if (mean < kHissMinimumMean)
        return false;
    double variance = 0.0;
    double lagged = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double d = samples[i] - mean;
        variance += d * d;
        if (i > 0)
            lagged += d * (samples[i - 1] - mean);
    }
    if (variance <= 0.0)
        return false;
    const double spread = std::sqrt(variance / n) / mean;
    const double neighbourCorrelation = lagged / variance;
    return spread > kHissMinimumSpread && neighbourCorrelation < kHissMaximumCorrelation;
}

void SignalGaps::addRow(int row) {
    addRows(row, row);
}

void SignalGaps::addRows(int first, int last) {
    if (last < first)
        std::swap(first, last);
    Rows added{first, last};
    std::vector<Rows> merged;
    merged.reserve(m_rows.size() + 1);
    bool placed = false;
    for (const Rows& r : m_rows) {
        if (r.last + 1 < added.first) {
            merged.push_back(r);
        } else if (added.last + 1 < r.first) {
            if (!placed) {
                merged.push_back(added);
                placed = true;
            }
            merged.push_back(r);
        } else {
            added.first = std::min(added.first, r.first);
            added.last = std::max(added.last, r.last);
        }
    }
    if (!placed)
        merged.push_back(added);
    m_rows = std::move(merged);
}

void SignalGaps::dropStretchAt(int row) {
    std::erase_if(m_rows, [row](const Rows& r) { return row >= r.first && row <= r.last; });
}

int SignalGaps::rowCount() const {
    int n = 0;
    for (const Rows& r : m_rows)
        n += r.last - r.first + 1;
    return n;
}

bool SignalGaps::contains(int row) const {
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [row](const Rows& r) { return row >= r.first && row <= r.last; });
}

QString SignalGaps::describe() const {
    if (m_rows.empty())
        return {};
    QStringList parts;
    for (const Rows& r : m_rows) {
        parts << (r.first == r.last ? QString::number(r.first)
                                    : QStringLiteral("%1\u2013%2").arg(r.first).arg(r.last));
    }
    const QString noun = m_rows.size() == 1 && m_rows.front().first == m_rows.front().last
                             ? QStringLiteral("row")
                             : QStringLiteral("rows");
    return QStringLiteral("incomplete: %1 %2 without signal")
        .arg(noun, parts.join(QStringLiteral(", ")));
}

} // namespace receiver
