#pragma once
// Configuration files (.CNF and HALVEX.FLX): line pairs of a key and a value.
// The keys GEORXSETS and POLRXSETS carry reception settings, GEORXWIN and
// POLARRXWIN the reception windows, GEORXLEVEL and POLARRXLEVEL their level
// entries, DIALOG... the program's small windows; any other key is the path of
// a document to reopen, its value the line its window reads back.
// Window-free: the reader, the writer and the first pass of a load.

#include "halvex_settings.h"

#include <QByteArray>
#include <QString>

class QIODevice;

#include <optional>
#include <vector>

namespace app {

inline const QString kGeoSetsKey = QStringLiteral("GEORXSETS");
inline const QString kPolarSetsKey = QStringLiteral("POLRXSETS");
inline const QString kGeoWindowKey = QStringLiteral("GEORXWIN");
inline const QString kPolarWindowKey = QStringLiteral("POLARRXWIN");
inline const QString kGeoLevelKey = QStringLiteral("GEORXLEVEL");
inline const QString kPolarLevelKey = QStringLiteral("POLARRXLEVEL");
inline const QString kTimeDialogKey = QStringLiteral("DIALOG_TIME");

// What a window writes at each save level.
enum SaveLevel { kSaveAnimationOnly = 1, kSaveAllImages = 2, kSaveExplicit = 3 };

struct ConfigurationPair {
    QString key;
    QString value; // without its line end
};

// A document path may be long on this platform; a line longer than these is
// not a configuration line, and its pair is skipped whole rather than cut
// (a cut path would open some other file, a cut number line misplace a window).
constexpr int kMaxKeyChars = 4096;
constexpr int kMaxValueChars = 1024;
// A configuration describes the windows of one screen; anything longer is not
// a configuration.
constexpr int kMaxPairs = 1000;
// Reading stops here whatever the lines hold: a file this large is no
// configuration, and a reader must not spend the start-up scanning it.
constexpr qint64 kMaxConfigurationBytes = 16 << 20;

// What a read found, for the one message that tells the user.
struct ConfigurationRead {
    std::vector<ConfigurationPair> pairs;
    // Line numbers (from 1) of the lines too long to be configuration lines;
    // their pairs were skipped whole.
    std::vector<qint64> overlongLines;
    // Reading stopped at kMaxPairs or kMaxConfigurationBytes.
    bool cutShort = false;
};

// Reads the pairs of a configuration line by line, never holding more than one
// line of the longest allowed length: an over-long line is passed over to its
// end. An unpaired last line, over-long pairs and pairs beyond the limit are
// skipped; empty keys too.
ConfigurationRead readConfiguration(QIODevice& device);
std::vector<ConfigurationPair> parseConfiguration(const QByteArray& text);
QByteArray formatConfiguration(const std::vector<ConfigurationPair>& pairs);

// The six keys that carry settings rather than documents.
bool isSettingKey(const QString& key);
bool isDocumentKey(const QString& key);

// The leading whole numbers of a value line, at most count: reading stops at
// the first field that is not a number.
std::vector<int> leadingNumbers(const QString& value, int count);

// GEORXSETS: satellite type, Goes8Mode, GeostationaryInput, channel (internal),
// GMSSlipValue, GMSSlipEnabled.
QString geoReceptionSetsLine(const HalvexSettings& s);
// POLRXSETS: polar satellite type, PolarInput, DelayEnabled, DelayTime,
// AscendingPass, NOAAEveryLine, MeteorAsync, OkeanAsync, OkeanSyncStripes,
// MeteorSyncType.
QString polarReceptionSetsLine(const HalvexSettings& s);
// Each number that is read and lies in its setting's range replaces the
// setting; a missing, negative or impossible number leaves it unchanged.
void applyGeoReceptionSets(HalvexSettings& s, const QString& value);
void applyPolarReceptionSets(HalvexSettings& s, const QString& value);

// The first pass of a load: settings applied, reception windows and small
// windows remembered, documents listed in file order.
struct ConfigurationPlan {
    std::optional<QString> geoWindow;
    std::optional<QString> polarWindow;
    std::optional<QString> geoLevel;
    std::optional<QString> polarLevel;
    std::optional<QString> timeDialog;
    std::vector<ConfigurationPair> documents;
};
ConfigurationPlan planConfiguration(const std::vector<ConfigurationPair>& pairs,
                                    HalvexSettings& settings);

} // namespace app
