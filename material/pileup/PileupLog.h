#pragma once
// PileupLog: the log of one pileup run, its figures and its files.
//
// 1. Contacts are kept in the order they are logged.
// 2. Summarise counts: contacts; correct ones (right call, right exchange and
//    in the other station's log); busted calls (wrong call); busted exchanges
//    (right call, wrong exchange: a busted call is not counted twice);
//    not-in-log ones; and contacts per hour of the run (0 for no time).
// 3. ToRecord gives the progress store's record of the run.
// 4. Cabrillo writes a Cabrillo 3.0 log: the header (START-OF-LOG: 3.0,
//    CALLSIGN, CONTEST in upper case with '-' for blanks, CATEGORY-BAND from
//    the frequency, CATEGORY-MODE: CW, a SOAPBOX line with the checked
//    figures), one QSO: line per contact, END-OF-LOG:. QSO: lines hold the
//    frequency in kHz right-aligned in 5 columns, CW, the UTC date and time,
//    the calls left-aligned in 13 columns, and each exchange word
//    left-aligned in 6 columns (a leading report in 3). Lines end in CR LF.
// 5. Adif writes an ADIF 3.1.4 .adi file: a header line, ADIF_VER,
//    PROGRAMID, <EOH>; then per contact CALL, QSO_DATE,
//    TIME_ON, MODE CW, STATION_CALLSIGN, RST_SENT / RST_RCVD (a leading
//    report, cut letters read back), STX_STRING / SRX_STRING (the whole
//    exchanges) and, for a contact that is not right, a COMMENT saying
//    why, then <EOR>. Lengths count characters; text is ASCII (other
//    characters become '?').

#include "material/pileup/PileupContact.h"
#include "training/progress/PileupRunRecord.h"

#include <QList>
#include <QString>
#include <cstdint>

class PileupLog {
public:
    struct Summary {
        int contacts = 0, correct = 0, bustedCalls = 0, bustedExchanges = 0, notInLog = 0;
        double ratePerHour = 0.0;
        bool operator==(const Summary &other) const = default;
    };

    void Add(PileupContact contact);
    const QList<PileupContact> &Contacts() const { return _contacts; }
    void Clear() { _contacts.clear(); }

    Summary Summarise(int runSeconds) const;
    PileupRunRecord ToRecord(int64_t startedAtSec, int runSeconds, const QString &exchangeName, int activity,
                             int speedWpm) const;
    QString Cabrillo(const QString &myCall, const QString &contestName, int frequencyKHz) const;
    QString Adif(const QString &myCall) const;

    // The Cabrillo band of a frequency ("20M"), "ALL" outside the bands.
    static QString CabrilloBand(int frequencyKHz);

private:
    QList<PileupContact> _contacts;
};
