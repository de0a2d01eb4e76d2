// Hostile LRPT frames after Reed-Solomon (a frame that passes its check can
// still carry a satellite's or a spoofer's nonsense): every 1020 bytes are a
// frame, through packet reassembly, MSU-MR decompression and picture placement.

#include "lrpt/msumr_image.h"
#include "lrpt/packet_demux.h"

#include <algorithm>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lrpt::PacketDemux demux;
    lrpt::PictureAssembler assembler;
    for (std::size_t at = 0; at < size; at += lrpt::kFrameBytes) {
        lrpt::Frame frame;
        frame.ok = true;
        const std::size_t take = std::min<std::size_t>(lrpt::kFrameBytes, size - at);
        std::copy_n(data + at, take, frame.bytes.begin());
        for (const lrpt::Packet& packet : demux.push(frame))
            assembler.push(packet);
    }
    // The whole input as one image packet's data too, for the Huffman decoder.
    (void)lrpt::decodeImagePacket(lrpt::kFirstImageApid, std::span(data, size));
    (void)assembler.pictures();
    return 0;
}
