/*
 * Maps a decoded picture name and a satellite type to a channel and the bare name of a land-mask
 * file, using fixed prefix rules with one rule set per satellite. colourChoiceFor trims the name
 * and refuses names with path separators or "..". It then hands the name to the rule set for its
 * type, which returns the first rule that fits, or an empty choice.
 */
#include "colour_reception.h"

#include <QStringList>

namespace reception {

namespace {

bool digit19(QChar c) {
    return c >= QLatin1Char('1') && c <= QLatin1Char('9');
}

ColourChoice meteosat(const QString& s) {
    // Past the end of the name this gives a null QChar, so short names fail the character tests
    // instead of indexing out of range.
    auto at = [&s](qsizetype i) { return i < s.size() ? s[i] : QChar(); };
    const QChar c0 = at(0);
    const QChar c1 = at(1);
    // Visible and water-vapour pictures share the infrared mask: "C5" and "E5" both get "D5X.ORL".
    const QString dFirst = QLatin1Char('D') + s.mid(1, 1) + QStringLiteral("X.ORL");
    if (c0 == QLatin1Char('D') && digit19(c1))
        return {ColourChannel::Infrared, s.left(2) + QStringLiteral("X.ORL")};
    if (s == QLatin1String("DTOT"))
        return {ColourChannel::Infrared, QStringLiteral("DTOTX.ORL")};
    if (c0 == QLatin1Char('C') && digit19(c1))
        return {ColourChannel::Visible, dFirst};
    if (s == QLatin1String("CTOT"))
        return {ColourChannel::Visible, QStringLiteral("DTOTX.ORL")};
    if (c0 == QLatin1Char('E') && digit19(c1))
        return {ColourChannel::WaterVapour, dFirst};
    if (s == QLatin1String("ETOT"))
        return {ColourChannel::WaterVapour, QStringLiteral("DTOTX.ORL")};
    // This rule is reached only when the second character is not 1 to 9, so "C02" lands here and
    // gets "C02X.ORL".
    if (s.startsWith(QLatin1String("C0")) &&
        (at(2) == QLatin1Char('2') || at(2) == QLatin1Char('3')))
        return {ColourChannel::Visible, s.left(3) + QStringLiteral("X.ORL")};
    if (c0 == QLatin1Char('L') && (c1 == QLatin1Char('R') || c1 == QLatin1Char('Y')))
        return {ColourChannel::Infrared, s.left(2) + QStringLiteral("X.ORL")};
    if (c0 == QLatin1Char('L') && c1 == QLatin1Char('Z'))
        return {ColourChannel::Visible, s.left(2) + QStringLiteral("X.ORL")};
    // "GMSS" gets "MET_GMSS.ORL".
    if (s.startsWith(QLatin1String("GMS")) &&
        (at(3) == QLatin1Char('S') || at(3) == QLatin1Char('N')))
        return {ColourChannel::Infrared, QStringLiteral("MET_") + s + QStringLiteral(".ORL")};
    return {};
}

ColourChoice gms(const QString& s) {
    const QChar c0 = s.isEmpty() ? QChar() : s[0];
    if ((c0 >= QLatin1Char('A') && c0 <= QLatin1Char('D')) || c0 == QLatin1Char('H'))
        return {ColourChannel::Infrared, QStringLiteral("GMS") + s + QStringLiteral(".ORL")};
    if (c0 == QLatin1Char('J'))
        return {ColourChannel::Infrared, QStringLiteral("GMSH.ORL")};
    if (c0 == QLatin1Char('I'))
        return {ColourChannel::Visible, QStringLiteral("GMSH.ORL")};
    if (c0 >= QLatin1Char('K') && c0 <= QLatin1Char('N'))
        return {ColourChannel::WaterVapour,
                QStringLiteral("GMS") + QChar(c0.unicode() - 10) + QStringLiteral(".ORL")};
    return {};
}

ColourChoice goes(const QString& s) {
    if (!(s.startsWith(QLatin1String("GOES8_")) || s.startsWith(QLatin1String("GOES9_")) ||
          s.startsWith(QLatin1String("GOES10"))))
        return {};
    static const QStringList sectors{
        QStringLiteral("NE"), QStringLiteral("NW"), QStringLiteral("SE"), QStringLiteral("SW"),
        QStringLiteral("US"), QStringLiteral("NH"), QStringLiteral("FD")};
    // The sector sits after the six-character prefix in all three forms. For example, "GOES10NEIR"
    // gives sector "NE", band "IR" and mask "GOES10NE.ORL".
    const QString sector = s.mid(6, 2);
    if (!sectors.contains(sector))
        return {};
    const QString band = s.mid(8, 2);
    ColourChannel channel = ColourChannel::None;
    if (band == QLatin1String("IR"))
        channel = ColourChannel::Infrared;
    else if (band == QLatin1String("VS"))
        channel = ColourChannel::Visible;
    else if (band == QLatin1String("WV"))
        channel = ColourChannel::WaterVapour;
    else
        return {};
    return {channel, s.left(6) + sector + QStringLiteral(".ORL")};
}

} // namespace

ColourChoice colourChoiceFor(const QString& pictureName, int satelliteType) {
    const QString s = pictureName.trimmed();
    if (s.isEmpty() || s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('\\')) ||
        s.contains(QLatin1String("..")))
        return {};
    switch (satelliteType) {
    case 0:
        return meteosat(s);
    case 1:
        return goes(s);
    case 2:
        return gms(s);
    default:
        return {};
    }
}

} // namespace reception
