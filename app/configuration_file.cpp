/*
 * Reads, writes and interprets configuration files made of alternating key and value lines.
 * readConfiguration pulls lines through nextLine under a byte budget and per-line length limits,
 * parseConfiguration wraps bytes for it, and formatConfiguration writes the same layout back.
 * planConfiguration then sorts the pairs: reception-setting lines go into the settings at once
 * through applyNumbers, window and time-dialog lines are kept for later, and document paths are
 * listed in file order.
 */
#include "configuration_file.h"

#include <QBuffer>
#include <QStringList>

#include <algorithm>
#include <array>

namespace app {

namespace {

// Inclusive bounds a number must lie in to be accepted.
struct Range {
    int low;
    int high;
};

// Reads the numbers of a line into the settings that accept them.
void applyNumbers(const QString& value, const std::vector<std::pair<int*, Range>>& targets) {
    // The i-th number goes to the i-th target; for the geo targets, "2 1 x 0" yields only 2 and 1,
    // so the last four settings stay as they were.
    const std::vector<int> numbers = leadingNumbers(value, static_cast<int>(targets.size()));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto& [setting, range] = targets[i];
        // A number outside its range is skipped alone; the numbers after it still apply.
        if (numbers[i] >= 0 && numbers[i] >= range.low && numbers[i] <= range.high)
            *setting = numbers[i];
    }
}

constexpr Range kFlag{0, 1};

} // namespace

namespace {

// One line of a configuration, read up to its line end; only the first limit
// characters are kept, the rest is read and dropped.
struct Line {
    QByteArray text;
    bool tooLong = false;
    bool ended = false; // a line end closed it (the last line may have none)
};

// Reads the next line; false at the end of the device or of the bytes allowed.
bool nextLine(QIODevice& device, qsizetype limit, qint64& budget, Line& line) {
    // Cleared first so an earlier line's text or flags never carry over.
    line = {};
    bool any = false;
    char buffer[4096];
    while (budget > 0) {
        // A piece at a time up to the line end, so a line of megabytes costs
        // no more memory than a short one.
        const qint64 want = std::min<qint64>(static_cast<qint64>(sizeof buffer), budget);
        const qint64 got = device.readLine(buffer, want + 1);
        if (got <= 0)
            break;
        any = true;
        // Every byte read counts against the budget, including those of an over-long line that is
        // dropped.
        budget -= got;
        QByteArrayView piece(buffer, static_cast<qsizetype>(got));
        const bool ends = piece.endsWith('\n');
        if (ends)
            piece.chop(1);
        if (!line.tooLong) {
            // One more than the limit is allowed for a '\r' removed below: with a limit of 1024,
            // 1024 characters followed by "\r\n" pass, 1025 characters do not.
            if (line.text.size() + piece.size() > limit + 1) // room for a '\r'
                line.tooLong = true;
            else
                line.text += piece;
        }
        if (ends) {
            line.ended = true;
            break;
        }
    }
    if (line.text.endsWith('\r'))
        line.text.chop(1);
    if (line.text.size() > limit)
        line.tooLong = true;
    // An over-long line keeps no text, so no cut path or number line is ever used.
    if (line.tooLong)
        line.text.clear();
    // True even for an empty line, so a blank key line still pairs with the line after it.
    return any;
}

} // namespace

ConfigurationRead readConfiguration(QIODevice& device) {
    ConfigurationRead read;
    qint64 budget = kMaxConfigurationBytes;
    qint64 number = 0;
    Line key;
    Line value;
    while (nextLine(device, kMaxKeyChars, budget, key)) {
        ++number;
        // A last line without its value is no pair.
        if (!nextLine(device, kMaxValueChars, budget, value))
            break;
        ++number;
        // Checked only after both lines are read, so cutShort is set on the first pair beyond
        // kMaxPairs.
        if (static_cast<int>(read.pairs.size()) >= kMaxPairs) {
            read.cutShort = true;
            break;
        }
        // number counts both lines of the pair, so the key's line is number - 1.
        if (key.tooLong)
            read.overlongLines.push_back(number - 1);
        if (value.tooLong)
            read.overlongLines.push_back(number);
        // An empty key is dropped without being reported.
        if (key.text.isEmpty() || key.tooLong || value.tooLong)
            continue;
        read.pairs.push_back(
            {QString::fromLocal8Bit(key.text), QString::fromLocal8Bit(value.text)});
    }
    // Stopping on the budget with bytes left means the file was cut; a file that ends exactly at
    // the budget is not.
    if (budget <= 0 && !device.atEnd())
        read.cutShort = true;
    return read;
}

std::vector<ConfigurationPair> parseConfiguration(const QByteArray& text) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    // The overlong-line and cut-short reports are dropped; only the pairs are returned.
    return readConfiguration(buffer).pairs;
}

QByteArray formatConfiguration(const std::vector<ConfigurationPair>& pairs) {
    QByteArray out;
    for (const ConfigurationPair& p : pairs) {
        out += p.key.toLocal8Bit();
        out += '\n';
        out += p.value.toLocal8Bit();
        out += '\n';
    }
    return out;
}

bool isSettingKey(const QString& key) {
    return key == kGeoSetsKey || key == kPolarSetsKey || key == kGeoWindowKey ||
           key == kPolarWindowKey || key == kGeoLevelKey || key == kPolarLevelKey;
}

bool isDocumentKey(const QString& key) {
    // DIALOG_TIME also starts with DIALOG, so it is never taken for a document.
    return !isSettingKey(key) && !key.startsWith(QLatin1String("DIALOG"));
}

std::vector<int> leadingNumbers(const QString& value, int count) {
    std::vector<int> numbers;
    // simplified collapses runs of spaces and tabs: "  3\t1  x 4" gives 3 and 1, stopping at x.
    const QStringList fields = value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& f : fields) {
        if (static_cast<int>(numbers.size()) >= count)
            break;
        bool ok = false;
        const int n = f.toInt(&ok);
        if (!ok)
            break;
        numbers.push_back(n);
    }
    return numbers;
}

QString geoReceptionSetsLine(const HalvexSettings& s) {
    // Numbers in the same order applyGeoReceptionSets reads them, so a saved line reads back into
    // the same settings.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(s.geoSat)
        .arg(s.goes8Mode)
        .arg(s.geostationaryInput)
        .arg(s.geostationaryChannel)
        .arg(s.gmsSlipValue)
        .arg(s.gmsSlipEnabled);
}

QString polarReceptionSetsLine(const HalvexSettings& s) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
        .arg(s.polarSat)
        .arg(s.polarInput)
        .arg(s.delayEnabled)
        .arg(s.delayTime)
        .arg(s.ascendingPass)
        .arg(s.noaaEveryLine)
        .arg(s.meteorAsync)
        .arg(s.okeanAsync)
        .arg(s.okeanSyncStripes)
        .arg(s.meteorSyncType);
}

void applyGeoReceptionSets(HalvexSettings& s, const QString& value) {
    applyNumbers(value, {{&s.geoSat, {kMeteosat, kGms}},
                         {&s.goes8Mode, kFlag},
                         {&s.geostationaryInput, {0, 2}},
                         {&s.geostationaryChannel, {0, 2}},
                         {&s.gmsSlipValue, {0, 200}},
                         {&s.gmsSlipEnabled, kFlag}});
}

void applyPolarReceptionSets(HalvexSettings& s, const QString& value) {
    applyNumbers(value, {{&s.polarSat, {kNoaa, kOkean}},
                         {&s.polarInput, {0, 2}},
                         {&s.delayEnabled, kFlag},
                         {&s.delayTime, {0, 3600}},
                         {&s.ascendingPass, kFlag},
                         {&s.noaaEveryLine, kFlag},
                         {&s.meteorAsync, kFlag},
                         {&s.okeanAsync, kFlag},
                         {&s.okeanSyncStripes, kFlag},
                         {&s.meteorSyncType, kFlag}});
}

ConfigurationPlan planConfiguration(const std::vector<ConfigurationPair>& pairs,
                                    HalvexSettings& settings) {
    ConfigurationPlan plan;
    for (const ConfigurationPair& p : pairs) {
        // Pairs are handled in file order: a repeated settings key applies again over the earlier
        // one, and a repeated window key keeps the last value.
        if (p.key == kGeoSetsKey)
            applyGeoReceptionSets(settings, p.value);
        else if (p.key == kPolarSetsKey)
            applyPolarReceptionSets(settings, p.value);
        else if (p.key == kGeoWindowKey)
            plan.geoWindow = p.value;
        else if (p.key == kPolarWindowKey)
            plan.polarWindow = p.value;
        else if (p.key == kGeoLevelKey)
            plan.geoLevel = p.value;
        else if (p.key == kPolarLevelKey)
            plan.polarLevel = p.value;
        else if (p.key == kTimeDialogKey)
            plan.timeDialog = p.value;
        else if (isDocumentKey(p.key))
            plan.documents.push_back(p);
    }
    return plan;
}

} // namespace app
