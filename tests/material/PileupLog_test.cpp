// The log of a pileup run: its checked figures, the progress record, and the
// Cabrillo and ADIF files, against texts written by hand from the formats.

#include "material/pileup/PileupLog.h"

#include <gtest/gtest.h>

namespace {

// Milliseconds since 1970, while ToRecord() below takes its start in seconds. The odd seconds
// matter: 00:12:34 is cut to 0012 in the Cabrillo file but stays 001234 in the ADIF one, and
// 00:20:59 must give 0020, not round up to 0021.
constexpr int64_t k001234 = 1797379954000;  // 2026-12-16 00:12:34 UTC
constexpr int64_t k001500 = 1797380100000;  // 2026-12-16 00:15:00 UTC
constexpr int64_t k002059 = 1797380459000;  // 2026-12-16 00:20:59 UTC

// The three flags are set apart from the texts: trueExchange equals exchange even when
// exchangeRight is false. A summary that compared texts instead of reading the flags would miss
// the wrong exchange of N0A.
PileupContact Contact(const QString &call, const QString &exchange, bool callRight, bool exchangeRight, bool inTheirLog)
{
    PileupContact c;
    c.call = call;
    c.exchange = exchange;
    c.trueCall = callRight ? call : QStringLiteral("K1ABD");
    c.trueExchange = exchange;
    c.mySent = QStringLiteral("5NN 001");
    c.callRight = callRight;
    c.exchangeRight = exchangeRight;
    c.inTheirLog = inTheirLog;
    return c;
}

TEST(PileupLog, SummaryCountsEachFaultOnce)
{
    PileupLog log;
    log.Add(Contact("K1ABC", "5NN 1", true, true, true));     // right
    log.Add(Contact("W1AW", "5NN 2", true, true, true));      // right
    log.Add(Contact("K1ABX", "5NN 3", false, true, true));    // busted call
    log.Add(Contact("K1ABY", "5NN 9", false, false, false));  // busted call, so not a busted exchange too
    log.Add(Contact("N0A", "5NN 5", true, false, true));      // wrong exchange
    log.Add(Contact("DL1A", "5NN 6", true, true, false));     // not in their log
    ASSERT_EQ(log.Contacts().size(), 6);
    EXPECT_EQ(log.Contacts()[2].call, QStringLiteral("K1ABX"));

    // The faults overlap, so the counts do not add up to six: K1ABY is both a busted call and not
    // in their log, giving 2 + 2 + 1 + 2 = 7. Its exchange flag is false too, yet bustedExchanges
    // stays at 1, because a busted call is counted before the exchange is looked at.
    const PileupLog::Summary summary = log.Summarise(720);
    EXPECT_EQ(summary.contacts, 6);
    EXPECT_EQ(summary.correct, 2);
    EXPECT_EQ(summary.bustedCalls, 2);
    EXPECT_EQ(summary.bustedExchanges, 1);
    EXPECT_EQ(summary.notInLog, 2);
    EXPECT_DOUBLE_EQ(summary.ratePerHour, 30.0);  // 6 in 12 minutes

    // A run of no length has a rate of 0, not a division by zero.
    EXPECT_DOUBLE_EQ(log.Summarise(0).ratePerHour, 0.0);
    EXPECT_EQ(PileupLog().Summarise(600), PileupLog::Summary{});

    // The record takes its counts from the same contacts. It is compared whole, so a new field in
    // PileupRunRecord that ToRecord() fills must be set in expected as well.
    const PileupRunRecord record = log.ToRecord(1797379200, 720, "RST and serial number", 3, 28);
    PileupRunRecord expected;
    expected.startedAtSec = 1797379200;
    expected.seconds = 720;
    expected.exchange = "RST and serial number";
    expected.activity = 3;
    expected.speedWpm = 28;
    expected.contacts = 6;
    expected.correct = 2;
    expected.bustedCalls = 2;
    expected.bustedExchanges = 1;
    EXPECT_EQ(record, expected);
    EXPECT_DOUBLE_EQ(record.RatePerHour(), 30.0);
}

// One right contact, one busted call, one wrong exchange not in their log
// with a character ADIF cannot carry.
PileupLog ThreeContacts()
{
    PileupLog log;
    PileupContact right;
    right.loggedAtMs = k001234;
    // Lower case on purpose: both writers are expected to put calls and exchanges in capitals.
    right.call = "k1abc";
    right.exchange = "5nn tt1";
    right.trueCall = "K1ABC";
    right.trueExchange = "5NN TT1";
    right.mySent = "5NN 001";
    right.callRight = right.exchangeRight = right.inTheirLog = true;
    log.Add(right);

    PileupContact busted;
    busted.loggedAtMs = k001500;
    busted.call = "W1AW";
    busted.exchange = "5NN 2";
    busted.trueCall = "W1AX";
    busted.trueExchange = "5NN 2";
    busted.mySent = "5NN 002";
    // callRight keeps its default. The expected texts count this contact as a busted call, so that
    // default has to be false.
    busted.exchangeRight = busted.inTheirLog = true;
    log.Add(busted);

    PileupContact wrong;
    wrong.loggedAtMs = k002059;
    // The literal is split because a hex escape takes in the hex digits that follow it, so
    // "\xA4bc" would read as one escape. The two bytes are one character in UTF-8 and must come
    // out as one question mark, DL1?BC.
    wrong.call = QString::fromUtf8("dl1\xC3\xA4"
                                   "bc");
    // The double space must not survive: ADIF writes "BOB 12", six characters, and Cabrillo sets
    // the two words in its own columns.
    wrong.exchange = "BOB  12";
    wrong.trueCall = wrong.call;
    wrong.trueExchange = "BOB 13";
    wrong.mySent = "TOM 1";
    wrong.callRight = true;
    log.Add(wrong);
    return log;
}

TEST(PileupLog, CabrilloThreeDotZero)
{
    // QSO: freq(5) mo date time call(13) exchange sent, call(13) exchange
    // received; a leading report in 3 columns, other words in 6.
    const QString expected = QStringLiteral(
        "START-OF-LOG: 3.0\r\n"
        "CREATED-BY: Telvaro\r\n"
        "CALLSIGN: TEST\r\n"
        "CONTEST: TELVARO-PILEUP\r\n"
        "CATEGORY-OPERATOR: SINGLE-OP\r\n"
        "CATEGORY-BAND: 20M\r\n"
        "CATEGORY-MODE: CW\r\n"
        "SOAPBOX: Pileup practice: 3 contacts, 1 correct, 1 busted call, 1 busted exchange, 1 not in log\r\n"
        "QSO: 14025 CW 2026-12-16 0012 TEST          5NN 001    K1ABC         5NN TT1\r\n"
        "QSO: 14025 CW 2026-12-16 0015 TEST          5NN 002    W1AW          5NN 2\r\n"
        "QSO: 14025 CW 2026-12-16 0020 TEST          TOM    1      DL1?BC        BOB    12\r\n"
        "END-OF-LOG:\r\n");
    // The call and contest name go in untidy: "test" becomes TEST, and the two spaces in the
    // contest name become a single hyphen. TOM is no report, so it takes six columns where 5NN
    // takes three.
    EXPECT_EQ(ThreeContacts().Cabrillo("test", "Telvaro  pileup", 14025), expected);
}

TEST(PileupLog, CabrilloFrequencyIsRightAligned)
{
    PileupLog log;
    PileupContact c;
    c.loggedAtMs = k001234;
    c.call = "K1ABC";
    c.exchange = "599 14";
    c.mySent = "599 5";
    log.Add(c);
    const QString text = log.Cabrillo("N0A", "CQ-WW-CW", 7025);
    EXPECT_TRUE(text.contains("CATEGORY-BAND: 40M\r\n"));
    EXPECT_TRUE(text.contains("\r\nSOAPBOX: Pileup practice: 1 contact, 0 correct, ")) << text.toStdString();
    // Four digits in five columns leave two spaces after "QSO:". 599 counts as a report just as
    // 5NN does, so it takes three columns.
    EXPECT_TRUE(text.contains("\r\nQSO:  7025 CW 2026-12-16 0012 N0A           599 5      K1ABC         599 14\r\n"))
        << text.toStdString();
}

TEST(PileupLog, CabrilloBands)
{
    struct Case {
        int kHz;
        const char *band;
    };
    // 7000 and 14350 are band edges and still belong to their bands. 10110 lies outside the listed
    // bands and, like 0, falls back to ALL.
    for (const Case &c :
         {Case{1830, "160M"}, Case{3525, "80M"}, Case{7000, "40M"}, Case{14350, "20M"}, Case{21025, "15M"},
          Case{28025, "10M"}, Case{50090, "6M"}, Case{10110, "ALL"}, Case{0, "ALL"}})
        EXPECT_EQ(PileupLog::CabrilloBand(c.kHz), QString(c.band)) << c.kHz;
}

TEST(PileupLog, AdifThree)
{
    // The number in each tag is the length of its value, so a changed text needs a changed number:
    // "busted call, was W1AX" is 21 characters. A report of 5NN is written as 599 in the RST
    // fields but kept as sent in the strings. The third contact has no report and so no RST
    // fields, and its two faults share one comment, parted by a semicolon.
    const QString expected =
        QStringLiteral("Telvaro pileup practice log\r\n"
                       "<ADIF_VER:5>3.1.4 <PROGRAMID:7>Telvaro <EOH>\r\n"
                       "<CALL:5>K1ABC <QSO_DATE:8>20261216 <TIME_ON:6>001234 <MODE:2>CW <STATION_CALLSIGN:4>TEST "
                       "<RST_SENT:3>599 <RST_RCVD:3>599 <STX_STRING:7>5NN 001 <SRX_STRING:7>5NN TT1 <EOR>\r\n"
                       "<CALL:4>W1AW <QSO_DATE:8>20261216 <TIME_ON:6>001500 <MODE:2>CW <STATION_CALLSIGN:4>TEST "
                       "<RST_SENT:3>599 <RST_RCVD:3>599 <STX_STRING:7>5NN 002 <SRX_STRING:5>5NN 2 "
                       "<COMMENT:21>busted call, was W1AX <EOR>\r\n"
                       "<CALL:6>DL1?BC <QSO_DATE:8>20261216 <TIME_ON:6>002059 <MODE:2>CW <STATION_CALLSIGN:4>TEST "
                       "<STX_STRING:5>TOM 1 <SRX_STRING:6>BOB 12 "
                       "<COMMENT:45>wrong exchange, sent BOB 13; not in their log <EOR>\r\n");
    EXPECT_EQ(ThreeContacts().Adif("test"), expected);
}

TEST(PileupLog, EmptyLogStillWritesHeaders)
{
    EXPECT_EQ(PileupLog().Adif("TEST"),
              QStringLiteral("Telvaro pileup practice log\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>Telvaro <EOH>\r\n"));
    const QString cabrillo = PileupLog().Cabrillo("TEST", "X", 14025);
    EXPECT_TRUE(cabrillo.startsWith("START-OF-LOG: 3.0\r\n"));
    // With no contacts the summary line is followed directly by the end line, with no QSO line
    // between.
    EXPECT_TRUE(cabrillo.endsWith("not in log\r\nEND-OF-LOG:\r\n"));
}

}  // namespace
