// halvex-tool temperature: the temperature of one pixel of a Meteosat infrared
// .DAT picture (HALVEX.TRX and the two-point calibration of halvex's settings) or
// of an infrared half of a NOAA .NOA picture (its telemetry wedges and the
// TEMP/POS calibration files), with the reason when there is none.

#include "picture_input.h"
#include "tool_command.h"

#include "app/halvex_settings.h"
#include "geo/dat_file.h"
#include "imaging/meteosat_calibration.h"
#include "platform/settings_store.h"
#include "platform/station_dir.h"
#include "polar/noa_file.h"
#include "polar/noaa_calibration.h"

#include <cstdio>

namespace {

constexpr const char* kCommand = "temperature";

// Kelvin is printed as Celsius plus 273, so the NOAA path, which passes kelvin minus 273, prints
// its own kelvin back unchanged.
void printTemperature(int x, int y, int value, int celsius) {
    std::printf("pixel (%d, %d) value %d: %d K  %d \u00B0C\n", x, y, value, celsius + 273, celsius);
}

// 0 when (x, y) lies inside a width x height picture; otherwise says so and
// gives the command's failure status.
int checkInside(int x, int y, int width, int height) {
    // Both bounds are half-open: in a 100 x 50 picture, (99, 49) is the last valid pixel.
    if (x >= 0 && y >= 0 && x < width && y < height)
        return 0;
    return tool::fail(kCommand, QStringLiteral("(%1, %2) lies outside the %3 x %4 picture")
                                    .arg(x)
                                    .arg(y)
                                    .arg(width)
                                    .arg(height));
}

int datTemperature(const QString& path, int x, int y) {
    geodoc::GeoPicture picture;
    QString error;
    if (!tool::readDatPicture(path, picture, &error))
        return tool::fail(kCommand, QStringLiteral("cannot read %1: %2").arg(path, error));
    // A nonzero result from checkInside is the failure status and is returned at once.
    if (const int failed = checkInside(x, y, picture.width(), picture.height()))
        return failed;
    // Only a picture whose satellite type is 0 and whose name begins with 'D' is taken; an empty
    // name is refused before its first character is read.
    if (picture.satelliteType() != 0 || picture.name().empty() || picture.name()[0] != 'D')
        return tool::fail(kCommand,
                          QStringLiteral("%1 (%2) is no Meteosat infrared picture: no temperatures")
                              .arg(path, QString::fromStdString(picture.name())));
    imaging::MeteosatCalibration calibration;
    // The calibration file is checked before the settings are read, so a missing file fails
    // without reading them.
    if (!calibration.loadDefault())
        return tool::fail(kCommand, QStringLiteral("HALVEX.TRX is missing or short in %1: no "
                                                   "temperatures")
                                        .arg(platform::StationDir::path()));
    // The calibration points halvex uses, from its stored settings.
    const platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
    const app::HalvexSettings s = app::readHalvexSettings(store);
    const int value = picture.pixel(x, y);
    // The overlay flag and the settings' two calibration points go along with the raw pixel value
    // to give whole degrees Celsius.
    const int celsius = calibration.temperatureC(value, picture.overlayFlag() != 0,
                                                 {s.lowTemp, s.lowValue, s.highTemp, s.highValue});
    printTemperature(x, y, value, celsius);
    return 0;
}

int noaTemperature(const QString& path, int x, int y) {
    polar::PolarPicture picture;
    QString error;
    if (!tool::readNoaPicture(path, picture, nullptr, &error))
        return tool::fail(kCommand, QStringLiteral("cannot read %1: %2").arg(path, error));
    // Y counts the picture's own lines from its top; the rows of the picture
    // space beyond them hold nothing that was received.
    if (const int failed = checkInside(x, y, picture.width(), picture.lineCount()))
        return failed;
    if (picture.satelliteType() != polar::kNoaa)
        return tool::fail(kCommand,
                          QStringLiteral("%1 is no NOAA picture: no temperatures").arg(path));
    // Only the half holding x is calibrated: x below kNoaaHalfWidth uses half 0, and any larger x
    // uses half 1.
    const int half = x >= polar::kNoaaHalfWidth ? 1 : 0;
    polar::NoaaCalibration calibration;
    calibration.calibrateHalf(picture, half, platform::StationDir::path());
    // The row is offset by firstStoredRow because y counts from the picture's top line, not from
    // the top of the stored rows.
    const int value = picture.pixel(x, picture.firstStoredRow() + y);
    // When that half has no temperatures, the message names its channel and the calibration status
    // text.
    if (!calibration.hasTemperatures(half))
        return tool::fail(kCommand, QStringLiteral("half %1 (channel %2): %3")
                                        .arg(half)
                                        .arg(calibration.channel(half))
                                        .arg(polar::statusText(calibration.status(half))));
    const int kelvin = calibration.kelvin(half, value);
    // A kelvin value of zero or less means the pixel lies beyond the space view, so it gets no
    // temperature.
    if (kelvin <= 0)
        return tool::fail(kCommand,
                          QStringLiteral("pixel (%1, %2) value %3 lies beyond the space view of "
                                         "channel %4: no temperature")
                              .arg(x)
                              .arg(y)
                              .arg(value)
                              .arg(calibration.channel(half)));
    printTemperature(x, y, value, kelvin - 273);
    return 0;
}

int temperature(const QStringList& args) {
    // The file and both coordinates are required, in that order.
    if (args.size() != 3)
        return tool::fail(kCommand, QStringLiteral("usage: temperature FILE X Y"));
    bool okX = false;
    bool okY = false;
    const int x = args[1].toInt(&okX);
    const int y = args[2].toInt(&okY);
    // Coordinates must read as whole numbers, so "12.5" or "x" is refused.
    if (!okX || !okY)
        return tool::fail(kCommand, QStringLiteral("X and Y are whole pixel positions"));
    const QString& path = args[0];
    // The picture kind is chosen only by the file's extension, in any letter case; any other
    // extension is refused.
    if (path.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
        return datTemperature(path, x, y);
    if (path.endsWith(QLatin1String(".noa"), Qt::CaseInsensitive))
        return noaTemperature(path, x, y);
    return tool::fail(kCommand, QStringLiteral("%1: reads .DAT and .NOA pictures").arg(path));
}

// Holds the command's name, its argument usage, its help text and the function that runs it.
const tool::ToolCommandRegistration kTemperature{{
    "temperature",
    "FILE X Y",
    "the temperature (K and C) of a pixel of a Meteosat infrared .DAT or of a NOAA infrared "
    "half of a .NOA (Y counted from the top), or why it has none",
    temperature,
}};

} // namespace
