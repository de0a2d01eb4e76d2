#pragma once
// Radiofax pictures on disk: a grey PNG of the broadcast's width (1810 or 905
// pixels) and as many lines as were received, named from the time the picture
// started and the schedule's label for the broadcast when there is one. The
// speed, index of cooperation and whether the picture is whole go in the PNG's
// text chunks, where any viewer shows them. libpng writes the file; the atomic
// writer of the platform puts it in place.

#include "audio/fax_decoder.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fax {

// "FAX_20261215_1102" or, with a label, "DDH_20261215_1102": the label (a
// station's call sign, a chart's name) first, made safe for a file name.
QString faxPictureName(const QDateTime& startedUtc, const QString& label);

// The text fields a chart's PNG carries: the title (its name) and the comment
// (speed, IOC and whether it is whole).
struct FaxPngText {
    QString title;
    QString comment;
};

// Grey pixels, top line first, width bytes a line, as PNG bytes with the text
// fields that are not empty; empty when there is not one whole line.
std::vector<std::uint8_t> encodeGreyPng(int width, std::span<const std::uint8_t> pixels,
                                        const FaxPngText& text);

// The picture as PNG bytes; empty when it has no lines.
std::vector<std::uint8_t> encodeFaxPng(const audio::FaxPicture& picture, const QString& title);

// Writes name.png in directory, never over an earlier file (a second picture
// of the same name becomes "name (2).png"). Returns the path, or an empty
// string with the reason in error.
QString saveFaxPicture(const QString& directory, const QString& name,
                       const audio::FaxPicture& picture, QString* error = nullptr);

// The picture read back from a PNG that saveFaxPicture wrote (or any 8-bit
// grey PNG up to 4000 pixels wide and kFaxMostLines high): for the
// picture document and the tests. Nothing with the reason in error otherwise.
// The text fields, when asked for, come back in text.
std::optional<audio::FaxPicture> loadFaxPng(const QString& path, QString* error = nullptr,
                                            FaxPngText* text = nullptr);

} // namespace fax
