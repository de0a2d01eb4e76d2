// halvex-tool process: the Process menu's filters on picture files (geostationary,
// polar and polar sections), in the
// order given, for batch work. The result is the same picture the window
// commands make, written in the type it was read.

#include "picture_input.h"
#include "tool_command.h"

#include "geo/dat_file.h"
#include "imaging/contrast_curve.h"
#include "imaging/image_filters.h"
#include "polar/noa_file.h"
#include "polar/polar_section.h"

#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace tool {

namespace {

// Steps run in command-line order. Each processor handles Contrast and Invert itself, and the
// remaining three go through filterOf.
enum class Step { Smooth, Edge, Median, Invert, Contrast };

// A contrast file's grey curve, baked into the pixels: each value becomes
// what the window would show for it.
imaging::TransferTable g_contrast{};

// The held lines of a polar picture as one picture, top row first, and back.
std::vector<std::uint8_t> heldRows(const polar::PolarPicture& p) {
    // Copies lines from firstStoredRow onward, so only held lines are included. A row that comes
    // back empty stays zero in the buffer, and the filter sees zeros there.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(p.width()) *
                                  static_cast<std::size_t>(p.lineCount()));
    for (int k = 0; k < p.lineCount(); ++k) {
        const auto row = p.row(p.firstStoredRow() + k);
        if (!row.empty())
            std::copy(row.begin(), row.end(),
                      out.begin() + static_cast<std::ptrdiff_t>(k) * p.width());
    }
    return out;
}

// The inverse of heldRows: row k of the buffer goes back to firstStoredRow + k. The buffer must
// hold width times lineCount bytes, as heldRows makes it.
void storeRows(polar::PolarPicture& p, const std::vector<std::uint8_t>& rows) {
    for (int k = 0; k < p.lineCount(); ++k)
        p.storeRow(p.firstStoredRow() + k,
                   std::span<const std::uint8_t>(rows).subspan(
                       static_cast<std::size_t>(k) * static_cast<std::size_t>(p.width()),
                       static_cast<std::size_t>(p.width())));
}

// Every Contrast step reads the one global table. With two --contrast options, each Contrast step
// therefore applies the later file's curve, since all parsing ends before any step runs.
void applyContrast(std::span<std::uint8_t> pixels) {
    for (std::uint8_t& v : pixels)
        v = g_contrast[v];
}

// Only Smooth, Edge and Median reach this function, because each processor handles Contrast and
// Invert first. Any other step would map to Median.
imaging::PictureFilter filterOf(Step step) {
    switch (step) {
    case Step::Smooth:
        return imaging::PictureFilter::Smooth;
    case Step::Edge:
        return imaging::PictureFilter::EdgeEnhance;
    default:
        return imaging::PictureFilter::Median;
    }
}

// Each step changes the pixel buffer in place, in order. The output is written only after every
// step has run.
int processDat(const QString& in, const QString& out, const std::vector<Step>& steps) {
    geodoc::GeoPicture picture;
    QString error;
    if (!readDatPicture(in, picture, &error))
        return fail("process", QStringLiteral("cannot read %1: %2").arg(in, error));
    for (Step step : steps) {
        // Invert on a geostationary picture rotates the full width-by-height pixel buffer by 180
        // degrees.
        if (step == Step::Contrast)
            applyContrast(picture.pixels());
        else if (step == Step::Invert)
            imaging::rotate180(picture.pixels(), picture.width(), picture.height());
        else
            imaging::applyFilter(filterOf(step), picture.pixels(), picture.width(),
                                 picture.height());
    }
    if (!geodoc::writeDatFile(out, picture, &error))
        return fail("process", QStringLiteral("cannot write %1: %2").arg(out, error));
    return 0;
}

int processNoa(const QString& in, const QString& out, const std::vector<Step>& steps) {
    polar::PolarPicture picture;
    QString error;
    if (!readNoaPicture(in, picture, nullptr, &error))
        return fail("process", QStringLiteral("cannot read %1: %2").arg(in, error));
    for (Step step : steps) {
        if (step == Step::Invert) {
            // A polar picture turns its whole picture space, as its window does.
            picture.invert();
            continue;
        }
        // Each filter step copies the held lines out and stores them back. Filters therefore see
        // one contiguous picture, and each step starts from the previous step's result.
        std::vector<std::uint8_t> rows = heldRows(picture);
        if (step == Step::Contrast)
            applyContrast(rows);
        else
            imaging::applyFilter(filterOf(step), rows, picture.width(), picture.lineCount());
        storeRows(picture, rows);
    }
    if (!polar::writeNoaFile(out, picture, &error))
        return fail("process", QStringLiteral("cannot write %1: %2").arg(out, error));
    return 0;
}

// A section always has the fixed size kSectionWidth by kSectionHeight, so no dimensions come from
// the file.
int processNsc(const QString& in, const QString& out, const std::vector<Step>& steps) {
    QString error;
    auto rows = polar::readSectionFile(in, &error);
    if (!rows)
        return fail("process", QStringLiteral("cannot read %1: %2").arg(in, error));
    // An --invert anywhere in the list fails the command before the output is written, even if
    // earlier steps have already run in memory.
    for (Step step : steps) {
        // A section keeps the way up of the picture it was cut from.
        if (step == Step::Invert)
            return fail("process",
                        QStringLiteral("sections are not turned; --invert is for .DAT and .NOA"));
        if (step == Step::Contrast)
            applyContrast(*rows);
        else
            imaging::applyFilter(filterOf(step), *rows, polar::kSectionWidth,
                                 polar::kSectionHeight);
    }
    if (!polar::writeSectionFile(out, *rows, &error))
        return fail("process", QStringLiteral("cannot write %1: %2").arg(out, error));
    return 0;
}

// Steps and file names may be interleaved. A contrast file is read as soon as it is named, so a
// bad one stops the command before any picture is read.
int process(const QStringList& args) {
    QStringList files;
    std::vector<Step> steps;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--contrast")) {
            if (i + 1 >= args.size())
                return fail("process", QStringLiteral("--contrast needs a .PCF file"));
            QString error;
            const auto settings = imaging::readContrastFile(args[++i], &error);
            if (!settings)
                return fail("process", QStringLiteral("cannot use %1: %2").arg(args[i], error));
            g_contrast = imaging::curveTable(settings->single);
            steps.push_back(Step::Contrast);
        } else if (a == QLatin1String("--smooth"))
            steps.push_back(Step::Smooth);
        else if (a == QLatin1String("--edge"))
            steps.push_back(Step::Edge);
        else if (a == QLatin1String("--median"))
            steps.push_back(Step::Median);
        else if (a == QLatin1String("--invert"))
            steps.push_back(Step::Invert);
        else if (a.startsWith(QLatin1String("--")))
            return fail("process", QStringLiteral("unknown option %1").arg(a));
        else
            files << a;
    }
    // Exactly two non-option words are needed: the first is the input, the second the output.
    if (files.size() != 2)
        return fail("process", QStringLiteral("give one input and one output file"));
    // Suffixes are compared without case: in.DAT to out.dat passes, but in.dat to out.noa is
    // refused.
    const QString suffix = QFileInfo(files[0]).suffix().toLower();
    if (QFileInfo(files[1]).suffix().toLower() != suffix)
        return fail("process",
                    QStringLiteral("the output is written in the input's type (.%1)").arg(suffix));
    if (suffix == QLatin1String("dat"))
        return processDat(files[0], files[1], steps);
    if (suffix == QLatin1String("noa"))
        return processNoa(files[0], files[1], steps);
    if (suffix == QLatin1String("nsc"))
        return processNsc(files[0], files[1], steps);
    // Any other suffix, including none, is refused before any file is opened.
    return fail("process", QStringLiteral("%1 is not a .DAT, .NOA or .NSC picture").arg(files[0]));
}

// Built at static initialisation like the polar commands, with name, usage line, help text and
// handler.
const ToolCommandRegistration
    kProcess({"process", "IN OUT [--smooth] [--edge] [--median] [--invert] [--contrast FILE.PCF]",
              "filter a .DAT, .NOA or .NSC picture in the order given", &process});

} // namespace

} // namespace tool
