#pragma once
// The program settings that picture windows read: the channel palettes, the
// automatic colouring of pictures saved with a land mask, and the temperature
// unit. The application fills them from its stored settings at start-up and
// whenever its dialogs change them; they start at their stored defaults.

#include <QString>

#include "colour_algorithms.h"

namespace imaging {

struct ImagingSettings {
    // Palettes for pictures carrying a land mask, per channel.
    QString paletteIR = QStringLiteral("over_ir.plt");
    QString paletteVIS = QStringLiteral("over_vis.plt");
    QString paletteWV = QStringLiteral("over_ir.plt");
    // Auto Set when a picture saved with a land mask is opened.
    bool autoColourOnLoad = true;
    // Temperatures shown in Fahrenheit rather than Celsius.
    bool tempsDegF = true;
    // The two-point calibration of Meteosat infrared pictures (section
    // MeteosatTempCal): temperatures in degrees C and the pixel values that
    // show them.
    int lowTemp = -100;
    int lowValue = 255;
    int highTemp = 15;
    int highValue = 90;
    // Automatic limits for the three bands when a NOAA composite is switched on.
    bool msAutoContrast = true;

    QString paletteFor(PaletteChannel channel) const;
};

// The program's one copy; user-interface thread only.
ImagingSettings& imagingSettings();

} // namespace imaging
