// Real Meteor-M recordings, read where the station's test data lie. Each must
// give at least what an open decoder gets from it: frames that pass
// Reed-Solomon, whole packets and picture rows per channel.

#include "lrpt/lrpt_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

struct RealFile {
    const char* name;
    lrpt::InputKind kind;
    bool differential;
    int goodFrames;
    int corrected; // -1: not checked
    int packets;
    std::map<int, int> rows; // APID -> rows with data
};

std::optional<std::vector<std::uint8_t>> readTestFile(const char* name) {
    std::ifstream file(std::string(KELMORTH_LRPT_TESTDATA_DIR) + "/" + name, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void PrintTo(const RealFile& f, std::ostream* os) {
    *os << f.name;
}

class LrptRealData : public testing::TestWithParam<RealFile> {};

TEST_P(LrptRealData, GivesAtLeastTheOpenDecodersFigures) {
    const RealFile& f = GetParam();
    const auto input = readTestFile(f.name);
    if (!input)
        GTEST_SKIP() << KELMORTH_LRPT_TESTDATA_DIR << "/" << f.name
                     << " is absent: the real LRPT recordings are not on this machine";
    const lrpt::LrptResult r = lrpt::decodeLrpt(*input, f.kind, {.differential = f.differential});
    EXPECT_GE(r.frames.found - r.frames.lost, f.goodFrames);
    if (f.corrected >= 0)
        EXPECT_EQ(r.frames.corrected, f.corrected);
    EXPECT_GE(r.packets.packets, f.packets);
    EXPECT_EQ(r.packets.badApid + r.packets.badLength + r.packets.badPointer, 0);
    std::map<int, int> rows;
    for (const auto& picture : r.pictures) {
        rows[picture.apid] = picture.rowsWithData();
        EXPECT_EQ(picture.pixels.size(),
                  static_cast<std::size_t>(picture.rows) * lrpt::kPictureWidth);
    }
    ASSERT_EQ(rows.size(), f.rows.size());
    for (const auto& [apid, least] : f.rows)
        EXPECT_GE(rows[apid], least) << "APID " << apid;
}

// The open decoder's packet counts for the CADU files include packets stitched
// across frames the VC counter shows missing (1 and 24); those are dropped
// here, and with them one strip of APID 67 in the N2-3 pass (943 rows there).
INSTANTIATE_TEST_SUITE_P(
    Files, LrptRealData,
    testing::Values(
        RealFile{"m2_72k_qpsk_soft.s",
                 lrpt::InputKind::SoftSymbols,
                 false,
                 58,
                 -1,
                 235,
                 {{64, 40}, {65, 48}, {68, 48}}},
        RealFile{
            "m2_72k_qpsk_iqswap_soft.s", lrpt::InputKind::SoftSymbols, false, 1, 0, 1, {{65, 0}}},
        RealFile{"m2-2_72k_oqpsk_diff.hard",
                 lrpt::InputKind::HardBits,
                 true,
                 8,
                 4,
                 42,
                 {{64, 8}, {65, 8}, {66, 8}}},
        // Differential coding and the 80k interleaving found without being asked
        // for. The open decoder's figures for the 80k file are with 3 MB of
        // padding after it; its interleaving spreads the start over bits sent
        // before the recording began, and those frames are decoded here too.
        RealFile{"m2-2_72k_oqpsk_diff.hard",
                 lrpt::InputKind::HardBits,
                 false,
                 8,
                 4,
                 42,
                 {{64, 8}, {65, 8}, {66, 8}}},
        RealFile{"m2-2_80k_oqpsk_interleaved_diff_soft.s",
                 lrpt::InputKind::SoftSymbols,
                 false,
                 22,
                 -1,
                 87,
                 {{64, 32}, {65, 32}, {66, 24}}},
        RealFile{"m2_72k_frames.cadu",
                 lrpt::InputKind::Cadus,
                 false,
                 886,
                 0,
                 3464,
                 {{64, 648}, {65, 640}, {68, 648}}},
        RealFile{"m2-3_2026-02-14_frames.cadu",
                 lrpt::InputKind::Cadus,
                 false,
                 1213,
                 72,
                 4819,
                 {{64, 928}, {65, 944}, {67, 936}}}),
    [](const testing::TestParamInfo<RealFile>& info) {
        std::string name = info.param.name;
        if (info.param.differential)
            name += "_asked_differential";
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
