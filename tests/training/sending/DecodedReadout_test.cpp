/*
 * Feeds text in pieces to a DecodedReadout, with a RecordingAnnouncer collecting what is said, and
 * checks how the mode and the blanks split that text into utterances and how mode names map back
 * to modes.
 */
#include "training/sending/DecodedReadout.h"

#include "support/RecordingAnnouncer.h"

#include <gtest/gtest.h>

namespace {
// The decoder's text arrives in pieces as the silence grows; each case feeds
// its pieces, then stops (Flush), and lists what was said.
TEST(DecodedReadout, EachModeSaysWordsCharactersOrNothing)
{
    using Mode = DecodedReadout::Mode;
    // In the first row C and Q wait for the blank and come out as CQ, while K has no blank after
    // it and needs the Flush.
    const struct {
        Mode mode;
        QStringList pieces;
        QStringList said;
    } cases[] = {
        {Mode::Word, {"C", "Q", " ", "D", "E ", "K"}, {"CQ", "DE", "K"}},
        {Mode::Word, {"CQ  ", " "}, {"CQ"}},  // blanks in a row close one word
        {Mode::Word, {}, {}},
        {Mode::Character, {"C", "Q ", "DE"}, {"C", "Q", "D", "E"}},
        {Mode::Off, {"CQ ", "DE"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(DecodedReadout::ModeName(c.mode).toStdString() + " " + c.pieces.join('|').toStdString());
        // A new readout for each row, so no half word carries over from the row before.
        DecodedReadout readout;
        readout.SetMode(c.mode);
        RecordingAnnouncer said;
        for (const QString &piece : c.pieces)
            readout.Feed(piece, said);
        readout.Flush(said);
        EXPECT_EQ(said.said, c.said);
    }
}

TEST(DecodedReadout, AChangeOfModeDropsAHalfWordAndNamesReadBack)
{
    DecodedReadout readout;
    RecordingAnnouncer said;
    readout.Feed(QStringLiteral("CQ"), said);
    readout.SetMode(DecodedReadout::Mode::Character);
    // The leading blank would close CQ as a word if the change of mode had kept it.
    readout.Feed(QStringLiteral(" K"), said);
    readout.Flush(said);
    EXPECT_EQ(said.said, QStringList{QStringLiteral("K")});

    for (DecodedReadout::Mode mode :
         {DecodedReadout::Mode::Off, DecodedReadout::Mode::Word, DecodedReadout::Mode::Character})
        EXPECT_EQ(DecodedReadout::ModeFromName(DecodedReadout::ModeName(mode)), mode);
    EXPECT_EQ(DecodedReadout::ModeFromName(QStringLiteral("off")), DecodedReadout::Mode::Off);
    // An empty name and an unknown one both fall back to Word, not Off.
    EXPECT_EQ(DecodedReadout::ModeFromName(QString()), DecodedReadout::Mode::Word);
    EXPECT_EQ(DecodedReadout::ModeFromName(QStringLiteral("Loud")), DecodedReadout::Mode::Word);
}
}  // namespace
