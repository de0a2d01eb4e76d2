/*
 * Maps a channel to its land-mask palette name and holds the single settings instance.
 */
#include "imaging_settings.h"

namespace imaging {

QString ImagingSettings::paletteFor(PaletteChannel channel) const {
    switch (channel) {
    case PaletteChannel::Infrared:
        return paletteIR;
    case PaletteChannel::Visible:
        return paletteVIS;
    case PaletteChannel::WaterVapour:
        return paletteWV;
    case PaletteChannel::None:
        break;
    }
    // PaletteChannel::None yields an empty name.
    return {};
}

ImagingSettings& imagingSettings() {
    // The instance is created on the first call.
    static ImagingSettings settings;
    return settings;
}

} // namespace imaging
