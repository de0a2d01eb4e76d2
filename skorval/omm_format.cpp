/*
 * Reads orbit mean-element messages in XML, JSON or CSV form. detectOmm looks for OMM keywords
 * near the start, after a byte-order mark and leading white space, then picks the form from the
 * first character or the CSV header. parseOmm hands the text to the matching reader. Each reader
 * gathers a set's fields into a hash keyed by upper-case name and passes it to SetReader.
 * SetReader builds a WorkingSet from the fields, gives valid ones to the store callback and sums
 * what it returns, and writes a progress line for each set it rejects.
 */
#include "omm_format.h"

#include "element_record.h"

#include "platform/calendar.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cmath>

namespace skorval {

namespace {

using Fields = QHash<QString, QString>;

// Every set must carry these eight fields, not blank; build checks all of them before it reads
// any.
constexpr const char* kRequired[] = {"NORAD_CAT_ID",      "EPOCH",       "MEAN_MOTION",
                                     "ECCENTRICITY",      "INCLINATION", "RA_OF_ASC_NODE",
                                     "ARG_OF_PERICENTER", "MEAN_ANOMALY"};

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // White space goes too, so that detection sees '<', '[' or '{' as the first character.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    return text;
}

QByteArray bytesOf(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "2026-03-22T04:39:19.982592" (a trailing Z allowed) as year × 1000 + day of
// year with its fraction, the two-digit year by the station's calendar.
std::optional<double> combinedEpochOf(const QString& text) {
    // Built once. "2026-03-22T04:39:19.982592" gives dayOfYear 81 plus (14400 + 2340 + 19.98) /
    // 86400 ≈ 0.19398, so twoDigitYear(2026) × 1000 + 81.19398.
    static const QRegularExpression kEpoch(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2}(?:\.\d+)?)Z?\s*$)"));
    const QRegularExpressionMatch m = kEpoch.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt();
    const double second = m.captured(6).toDouble();
    // A second up to 60.999… is let through, so a leap second passes. The year must lie within the
    // station calendar's range.
    if (!date.isValid() || year < platform::calendar::kFirstYear ||
        year > platform::calendar::kLastYear || hour > 23 || minute > 59 || second >= 61.0)
        return std::nullopt;
    const double day = date.dayOfYear() + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return platform::calendar::twoDigitYear(year) * 1000.0 + day;
}

// A set's fields as the working set the database stores, or the name of the
// first field that is missing or does not read.
struct Built {
    WorkingSet set;
    QString badField;
    bool missing = false;
};

// Missing fields are checked first and set missing. After that, fields are read in a fixed order,
// and the first that fails is named with missing left false.
Built build(const Fields& fields) {
    Built b;
    for (const char* name : kRequired) {
        if (fields.value(QLatin1String(name)).trimmed().isEmpty()) {
            b.badField = QLatin1String(name);
            b.missing = true;
            return b;
        }
    }
    // Returns a copy of b with the field named; its partly filled set is never stored, because
    // take stores only when badField is empty.
    auto fail = [&b](const char* name) {
        b.badField = QLatin1String(name);
        return b;
    };
    bool ok = false;
    const qulonglong catalogue =
        fields.value(QStringLiteral("NORAD_CAT_ID")).trimmed().toULongLong(&ok);
    // Zero and numbers above 999 999 999 are refused.
    if (!ok || catalogue == 0 || catalogue > kMaxCatalogueNumber)
        return fail("NORAD_CAT_ID");
    b.set.catalogueNumber = static_cast<std::uint32_t>(catalogue);
    const auto epoch = combinedEpochOf(fields.value(QStringLiteral("EPOCH")));
    if (!epoch)
        return fail("EPOCH");
    b.set.epoch = *epoch;

    // Each angle, the eccentricity and the mean motion within what an orbit can
    // have; the same ranges the two-line reader keeps to.
    const struct {
        const char* name;
        double* target;
        double below;
    } values[] = {
        {"INCLINATION", &b.set.inclinationDeg, 180.0 + 1e-9},
        {"RA_OF_ASC_NODE", &b.set.ascendingNodeDeg, 360.0},
        {"ECCENTRICITY", &b.set.eccentricity, 1.0},
        {"ARG_OF_PERICENTER", &b.set.argPerigeeDeg, 360.0},
        {"MEAN_ANOMALY", &b.set.meanAnomalyDeg, 360.0},
        {"MEAN_MOTION", &b.set.meanMotionRevPerDay, 100.0},
    };
    // Each value must lie in [0, below). The 1e-9 lets an inclination of exactly 180 through,
    // while 360, an eccentricity of 1 and a mean motion of 100 are refused.
    for (const auto& v : values) {
        const auto x = number(fields.value(QLatin1String(v.name)));
        if (!x || *x < 0.0 || *x >= v.below)
            return fail(v.name);
        *v.target = *x;
    }
    // The element set is optional; text that does not read as an unsigned number leaves elementSet
    // as it was.
    if (const QString set = fields.value(QStringLiteral("ELEMENT_SET_NO")); !set.isEmpty()) {
        const uint n = set.trimmed().toUInt(&ok);
        if (ok)
            b.set.elementSet = n;
    }
    // As in the two-line reader: the first derivative stands in for the decay
    // rate, and a negative one (the orbit rising) is not used.
    if (const auto decay = number(fields.value(QStringLiteral("MEAN_MOTION_DOT")));
        decay && *decay >= 0.0)
        b.set.decayRevPerDay2 = *decay;
    return b;
}

// Counts every set it is given, stored or not, so an unnamed rejected set is labelled by its
// 1-based place in the input.
class SetReader {
public:
    SetReader(const StoreWorkingSet& store, ProgressSink& progress)
        : m_store(store), m_progress(progress) {}

    void take(const Fields& fields) {
        ++m_sets;
        const Built b = build(fields);
        if (b.badField.isEmpty()) {
            // Adds what the store returns, not 1, so a set the store declines adds nothing.
            m_updates += m_store(b.set);
            return;
        }
        QString who = fields.value(QStringLiteral("OBJECT_NAME")).trimmed();
        if (who.isEmpty())
            who = QStringLiteral("set %1").arg(m_sets);
        // For example " OMM : ISS : unreadable field EPOCH" or " OMM : set 3 : missing field
        // MEAN_MOTION".
        const QString line =
            QStringLiteral(" OMM : %1 : %2 field %3\n")
                .arg(who, b.missing ? QStringLiteral("missing") : QStringLiteral("unreadable"),
                     b.badField);
        m_progress.addLine(line.toStdString());
    }
    void report(const QString& problem) { m_progress.addLine((problem + '\n').toStdString()); }
    int updates() const { return m_updates; }

private:
    const StoreWorkingSet& m_store;
    ProgressSink& m_progress;
    int m_sets = 0;
    int m_updates = 0;
};

// Reads every element's text into one flat hash per <omm>, keyed by the upper-cased name of the
// innermost element, so the same name in two sections of one set is joined together.
void readXml(std::string_view text, SetReader& reader) {
    QXmlStreamReader xml(bytesOf(text));
    Fields fields;
    QString current;
    bool inSet = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name().compare(QLatin1String("omm"), Qt::CaseInsensitive) == 0) {
                fields.clear();
                inSet = true;
            }
            // Upper-cased so that XML names match the required-field names whatever their case.
            current = xml.name().toString().toUpper();
            break;
        case QXmlStreamReader::Characters:
            // Values stand in the leaves; containers hold only white space.
            if (inSet && !xml.isWhitespace() && !current.isEmpty())
                fields[current] += xml.text().toString().trimmed();
            break;
        case QXmlStreamReader::EndElement:
            // Clearing here keeps text that follows a closing tag out of the field just closed.
            current.clear();
            if (inSet && xml.name().compare(QLatin1String("omm"), Qt::CaseInsensitive) == 0) {
                reader.take(fields);
                inSet = false;
            }
            break;
        default:
            break;
        }
    }
    // Sets taken before an XML error stay stored; the error adds one report line.
    if (xml.hasError())
        reader.report(QStringLiteral(" OMM : XML error at line %1: %2")
                          .arg(xml.lineNumber())
                          .arg(xml.errorString()));
}

void readJson(std::string_view text, SetReader& reader) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytesOf(text), &error);
    if (doc.isNull()) {
        reader.report(QStringLiteral(" OMM : JSON error at offset %1: %2")
                          .arg(error.offset)
                          .arg(error.errorString()));
        return;
    }
    // Accepts an array of sets or a single object. An element that is not an object reads as an
    // empty one, which is then reported as missing NORAD_CAT_ID.
    const QJsonArray sets = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    for (const QJsonValue& value : sets) {
        Fields fields;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QJsonValue v = it.value();
            // Numbers are written back with 17 significant digits so that each double survives the
            // round trip through text; booleans, nulls, arrays and nested objects are dropped.
            if (v.isString())
                fields.insert(it.key().toUpper(), v.toString());
            else if (v.isDouble())
                fields.insert(it.key().toUpper(), QString::number(v.toDouble(), 'g', 17));
        }
        reader.take(fields);
    }
}

// One CSV line: fields apart at commas, a field in double quotes may hold
// commas and doubled quotes.
QStringList csvFields(const QString& line) {
    // For example, a,"b,""c""",d splits into a | b,"c" | d; the surrounding quotes are not kept.
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    out << field;
    return out;
}

void readCsv(std::string_view text, SetReader& reader) {
    // Lines are split at '\n' and a trailing '\r' is removed, so CRLF files read the same.
    const QStringList lines = QString::fromUtf8(bytesOf(text)).split(QLatin1Char('\n'));
    QStringList header;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList values = csvFields(line);
        // The first non-blank line is the header. A shorter row leaves the later fields absent,
        // and values beyond the header are ignored.
        if (header.isEmpty()) {
            for (const QString& name : values)
                header << name.trimmed().toUpper();
            continue;
        }
        Fields fields;
        for (qsizetype i = 0; i < header.size() && i < values.size(); ++i)
            fields.insert(header[i], values[i]);
        reader.take(fields);
    }
}

} // namespace

std::optional<OmmForm> detectOmm(std::string_view text) {
    text = withoutByteOrderMark(text);
    // Only the first 4096 bytes are searched for keywords.
    const std::string_view start = text.substr(0, 4096);
    const bool keywords = start.find("MEAN_MOTION") != std::string_view::npos ||
                          start.find("NORAD_CAT_ID") != std::string_view::npos ||
                          start.find("OBJECT_NAME") != std::string_view::npos ||
                          start.find("<omm") != std::string_view::npos ||
                          start.find("<ndm") != std::string_view::npos;
    if (!keywords || text.empty())
        return std::nullopt;
    if (text.front() == '<')
        return OmmForm::Xml;
    if (text.front() == '[' || text.front() == '{')
        return OmmForm::Json;
    // With no newline, find gives npos and the whole text counts as the first line.
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    if (firstLine.find(',') != std::string_view::npos &&
        firstLine.find("NORAD_CAT_ID") != std::string_view::npos)
        return OmmForm::Csv;
    // Keywords with no recognised form give nothing.
    return std::nullopt;
}

int parseOmm(std::string_view text, const StoreWorkingSet& store, ProgressSink& progress) {
    SetReader reader(store, progress);
    const auto form = detectOmm(text);
    if (!form) {
        reader.report(QStringLiteral(" OMM : neither XML, JSON nor CSV with NORAD_CAT_ID"));
        return 0;
    }
    // Stripped again, because detectOmm took its own copy of the view.
    text = withoutByteOrderMark(text);
    switch (*form) {
    case OmmForm::Xml:
        readXml(text, reader);
        break;
    case OmmForm::Json:
        readJson(text, reader);
        break;
    case OmmForm::Csv:
        readCsv(text, reader);
        break;
    }
    return reader.updates();
}

} // namespace skorval
