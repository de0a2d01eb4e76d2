// halvex-tool's animation commands: a sequence written as an animated GIF.

#include "anim_commands.h"

#include "geo/anim_gif.h"
#include "geo/anim_sequence.h"
#include "imaging/colour_table.h"
#include "imaging/palette_file.h"
#include "picture_input.h"
#include "tool_command.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr const char* kAnimate = "animate";

// The palette named by the option, else the sequence's own (beside the
// sequence, then in the station directory), else grey.
bool loadColours(const QString& option, const anim::AnimSettings& settings, const QDir& dir,
                 CColourTable& table, QString* error) {
    // Colour is switched on before any of the three sources is tried, so it holds for an option's
    // palette, the sequence's palette and the grey fallback alike.
    table.setColourOn(true);
    if (!option.isEmpty())
        return tool::loadPaletteOption(option, table, error);
    const QString name = QString::fromStdString(settings.paletteName);
    // A sequence that names no palette, or names anim::kNoFile, keeps the table as it stands and
    // still succeeds.
    if (name.isEmpty() || name == QLatin1String(anim::kNoFile))
        return true;
    // The name is first resolved against the sequence's directory and then tried as given; the
    // second load's result is ignored, so reaching here always returns true.
    if (!imaging::loadPaletteFile(dir.filePath(name), table))
        imaging::loadPaletteFile(name, table); // a missing palette leaves grey
    return true;
}

// Options may sit anywhere among the two file names. A value-taking option at the very end fails
// before args[++i] is read, so the index never runs past the list.
int animate(const QStringList& args) {
    QStringList files;
    QString palette;
    int delayMs = -1;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("--delay") || a == QLatin1String("--palette")) &&
            i + 1 >= args.size())
            return tool::fail(kAnimate, QStringLiteral("%1 needs a value").arg(a));
        if (a == QLatin1String("--delay")) {
            bool ok = false;
            delayMs = args[++i].toInt(&ok);
            // The range is checked only after a successful conversion, so "abc" and "5" both fail.
            // The default -1 therefore always means no --delay was given.
            if (!ok || delayMs < 10 || delayMs > 655350)
                return tool::fail(kAnimate, QStringLiteral("--delay takes 10 to 655350 ms"));
        } else if (a == QLatin1String("--palette")) {
            palette = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return tool::fail(kAnimate, QStringLiteral("unknown option %1").arg(a));
        } else {
            files << a;
        }
    }
    // Exactly one input and one output are required, so a third file name fails here as well.
    if (files.size() != 2)
        return tool::fail(kAnimate, QStringLiteral("usage: animate FILE.ANM OUT.gif "
                                                   "[--delay MS] [--palette P.PLT]"));
    // The file's name says what it holds: an animation is written as a GIF only.
    if (!files[1].endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
        return tool::fail(kAnimate,
                          QStringLiteral("%1: the output must end in .gif (animations are "
                                         "written as animated GIFs)")
                              .arg(files[1]));

    QString error;
    // The -1 of an absent --delay becomes 0, which writeSequenceGif takes as the sequence's own
    // delay.
    const auto written = tool::writeSequenceGif(kAnimate, files[0], files[1], palette,
                                                delayMs > 0 ? unsigned(delayMs) : 0, &error);
    if (!written)
        return tool::fail(kAnimate, error);
    // The missing part is printed only when the count is non-zero, e.g. "out.gif: 10 frames, 100
    // ms each, 2 missing". The qPrintable temporary lives until the end of the full expression, so
    // printf still sees it.
    std::printf(
        "%s: %d frames, %u ms each%s\n", qPrintable(files[1]), written->frames, written->delayMs,
        written->missing ? qPrintable(QStringLiteral(", %1 missing").arg(written->missing)) : "");
    return 0;
}

} // namespace

// Reads the .anm settings, loads the palette, copies every frame present in ring order into one
// vector, and then passes pointers to those copies to writeAnimatedGif.
std::optional<tool::SequenceGif> tool::writeSequenceGif(const char* command, const QString& anmPath,
                                                        const QString& gifPath,
                                                        const QString& palette, unsigned delayMs,
                                                        QString* error) {
    // The error string is set only when the caller passed one. std::nullopt converts to the empty
    // optional of the return type.
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    anim::Sequence sequence;
    QString why;
    if (!anim::readAnmFile(anmPath, sequence.settings(), &why))
        return failed(QStringLiteral("cannot read %1: %2").arg(anmPath, why));
    // Frames are read one at a time: the export needs each only once.
    sequence.settings().keepInMemory = false;
    // The directory must be set before loadColours, which resolves the sequence's palette name
    // against sequence.directory().
    sequence.setDirectory(QFileInfo(anmPath).absoluteDir());
    sequence.files().recoverTemporary(sequence.settings().maxImages);

    CColourTable table;
    if (!loadColours(palette, sequence.settings(), sequence.directory(), table, &why))
        return failed(why);

    const anim::FrameRing ring = sequence.ring();
    std::vector<std::vector<std::uint8_t>> frames;
    SequenceGif result;
    // Positions 0 to count-1 are mapped to storage slots by slotAt. A missing frame is counted and
    // named but leaves no gap, so the GIF holds only the frames present.
    for (unsigned i = 0; i < ring.count; ++i) {
        const auto* f = sequence.frame(ring.slotAt(i));
        if (!f) {
            std::fprintf(stderr, "halvex-tool %s: frame %u (%s) is missing, skipped\n", command,
                         i + 1, qPrintable(sequence.files().path(ring.slotAt(i))));
            ++result.missing;
            continue;
        }
        frames.push_back(*f);
    }
    anim::GifExport what;
    // Pointers are taken only after frames is complete, because a push_back could still have moved
    // the stored vectors.
    for (const auto& f : frames)
        what.frames.push_back(&f);
    what.satelliteType = sequence.settings().satelliteType;
    what.colours = table.displayColours();
    // result.delayMs reports the delay actually used, which is the sequence's imageDelayMs when
    // none was given.
    what.delayMs = delayMs > 0 ? delayMs : sequence.settings().imageDelayMs;
    result.delayMs = what.delayMs;
    result.frames = anim::writeAnimatedGif(gifPath, what, &why);
    // A negative frame count is writeAnimatedGif's failure signal, and its reason comes back in
    // why.
    if (result.frames < 0)
        return failed(why);
    return result;
}

namespace {

// The usage text here matches the one animate prints when it is given the wrong number of files.
const tool::ToolCommandRegistration animateCommand{tool::ToolCommand{
    kAnimate, "FILE.ANM OUT.gif [--delay MS] [--palette P.PLT]",
    "write an animation sequence as an animated GIF, oldest frame first", animate}};

} // namespace
