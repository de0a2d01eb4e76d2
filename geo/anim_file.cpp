/*
 * Reads and writes three kinds of file: an animation's settings as KEY=value lines, a set of
 * reception minutes as H:MM lines, and a layout kept as raw bytes. Writes go through
 * platform::writeFileAtomically. One table of fields pairs each key with a reader and a writer
 * lambda. encodeAnm walks that table to emit lines in table order, and decodeAnm walks it to match
 * each line by case-insensitive key prefix. Decoding starts from defaults passed in by the caller,
 * so keys the file lacks keep those values, and it ends by clamping the frame counts.
 */
#include "anim_file.h"

#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

namespace anim {
namespace {

// Longer lines and values than these were never written by the program.
constexpr int kMaxLineChars = 78;
// A value is cut to this many characters after its key and '=', whatever is left of the line.
constexpr int kMaxValueChars = 39;

const char* yesNo(bool b) {
    return b ? "YES" : "NO";
}

// One settings key, with a reader that turns text into the member and a writer that turns the
// member back into text.
struct Field {
    const char* key;
    std::function<void(AnimSettings&, const std::string&)> read;
    std::function<std::string(const AnimSettings&)> write;
};

// Leading spaces are skipped and other text yields 0, while "12ab" gives 12. Digits build up with
// a cap at 2^31, so long input cannot overflow long long. The clamp after the sign gives
// "99999999999" as INT32_MAX and "-99999999999" as INT32_MIN.
int toInt(const std::string& v) {
    // Decimal with an optional sign, stopping at the first non-digit.
    std::size_t i = 0;
    while (i < v.size() && v[i] == ' ')
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (v[i] - '0'), 1LL << 31);
    n = negative ? -n : n;
    return static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}
// A negative value becomes 0 instead of wrapping, so "-5" gives 0.
unsigned toUnsigned(const std::string& v) {
    return static_cast<unsigned>(std::max(0, toInt(v)));
}
// OR-ing with 0x20 folds case. Only the three letters y, e, s in any case are true; "Y", "TRUE"
// and "yes " are false.
bool toBool(const std::string& v) {
    if (v.size() != 3)
        return false;
    return (v[0] | 0x20) == 'y' && (v[1] | 0x20) == 'e' && (v[2] | 0x20) == 's';
}
// A name longer than kMaxNameChars is cut, not rejected.
std::string name(const std::string& v) {
    return v.substr(0, kMaxNameChars);
}

#define ANIM_U(KEY, M)                                                                             \
    Field {                                                                                        \
        KEY, [](AnimSettings& s, const std::string& v) { s.M = toUnsigned(v); },                   \
            [](const AnimSettings& s) { return std::to_string(s.M); }                              \
    }
#define ANIM_I(KEY, M)                                                                             \
    Field {                                                                                        \
        KEY, [](AnimSettings& s, const std::string& v) { s.M = toInt(v); },                        \
            [](const AnimSettings& s) { return std::to_string(s.M); }                              \
    }
#define ANIM_B(KEY, M)                                                                             \
    Field {                                                                                        \
        KEY, [](AnimSettings& s, const std::string& v) { s.M = toBool(v); },                       \
            [](const AnimSettings& s) { return std::string(yesNo(s.M)); }                          \
    }
#define ANIM_S(KEY, M)                                                                             \
    Field {                                                                                        \
        KEY, [](AnimSettings& s, const std::string& v) { s.M = name(v); },                         \
            [](const AnimSettings& s) { return s.M; }                                              \
    }

// This key is kept out of the table. It is written only when set and matched on its own, so a file
// without it leaves the default.
constexpr const char* kIncompleteFramesKey = "IncompleteFrames";

// The table is built once on first use, and its order is the order lines are written. Matching
// stops at the first key that prefixes a line, so a key that is a prefix of a later key would hide
// that later key.
const std::vector<Field>& fields() {
    static const std::vector<Field> table{
        ANIM_U("MaxImages", maxImages),
        ANIM_U("CurrentImages", currentImages),
        ANIM_U("StartImage", startImage),
        ANIM_B("SlideShow", slideShow),
        ANIM_B("RenderOffscreen", renderOffscreen),
        ANIM_B("KeepInMemory", keepInMemory),
        ANIM_S("ImageName", imageName),
        ANIM_S("SaveName", saveName),
        ANIM_S("OverlayName", overlayName),
        ANIM_S("PaletteName", paletteName),
        ANIM_U("ImageDelay", imageDelayMs),
        ANIM_B("ReceiveEnabled", receiveEnabled),
        ANIM_I("Zoom", zoom),
        ANIM_I("WndWidth", wndWidth),
        ANIM_I("WndHeight", wndHeight),
        ANIM_I("ScrollX", scrollX),
        ANIM_I("ScrollY", scrollY),
        ANIM_B("ShowBoundaries", showBoundaries),
        ANIM_B("TimedSchedule", timedSchedule),
        ANIM_B("IgnoreDupFrames", ignoreDupFrames),
        ANIM_B("TempSlice", tempSlice),
        ANIM_I("TempSteps", tempSteps),
        ANIM_I("TempMin", tempMin),
        ANIM_I("TempMax", tempMax),
        ANIM_I("SatelliteType", satelliteType),
    };
    return table;
}
#undef ANIM_U
#undef ANIM_I
#undef ANIM_B
#undef ANIM_S

// Compares the line's leading characters with the key, ignoring case. Anything may follow, even no
// '='.
bool startsWithKey(const std::string& line, const char* key) {
    const std::size_t n = std::char_traits<char>::length(key);
    if (line.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) !=
            std::tolower(static_cast<unsigned char>(key[i])))
            return false;
    return true;
}

// Runs of printable characters; every other byte ends a line.
std::vector<std::string> textLines(const QByteArray& bytes) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 32 to 127 are kept. CR, LF, tab and any byte above 127 end a line, and a run of
        // them yields no empty lines.
        if (u >= 32 && u <= 127) {
            current.push_back(c);
        } else if (!current.empty()) {
            lines.push_back(std::move(current));
            current.clear();
        }
    }
    // The last line needs no terminator.
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

// The error text is set only when the open fails and a pointer was given.
bool readWhole(const QString& path, QByteArray& bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    bytes = f.readAll();
    return true;
}

bool writeText(const QString& path, const std::string& text, QString* error = nullptr) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    return platform::writeFileAtomically(path, std::span<const std::uint8_t>(p, text.size()),
                                         error);
}

} // namespace

// Each field becomes KEY=value followed by CRLF, in table order; for example, maxImages 12 gives
// "MaxImages=12\r\n".
std::string encodeAnm(const AnimSettings& settings) {
    std::string out;
    for (const Field& f : fields()) {
        out += f.key;
        out += '=';
        out += f.write(settings);
        out += "\r\n";
    }
    // This is written as "Yes", unlike the "YES" of table booleans. toBool accepts both.
    if (settings.incompleteFrames)
        out += std::string(kIncompleteFramesKey) + "=Yes\r\n";
    return out;
}

AnimSettings decodeAnm(const QByteArray& bytes, const AnimSettings& defaults) {
    AnimSettings s = defaults;
    for (std::string line : textLines(bytes)) {
        // A line is cut to 78 characters before matching, so anything past that is lost.
        line.resize(std::min<std::size_t>(line.size(), kMaxLineChars));
        for (const Field& f : fields()) {
            if (!startsWithKey(line, f.key))
                continue;
            // The key and the '=' after it; a line of the key alone has an
            // empty value.
            const std::size_t skip = std::char_traits<char>::length(f.key) + 1;
            // The value is at most 39 characters after the key and '='. For example, "Zoom=3"
            // skips 5 characters and reads "3".
            const std::string value =
                line.size() > skip ? line.substr(skip, kMaxValueChars) : std::string();
            f.read(s, value);
            // The first matching field wins, and no later field is tried for this line.
            break;
        }
        // IncompleteFrames is tested on every line, after the table. Its value starts one past the
        // key, so "IncompleteFrames=yes" sets it true.
        if (startsWithKey(line, kIncompleteFramesKey) &&
            line.size() > std::char_traits<char>::length(kIncompleteFramesKey))
            s.incompleteFrames =
                toBool(line.substr(std::char_traits<char>::length(kIncompleteFramesKey) + 1));
    }
    // The counts are fixed only after all lines are read. maxImages goes into 1..kMaxFrames,
    // currentImages is held at or below it, and an out-of-range startImage goes back to 0. For
    // example, MaxImages=0, CurrentImages=5 and StartImage=3 end as 1, 1 and 0.
    s.maxImages = std::clamp(s.maxImages, 1u, kMaxFrames);
    s.currentImages = std::min(s.currentImages, s.maxImages);
    if (s.startImage >= s.maxImages)
        s.startImage = 0;
    return s;
}

// settings serves as the defaults, so keys missing from the file keep the caller's values. If the
// read fails, settings is left untouched.
bool readAnmFile(const QString& path, AnimSettings& settings, QString* error) {
    QByteArray bytes;
    if (!readWhole(path, bytes, error))
        return false;
    settings = decodeAnm(bytes, settings);
    return true;
}

bool writeAnmFile(const QString& path, const AnimSettings& settings, QString* error) {
    return writeText(path, encodeAnm(settings), error);
}

// Writes one LF-ended line per set minute, in ascending order, with the hour padded by a space;
// minute 545 gives " 9:05".
std::string encodeTim(const ReceptionTimes& times) {
    std::string out;
    char line[16];
    for (int m = 0; m < kMinutesPerDay; ++m) {
        if (!times.test(static_cast<std::size_t>(m)))
            continue;
        std::snprintf(line, sizeof line, "%2d:%02d\n", m / 60, m % 60);
        out += line;
    }
    return out;
}

ReceptionTimes decodeTim(const QByteArray& bytes) {
    ReceptionTimes times;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        // A trimmed line longer than 8 characters is skipped, as is one with no hour before its
        // colon.
        if (line.isEmpty() || line.size() > 8)
            continue;
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        bool okH = false, okM = false;
        const int hour = line.left(colon).trimmed().toInt(&okH);
        const int minute = line.mid(colon + 1).trimmed().toInt(&okM);
        // Out-of-range times are skipped: "23:59" sets minute 1439, while "24:00" sets nothing.
        if (okH && okM && hour >= 0 && hour < 24 && minute >= 0 && minute < 60)
            times.set(static_cast<std::size_t>(hour * 60 + minute));
    }
    return times;
}

// A missing or unreadable file gives an empty set and reports no error.
ReceptionTimes readTimFile(const QString& path) {
    QByteArray bytes;
    if (!readWhole(path, bytes, nullptr))
        return {};
    return decodeTim(bytes);
}

bool writeTimFile(const QString& path, const ReceptionTimes& times) {
    return writeText(path, encodeTim(times));
}

// A file that cannot be read gives an empty array, which looks the same as an empty file.
QByteArray readBarFile(const QString& path) {
    QByteArray bytes;
    if (!readWhole(path, bytes, nullptr))
        return {};
    return bytes;
}

bool writeBarFile(const QString& path, const QByteArray& layout) {
    return platform::writeFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(layout.data()),
                                            static_cast<std::size_t>(layout.size())));
}

// The extension is looked for in the file name only, so a dot in a folder name is ignored. With
// ".tim", "/a.b/pass.anm" gives "/a.b/pass.tim", and "/a/pass" gives "/a/pass.tim".
QString companionPath(const QString& anmPath, const QString& ext) {
    const QString fileName = QFileInfo(anmPath).fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return anmPath + ext;
    return anmPath.left(anmPath.size() - (fileName.size() - dot)) + ext;
}

} // namespace anim
