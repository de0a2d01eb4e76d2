#include "configuration_file.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace app {

namespace {

struct Range {
    int low;
    int high;
};

// Reads the numbers of a line into the settings that accept them.
void applyNumbers(const QString& value, const std::vector<std::pair<int*, Range>>& targets) {
    const std::vector<int> numbers = leadingNumbers(value, static_cast<int>(targets.size()));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto& [setting, range] = targets[i];
        if (numbers[i] >= 0 && numbers[i] >= range.low && numbers[i] <= range.high)
            *setting = numbers[i];
    }
}

constexpr Range kFlag{0, 1};

} // namespace

std::vector<ConfigurationPair> parseConfiguration(const QByteArray& text) {
    std::vector<ConfigurationPair> pairs;
    const QList<QByteArray> lines = text.split('\n');
    // A final line end leaves an empty last piece that is no line.
    qsizetype count = lines.size();
    if (count > 0 && lines.back().isEmpty())
        --count;
    for (qsizetype i = 0; i + 1 < count && static_cast<int>(pairs.size()) < kMaxPairs; i += 2) {
        QByteArray key = lines[i];
        QByteArray value = lines[i + 1];
        if (key.endsWith('\r'))
            key.chop(1);
        if (value.endsWith('\r'))
            value.chop(1);
        if (key.isEmpty() || key.size() > kMaxKeyChars || value.size() > kMaxValueChars)
            continue;
        pairs.push_back({QString::fromLocal8Bit(key), QString::fromLocal8Bit(value)});
    }
    return pairs;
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
    return !isSettingKey(key) && !key.startsWith(QLatin1String("DIALOG"));
}

std::vector<int> leadingNumbers(const QString& value, int count) {
    std::vector<int> numbers;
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
