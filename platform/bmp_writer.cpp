/*
 * Builds Windows bitmap files in memory through a ByteWriter: the 14-byte file header, the 40-byte
 * information header, for the 8-bit form the 256-entry colour table, then the pixel rows.
 * encodeBmp8 reuses bmp8Header, so both share one header layout. appendRows pads each row to a
 * four-byte multiple and writes zeros for rows the input span does not cover, so the rows written
 * add up to the image size the header records.
 */
#include "bmp_writer.h"

#include "byte_io.h"

#include <cstddef>

namespace platform {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

std::size_t paddedRow(std::size_t bytes) {
    // Rounds up to a multiple of four by adding 3 and clearing the two low bits: 5 gives 8, 8
    // stays 8, 0 stays 0.
    return (bytes + 3) & ~std::size_t{3};
}

void writeFileHeader(ByteWriter& w, std::uint32_t fileSize, std::uint32_t pixelOffset) {
    w.writeU8('B');
    w.writeU8('M');
    w.writeU32le(fileSize);
    w.writeU16le(0);
    w.writeU16le(0);
    // Offset of the first pixel byte from the start of the file; the two zero words before it are
    // reserved.
    w.writeU32le(pixelOffset);
}

// BITMAPINFOHEADER: size, width, height, planes, bit count, compression, image
// size, horizontal and vertical resolution, colours used, colours important.
void writeInfoHeader(ByteWriter& w, int width, int height, std::uint16_t bits,
                     std::uint32_t imageSize, std::int32_t pixelsPerMetre,
                     std::uint32_t coloursUsed) {
    w.writeU32le(kInfoHeaderSize);
    w.writeI32le(width);
    w.writeI32le(height);
    w.writeU16le(1);
    w.writeU16le(bits);
    // Compression 0 means plain uncompressed rows.
    w.writeU32le(0);
    w.writeU32le(imageSize);
    w.writeI32le(pixelsPerMetre);
    w.writeI32le(pixelsPerMetre);
    w.writeU32le(coloursUsed);
    w.writeU32le(0);
}

void appendRows(ByteWriter& w, std::span<const std::uint8_t> rows, std::size_t rowBytes,
                int height) {
    const std::size_t padded = paddedRow(rowBytes);
    for (int y = 0; y < height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * rowBytes;
        // A row the span does not fully cover is written whole as zeros rather than partly copied,
        // so a short or empty span still gives a file of the declared size.
        if (start + rowBytes <= rows.size())
            w.writeBytes(rows.subspan(start, rowBytes));
        else
            w.writeZeros(rowBytes);
        // Pads each row to the four-byte boundary that the header's size was computed with.
        w.writeZeros(padded - rowBytes);
    }
}

} // namespace

BmpColourTable greyColourTable() {
    BmpColourTable t;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        // Entry i holds blue, green and red all equal to i, a ramp from black at 0 to white at
        // 255.
        t[static_cast<std::size_t>(i)] = {v, v, v, 0};
    }
    return t;
}

std::vector<std::uint8_t> bmp8Header(const Bmp8Layout& layout, const BmpColourTable& colours) {
    // 14 + 40 + 256 * 4 = 1078, the colour table below having exactly 256 four-byte entries.
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 256 * 4;
    // For width 10 and height 3, each row pads to 12 bytes, so imageSize is 36 and the file size
    // 1114.
    const auto imageSize =
        static_cast<std::uint32_t>(paddedRow(static_cast<std::size_t>(layout.width)) *
                                   static_cast<std::size_t>(layout.height));
    ByteWriter w;
    writeFileHeader(w, offset + imageSize, offset);
    writeInfoHeader(w, layout.width, layout.height, 8, imageSize, layout.pixelsPerMetre,
                    layout.coloursUsed);
    for (const BmpColour& c : colours) {
        w.writeU8(c.blue);
        w.writeU8(c.green);
        w.writeU8(c.red);
        w.writeU8(c.reserved);
    }
    return w.take();
}

std::vector<std::uint8_t> encodeBmp8(const Bmp8Layout& layout, const BmpColourTable& colours,
                                     std::span<const std::uint8_t> rows) {
    ByteWriter w;
    w.writeBytes(bmp8Header(layout, colours));
    appendRows(w, rows, static_cast<std::size_t>(layout.width), layout.height);
    return w.take();
}

std::vector<std::uint8_t> encodeBmp24(int width, int height, std::span<const std::uint8_t> bgr,
                                      std::int32_t pixelsPerMetre) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const auto pixelBytes =
        static_cast<std::uint32_t>(paddedRow(rowBytes) * static_cast<std::size_t>(height));
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
    ByteWriter w;
    writeFileHeader(w, offset + pixelBytes, offset);
    // The 24-bit form has no colour table and records 0 as image size, which uncompressed bitmaps
    // allow; the file size still counts padded rows, so width 5 gives 15 bytes per row padded to
    // 16.
    writeInfoHeader(w, width, height, 24, 0, pixelsPerMetre, 0);
    appendRows(w, bgr, rowBytes, height);
    return w.take();
}

} // namespace platform
