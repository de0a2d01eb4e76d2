// Configuration files: the pair format, reception settings lines and what a
// damaged or hostile file does to them.

#include "app/configuration_file.h"

#include <gtest/gtest.h>

using namespace app;

TEST(ConfigurationFile, PairsSurviveAWriteAndARead) {
    const std::vector<ConfigurationPair> pairs{
        {kGeoSetsKey, "2 0 1 2 5 1"},
        {kGeoWindowKey, "10 20 430 420 0 0 0 1 1"},
        {QStringLiteral("/data/station/Image 12.DAT"), "5 5 300 300 1 0 0 0 1"},
        {kTimeDialogKey, "100 100 1"}};
    const auto back = parseConfiguration(formatConfiguration(pairs));
    ASSERT_EQ(back.size(), pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(back[i].key, pairs[i].key);
        EXPECT_EQ(back[i].value, pairs[i].value);
    }
}

TEST(ConfigurationFile, NegativeAndImpossibleNumbersNeverApply) {
    HalvexSettings s;
    s.gmsSlipValue = 7;
    applyGeoReceptionSets(s, "2 0 1 2 -20 1");
    EXPECT_EQ(s.geoSat, kGms);
    EXPECT_EQ(s.geostationaryInput, 1);
    EXPECT_EQ(s.geostationaryChannel, 2);
    EXPECT_EQ(s.gmsSlipValue, 7);
    EXPECT_EQ(s.gmsSlipEnabled, 1);

    // A satellite type that does not exist, and a line that breaks off.
    HalvexSettings p;
    applyPolarReceptionSets(p, "9 1 1 x 0 1");
    EXPECT_EQ(p.polarSat, kNoaa);
    EXPECT_EQ(p.polarInput, 1);
    EXPECT_EQ(p.delayEnabled, 1);
    EXPECT_EQ(p.delayTime, 40);
    EXPECT_EQ(p.ascendingPass, 1);
}

TEST(ConfigurationFile, AHostileFileIsReadAsFarAsItIsSound) {
    QByteArray text;
    text += "GEORXWIN\n1 2 3 4 5 6 7 8 9\n";
    text += QByteArray(100000, 'A') + "\n5 5 5\n";          // an over-long key
    text += "/pics/a.DAT\n" + QByteArray(5000, '7') + "\n"; // an over-long value
    text += "\n\n";                                         // an empty key
    text += "NOSUCHKEY\n1\n";
    text += "DIALOG_OTHER\n1 2\n";
    text += QByteArray("\0\xff\x01\n\x02\n", 6);
    text += "DIALOG_TIME\n7 8 1\n";
    text += "UNPAIRED"; // a last line without its value
    HalvexSettings s;
    const HalvexSettings before = s;
    const ConfigurationPlan plan = planConfiguration(parseConfiguration(text), s);
    ASSERT_TRUE(plan.geoWindow);
    EXPECT_EQ(*plan.geoWindow, "1 2 3 4 5 6 7 8 9");
    ASSERT_TRUE(plan.timeDialog);
    EXPECT_EQ(*plan.timeDialog, "7 8 1");
    // Unknown keys are documents to try (and fail) to open; DIALOG keys of
    // other programs are not.
    ASSERT_EQ(plan.documents.size(), 2u);
    EXPECT_EQ(plan.documents[0].key, "NOSUCHKEY");
    EXPECT_EQ(plan.documents[1].value, QString::fromLatin1("\x02"));
    EXPECT_EQ(s.geoSat, before.geoSat);

    // A file of nothing but pairs stops at the limit.
    QByteArray many;
    for (int i = 0; i < kMaxPairs + 50; ++i)
        many += "K\nV\n";
    EXPECT_EQ(parseConfiguration(many).size(), static_cast<std::size_t>(kMaxPairs));
}
