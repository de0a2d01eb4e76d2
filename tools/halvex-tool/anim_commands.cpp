// halvex-tool's animation commands: a sequence written as an animated GIF.

#include "imaging/anim_gif.h"
#include "imaging/anim_sequence.h"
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
    table.setColourOn(true);
    if (!option.isEmpty())
        return tool::loadPaletteOption(option, table, error);
    const QString name = QString::fromStdString(settings.paletteName);
    if (name.isEmpty() || name == QLatin1String(anim::kNoFile))
        return true;
    if (!imaging::loadPaletteFile(dir.filePath(name), table))
        imaging::loadPaletteFile(name, table); // a missing palette leaves grey
    return true;
}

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
    if (files.size() != 2)
        return tool::fail(kAnimate, QStringLiteral("usage: animate FILE.ANM OUT.gif "
                                                   "[--delay MS] [--palette P.PLT]"));
    // The file's name says what it holds: an animation is written as a GIF only.
    if (!files[1].endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
        return tool::fail(kAnimate,
                          QStringLiteral("%1: the output must end in .gif (animations are "
                                         "written as animated GIFs)")
                              .arg(files[1]));

    anim::Sequence sequence;
    QString error;
    if (!anim::readAnmFile(files[0], sequence.settings(), &error))
        return tool::fail(kAnimate, QStringLiteral("cannot read %1: %2").arg(files[0], error));
    // Frames are read one at a time: the export needs each only once.
    sequence.settings().keepInMemory = false;
    sequence.setDirectory(QFileInfo(files[0]).absoluteDir());
    sequence.files().recoverTemporary(sequence.settings().maxImages);

    CColourTable table;
    if (!loadColours(palette, sequence.settings(), sequence.directory(), table, &error))
        return tool::fail(kAnimate, error);

    const anim::FrameRing ring = sequence.ring();
    std::vector<std::vector<std::uint8_t>> frames;
    int missing = 0;
    for (unsigned i = 0; i < ring.count; ++i) {
        const auto* f = sequence.frame(ring.slotAt(i));
        if (!f) {
            std::fprintf(stderr, "halvex-tool %s: frame %u (%s) is missing, skipped\n", kAnimate,
                         i + 1, qPrintable(sequence.files().path(ring.slotAt(i))));
            ++missing;
            continue;
        }
        frames.push_back(*f);
    }
    anim::GifExport what;
    for (const auto& f : frames)
        what.frames.push_back(&f);
    what.satelliteType = sequence.settings().satelliteType;
    what.colours = table.displayColours();
    what.delayMs = delayMs > 0 ? static_cast<unsigned>(delayMs) : sequence.settings().imageDelayMs;
    const int written = anim::writeAnimatedGif(files[1], what, &error);
    if (written < 0)
        return tool::fail(kAnimate, error);
    std::printf("%s: %d frames, %u ms each%s\n", qPrintable(files[1]), written, what.delayMs,
                missing ? qPrintable(QStringLiteral(", %1 missing").arg(missing)) : "");
    return 0;
}

const tool::ToolCommandRegistration animateCommand{tool::ToolCommand{
    kAnimate, "FILE.ANM OUT.gif [--delay MS] [--palette P.PLT]",
    "write an animation sequence as an animated GIF, oldest frame first", animate}};

} // namespace
