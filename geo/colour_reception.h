#pragma once
// Colour reception: the picture name of a geostationary picture tells which
// channel it shows and which land mask (.ORL) fits it; the reception window then
// burns that mask in as the lines arrive and loads the channel's palette.

#include <QString>

namespace reception {

enum class ColourChannel { None, Infrared, Visible, WaterVapour };

struct ColourChoice {
    ColourChannel channel = ColourChannel::None;
    // The mask file's bare name; empty when the picture has none.
    QString overlayFile;
};

// satelliteType: 0 Meteosat, 1 GOES, 2 GMS. The rules are tried in a fixed order
// and the first that fits decides. Blanks that pad the decoded name are ignored.
// A name that could reach outside the station directory gets no mask.
ColourChoice colourChoiceFor(const QString& pictureName, int satelliteType);

} // namespace reception
