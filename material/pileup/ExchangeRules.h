#pragma once
// The exchange of a pileup run: what each calling station sends after its
// call, read from a small text file the learner can write.
//
// 1. An exchange file ("Exchange Files/<anything>.exchange" in the practice
//    folder) is UTF-8 text, one statement a line; '#' starts a comment to the
//    line's end, blank lines are skipped, case does not matter:
//        exchange RST and serial number
//        field rst cut N
//        field serial cut T N
//    The first statement names the exchange; each "field" line adds the next
//    field of the exchange, in sending order (1 to 8 fields).
// 2. Field kinds and their values:
//        rst     reports such as 599 579 (599 when none is given)
//        serial  the station's own serial number, no values
//        zone    numbers and ranges (1-40 when none is given): a CQ zone
//        number  numbers and ranges, e.g. 1-3999 or 5 10 20-25 (required)
//        name    words (required), e.g. BOB JOHN
//        state   words (required), e.g. MA NY ON
//        word    words (required), anything else sent as one word
//    Words use A-Z, 0-9 and '/'; numbers lie in 0..99999.
// 3. Options after the values:
//        cut LETTERS  the cut numbers callers may send for this field's
//                     digits: T or O (0), A (1), U (2), V (3), E (5), B (7),
//                     D (8), N (9); "cut TN" and "cut T N" are the same.
//                     Numbers and reports only.
//        pad N        numbers are sent with at least N digits (serial: 3).
//        mine VALUE   what the learner sends for this field (first value).
// 4. Draw gives a calling station's exchange: a report from the list, cut
//    where allowed (599 with N gives 5NN); the station's serial; a random
//    number, zone or word from the list. About half the stations cut their
//    numbers where the file allows it, the rest send them in full.
// 5. Mine gives the learner's exchange: reports cut as the file allows
//    (5NN), numbers in full (001), other fields their "mine" value.
// 6. Matches compares field by field after reading cut letters back as digits
//    (only the letters the field allows), numbers by value (7 = 007), reports
//    as digits (5NN = 599), words ignoring case; blanks do not count. A logged
//    exchange that leaves out every report field is compared on the others.
// 7. Errors name the file and the first bad line: "<file>, line N: <what>";
//    a file without statements is reported at line 1 as empty.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <random>

class ExchangeRules {
public:
    enum class Kind { Rst, Serial, Zone, Number, Name, State, Word };
    struct Field {
        Kind kind = Kind::Rst;
        QStringList words;               // name / state / word values, upper case
        QList<QPair<int, int>> numbers;  // rst / zone / number values: inclusive ranges
        QString cutLetters;              // letters allowed, e.g. "TN"
        int padDigits = 0;
        QString mine;  // empty: the first value
    };

    static constexpr int kMaxFields = 8;
    static constexpr int kMaxFileBytes = 64 * 1024;
    static constexpr const char *kFolder = "Exchange Files";
    static constexpr const char *kSuffix = ".exchange";

    static ExchangeRules Default();  // "RST and serial number"
    // Parses one exchange file's text; nullopt and *error = "<fileName>, line N:
    // <what is wrong>" when malformed or empty.
    static std::optional<ExchangeRules> Parse(const QString &text, const QString &fileName, QString *error);
    // Every *.exchange file in a folder, sorted by name; one error line per bad
    // file in *errors (a missing folder gives none).
    static QList<ExchangeRules> LoadFolder(const QString &folder, QStringList *errors);

    QString Name() const { return _name; }
    const QList<Field> &Fields() const { return _fields; }

    // What a calling station sends as its exchange ("5NN TT1").
    QString Draw(std::mt19937 &random, int serial) const;
    // The learner's own exchange for F2 ("5NN 001").
    QString Mine(int serial) const;
    // Whether the exchange as logged matches what the station sent.
    bool Matches(const QString &sent, const QString &logged) const;

    // The digit a cut letter stands for, or -1.
    static int CutDigit(QChar letter);

private:
    QString _name;
    int _nameLine = 1;  // where the file names it
    QList<Field> _fields;
};
