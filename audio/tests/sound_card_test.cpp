#include "audio/sound_card_input.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Whatever the machine has, opening a card that is not there gives a clear
// reason at once: no card at all, or not the card chosen. No sound server, no
// device and the offscreen platform must neither hang nor crash it.
TEST(SoundCardInput, AnAbsentCardGivesAClearReasonAtOnce) {
    const bool noCards = audio::soundCards().empty();
    struct Case {
        QByteArray id;
        QString reason;
    };
    const QString none = QStringLiteral("No sound card is present to record from");
    const Case cases[] = {
        {QByteArrayLiteral("no-such-card"),
         noCards ? none : QStringLiteral("The chosen sound card is not present")},
        {QByteArray(), noCards ? none : QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const auto began = std::chrono::steady_clock::now();
        QString why;
        auto reader = audio::soundCardOpener(c.id)(&why);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
        if (c.reason.isEmpty())
            continue; // the machine has a default input: it may open or not
        EXPECT_EQ(reader, nullptr);
        EXPECT_EQ(why, c.reason);
    }
}

} // namespace
