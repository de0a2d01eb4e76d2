// halvex-tool decode-lrpt and bench-lrpt: Meteor-M LRPT soft symbols or stored
// CADUs to one grey PNG per MSU-MR channel and a colour composite.

#include "png_file.h"
#include "process_usage.h"
#include "tool_command.h"

#include "lrpt/lrpt_decoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTime>

#include <cstdio>

namespace {

// Decodes Meteor-M LRPT input for two commands that share parseArgs. decode-lrpt writes one grey
// PNG per decoded channel picture and an RGB composite, and prints frame, packet and per-channel
// statistics. bench-lrpt times the same decodeLrpt call and reports its speed against the signal's
// real duration, together with peak memory. The input kind comes from a flag, or otherwise from
// the file extension. Each channel picture's block presence map and per-line UTC times drive the
// row and time reports, and kSymbolRate turns input size into seconds of signal for the benchmark.
constexpr int kSymbolRate = 72'000;

// Holds the parsed command line. kind is overwritten on every successful parse, and outDir
// defaults to the current directory.
struct LrptArgs {
    QString path;
    lrpt::InputKind kind = lrpt::InputKind::SoftSymbols;
    lrpt::SoftOptions options;
    QString name;
    QString outDir = QStringLiteral(".");
};

// Reads the arguments of decode-lrpt; returns an exit status on bad usage.
std::optional<int> parseArgs(const char* command, const QStringList& args, LrptArgs& out) {
    // Stays empty until a kind flag is seen; the last of --soft, --hard and --frames wins.
    std::optional<lrpt::InputKind> kind;
    bool interleaved = false;
    for (int n = 0; n < args.size(); ++n) {
        const QString& a = args[n];
        if (a == QLatin1String("--soft")) {
            kind = lrpt::InputKind::SoftSymbols;
        } else if (a == QLatin1String("--hard")) {
            kind = lrpt::InputKind::HardBits;
        } else if (a == QLatin1String("--frames")) {
            kind = lrpt::InputKind::Cadus;
        } else if (a == QLatin1String("--diff")) {
            out.options.differential = true;
        } else if (a == QLatin1String("--interleaved")) {
            interleaved = true;
        } else if ((a == QLatin1String("--name") || a == QLatin1String("--out")) &&
                   n + 1 < args.size()) {
            (a == QLatin1String("--name") ? out.name : out.outDir) = args[++n];
        } else if (a.startsWith(QLatin1String("--")) || !out.path.isEmpty()) {
            // Reached for an unknown flag, for --name or --out with no following value, or for a
            // second positional path.
            return tool::fail(command,
                              QStringLiteral("usage: %1 FILE [--soft|--hard|--frames] [--diff] "
                                             "[--interleaved] [--name SAT] [--out DIR]")
                                  .arg(QLatin1String(command)));
        } else {
            out.path = a;
        }
    }
    if (out.path.isEmpty())
        return tool::fail(command, QStringLiteral("no input file given"));
    out.options.interleaved = interleaved;
    // An explicit flag overrides the extension. Otherwise .cadu, .hard and .s are matched
    // case-insensitively, so "pass.CADU" is read as CADUs.
    if (kind) {
        out.kind = *kind;
    } else if (out.path.endsWith(QLatin1String(".cadu"), Qt::CaseInsensitive)) {
        out.kind = lrpt::InputKind::Cadus;
    } else if (out.path.endsWith(QLatin1String(".hard"), Qt::CaseInsensitive)) {
        out.kind = lrpt::InputKind::HardBits;
    } else if (out.path.endsWith(QLatin1String(".s"), Qt::CaseInsensitive)) {
        out.kind = lrpt::InputKind::SoftSymbols;
    } else {
        return tool::fail(command,
                          QStringLiteral("%1: say --soft, --hard or --frames").arg(out.path));
    }
    // nullopt means the arguments are usable; a value is the exit status to return.
    return std::nullopt;
}

QString utcText(std::int64_t msOfDay) {
    // Takes milliseconds since midnight: 3723004 gives "01:02:03.004".
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay))
        .toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Row ranges as "8-15, 40-47".
QString rowRanges(const std::vector<int>& rows) {
    QStringList parts;
    // incompleteRows supplies the rows in ascending order, and consecutive runs collapse, so {8,
    // 9, 10, 15} gives "8-10, 15".
    for (std::size_t n = 0; n < rows.size();) {
        std::size_t end = n;
        // A run extends only while the next value is exactly one higher, so a repeated value
        // starts a new part.
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        parts << (end == n ? QString::number(rows[n])
                           : QStringLiteral("%1-%2").arg(rows[n]).arg(rows[end]));
        n = end + 1;
    }
    return parts.join(QStringLiteral(", "));
}

std::vector<int> incompleteRows(const lrpt::ChannelPicture& picture) {
    std::vector<int> rows;
    // present holds one flag per block of 8 columns, row after row. A row is incomplete when any
    // of its blocks is 0.
    constexpr int kBlocksPerRow = lrpt::kPictureWidth / 8;
    for (int row = 0; row < picture.rows; ++row) {
        const auto begin =
            picture.present.begin() + static_cast<std::ptrdiff_t>(row) * kBlocksPerRow;
        if (std::find(begin, begin + kBlocksPerRow, 0) != begin + kBlocksPerRow)
            rows.push_back(row);
    }
    return rows;
}

QImage greyImage(const lrpt::ChannelPicture& picture) {
    // Each row copies one kPictureWidth stretch of the row-major pixel buffer byte for byte.
    QImage image(lrpt::kPictureWidth, picture.rows, QImage::Format_Grayscale8);
    for (int row = 0; row < picture.rows; ++row)
        std::copy_n(picture.pixels.data() + static_cast<std::size_t>(row) * lrpt::kPictureWidth,
                    lrpt::kPictureWidth, image.scanLine(row));
    return image;
}

// Channels in APID order as red, green and blue; a missing one stays dark.
QImage compositeImage(const std::vector<lrpt::ChannelPicture>& pictures) {
    // The row count comes from the first picture, so the list must not be empty; decodeLrptCommand
    // calls this only after checking.
    const int rows = pictures.front().rows;
    QImage image(lrpt::kPictureWidth, rows, QImage::Format_RGB888);
    image.fill(Qt::black);
    // At most three pictures are used. The byte offset 3 * x + c places picture c as red, green or
    // blue in RGB888, and with only two pictures blue stays 0.
    for (std::size_t c = 0; c < std::min<std::size_t>(3, pictures.size()); ++c) {
        for (int row = 0; row < rows; ++row) {
            uchar* line = image.scanLine(row);
            const std::uint8_t* grey =
                pictures[c].pixels.data() + static_cast<std::size_t>(row) * lrpt::kPictureWidth;
            for (int x = 0; x < lrpt::kPictureWidth; ++x)
                line[3 * x + c] = grey[x];
        }
    }
    return image;
}

void printFrameStats(const lrpt::LrptResult& r) {
    if (r.differentialDetected)
        std::printf("differential (NRZ-M) coding found in use and undone\n");
    if (r.interleaveDetected)
        std::printf("80k interleaving found in use and undone\n");
    std::printf("frames: %d found, %d corrected (%d bytes), %d lost (Reed-Solomon failed)\n",
                r.frames.found, r.frames.corrected, r.frames.correctedBytes, r.frames.lost);
    std::printf("packets: %d whole, %d dropped, %d frames missing by counter, %d bad lengths, "
                "%d bad APIDs, %d bad image packets\n",
                r.packets.packets, r.packets.packetsDropped, r.packets.framesMissing,
                r.packets.badLength, r.packets.badApid, r.badImagePackets);
    // A tail shorter than a whole frame is reported but is not an error.
    if (r.stoppedAt < r.inputBytes)
        std::printf("stopped at byte %zu of %zu: the rest holds no whole frame\n", r.stoppedAt,
                    r.inputBytes);
}

int decodeLrptCommand(const QStringList& args) {
    constexpr const char* kCommand = "decode-lrpt";
    LrptArgs a;
    // A returned status means bad usage, which parseArgs has already reported.
    if (const auto status = parseArgs(kCommand, args, a))
        return *status;
    const std::optional<QByteArray> input = tool::readInputFile(kCommand, a.path);
    // readInputFile has already printed the reason, and 2 matches tool::fail's status.
    if (!input)
        return 2;
    const lrpt::LrptResult result =
        lrpt::decodeLrpt(std::span(reinterpret_cast<const std::uint8_t*>(input->constData()),
                                   static_cast<std::size_t>(input->size())),
                         a.kind, a.options);
    // With no frames, nothing is written and the status is 1. Frames without a picture also give
    // 1, after the statistics are printed.
    if (result.frames.found == 0) {
        std::printf("no LRPT signal found\n");
        return 1;
    }
    printFrameStats(result);
    if (result.pictures.empty()) {
        std::printf("no picture: no MSU-MR image packet was whole\n");
        return 1;
    }
    // The output directory is made only once there is a picture to write; mkpath also succeeds
    // when it already exists.
    if (!QDir().mkpath(a.outDir))
        return tool::fail(kCommand, QStringLiteral("cannot make %1").arg(a.outDir));
    // Without --name, the base is the input file name minus its last suffix: "a.b.s" gives "a.b".
    const QString base = a.name.isEmpty() ? QFileInfo(a.path).completeBaseName() : a.name;
    // One set is shared by every channel file and the composite, so no two outputs of a run get
    // the same name.
    QSet<QString> used;
    QString error;
    for (const lrpt::ChannelPicture& picture : result.pictures) {
        const QString file = QDir(a.outDir).filePath(
            tool::outputFileName(QStringLiteral("%1_apid_%2").arg(base).arg(picture.apid),
                                 QStringLiteral(".png"), used));
        if (!tool::writePng(file, greyImage(picture), &error))
            return tool::fail(kCommand, error);
        const std::vector<int> missing = incompleteRows(picture);
        QString state = missing.empty()
                            ? QStringLiteral("complete")
                            : QStringLiteral("rows incomplete: %1").arg(rowRanges(missing));
        // first and last are the earliest and latest valid line times, skipping negative ones;
        // with none, both stay -1.
        std::int64_t first = -1;
        std::int64_t last = -1;
        for (std::int64_t t : picture.lineUtcMs)
            if (t >= 0) {
                if (first < 0)
                    first = t;
                last = t;
            }
        // The channel number is the APID minus 63, so APID 64 prints as channel 1.
        std::printf("APID %d (channel %d): %d rows, %d with data, %d complete, UTC %s-%s, %s; %s\n",
                    picture.apid, picture.apid - 63, picture.rows, picture.rowsWithData(),
                    picture.completeRows(), qPrintable(utcText(first)), qPrintable(utcText(last)),
                    qPrintable(state), qPrintable(file));
    }
    const QString composite = QDir(a.outDir).filePath(
        tool::outputFileName(QStringLiteral("%1_rgb").arg(base), QStringLiteral(".png"), used));
    if (!tool::writePng(composite, compositeImage(result.pictures), &error))
        return tool::fail(kCommand, error);
    std::printf("composite: %s\n", qPrintable(composite));
    return 0;
}

int benchLrpt(const QStringList& args) {
    constexpr const char* kCommand = "bench-lrpt";
    LrptArgs a;
    if (const auto status = parseArgs(kCommand, args, a))
        return *status;
    const std::optional<QByteArray> input = tool::readInputFile(kCommand, a.path);
    if (!input)
        return 2;
    // Only the decode is timed; reading the file is excluded.
    const double before = tool::processorSeconds();
    const lrpt::LrptResult result =
        lrpt::decodeLrpt(std::span(reinterpret_cast<const std::uint8_t*>(input->constData()),
                                   static_cast<std::size_t>(input->size())),
                         a.kind, a.options);
    const double cpu = tool::processorSeconds() - before;
    // Soft symbols: two bytes a symbol; hard bits four symbols a byte; a CADU
    // is 8192 symbols on air.
    const double bytes = static_cast<double>(input->size());
    // For example, 1,440,000 soft bytes are 720,000 symbols, which is 10 s at 72,000 symbols/s.
    // For CADUs, the number of frames is multiplied by 8192.
    const double symbols = a.kind == lrpt::InputKind::SoftSymbols ? bytes / 2
                           : a.kind == lrpt::InputKind::HardBits  ? bytes * 4
                                                                  : bytes / lrpt::kCaduBytes * 8192;
    const double realSeconds = symbols / kSymbolRate;
    printFrameStats(result);
    std::printf("processor time %.3f s for %.2f s of signal at 72k symbols/s: %.1f x real time\n",
                cpu, realSeconds, cpu > 0 ? realSeconds / cpu : 0.0);
    std::printf("peak memory %.1f MB\n", tool::peakMegabytes());
    return 0;
}

tool::ToolCommandRegistration decodeRegistration({
    "decode-lrpt",
    "FILE [--soft|--hard|--frames] [--diff] [--interleaved] [--name SAT] [--out DIR]",
    "decodes Meteor-M LRPT soft symbols (.s), hard bits (.hard) or CADUs (.cadu) to channel PNGs "
    "and a composite",
    decodeLrptCommand,
});

// The usage shown omits --interleaved, --name and --out, which parseArgs still accepts.
tool::ToolCommandRegistration benchRegistration({
    "bench-lrpt",
    "FILE [--soft|--hard|--frames] [--diff]",
    "measures LRPT decoding: processor time against the signal's time, and peak memory",
    benchLrpt,
});

} // namespace
