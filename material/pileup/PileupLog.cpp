// PileupLog: the checked figures of a run and its Cabrillo and ADIF files.
//
// 1. Every text written is ASCII: characters outside 32..126 become '?', so
//    the files stay readable by any log checker.
// 2. Times are UTC, from the contact's loggedAtMs.
// 3. A leading report in an exchange ("599", "5NN", "5N9") is found by its
//    form: a digit 1-5 and two more digits or N.

#include "material/pileup/PileupLog.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Each UTF-16 unit is replaced by one '?', so the length does not change. Tabs and line breaks are
// replaced too, which keeps a line break in a field from splitting a line of the file.
QString Ascii(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 32 || c.unicode() > 126)
            c = QChar('?');
    return out;
}

// Ascii runs first, so only real blanks part the words: a tab has already become '?' and stays
// inside its word. The upper case made here is what lets the report pattern look for a capital N
// alone.
QStringList Words(const QString &text)
{
    return Ascii(text).toUpper().split(QChar(' '), Qt::SkipEmptyParts);
}

bool IsLeadingReport(const QString &word)
{
    // Takes 599, 5NN and 5N9 but not 500, as a zero does not match in the last two places.
    static const QRegularExpression report(QStringLiteral("^[1-5][1-9N][1-9N]$"));
    return report.match(word).hasMatch();
}

// The words of an exchange in Cabrillo columns: a leading report in 3, the
// rest in 6 each.
QString CabrilloExchange(const QString &exchange)
{
    const QStringList words = Words(exchange);
    QString out;
    for (int i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += QChar(' ');
        // Only the first word can be a report: in "5NN 599" the second word still gets 6 columns.
        // Words longer than their column are not cut.
        out += words[i].leftJustified(i == 0 && IsLeadingReport(words[i]) ? 3 : 6);
    }
    return out;
}

// "5NN 012" gives "599". An exchange that starts with anything else gives an empty string, which
// Adif takes as no report.
QString LeadingReport(const QString &exchange)
{
    const QStringList words = Words(exchange);
    if (words.isEmpty() || !IsLeadingReport(words.first()))
        return {};
    return QString(words.first()).replace(QChar('N'), QChar('9'));
}

QDateTime Utc(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QString AdifField(const char *name, const QString &value)
{
    // The length is taken from the converted text, so it matches the bytes written: CALL with
    // K7ABC gives "<CALL:5>K7ABC". The text is filled in last, so a "%1" inside it is not taken
    // for a place marker.
    const QString text = Ascii(value);
    return QStringLiteral("<%1:%2>%3").arg(QLatin1String(name)).arg(text.size()).arg(text);
}

}  // namespace

void PileupLog::Add(PileupContact contact)
{
    _contacts.append(std::move(contact));
}

// A contact is busted at most once, but not-in-log is counted apart. A busted call that is also
// missing from the other log adds to both, so the faults can add up to more than the contacts.
PileupLog::Summary PileupLog::Summarise(int runSeconds) const
{
    Summary summary;
    for (const PileupContact &contact : _contacts) {
        ++summary.contacts;
        if (contact.callRight && contact.exchangeRight && contact.inTheirLog)
            ++summary.correct;
        if (!contact.callRight)
            ++summary.bustedCalls;
        else if (!contact.exchangeRight)
            ++summary.bustedExchanges;
        if (!contact.inTheirLog)
            ++summary.notInLog;
    }
    // 30 contacts in 600 seconds give 180 per hour.
    summary.ratePerHour = runSeconds > 0 ? summary.contacts * 3600.0 / runSeconds : 0.0;
    return summary;
}

PileupRunRecord PileupLog::ToRecord(int64_t startedAtSec, int runSeconds, const QString &exchangeName, int activity,
                                    int speedWpm) const
{
    // The counts come from Summarise, as in the Cabrillo file, so the two agree for the same log.
    const Summary summary = Summarise(runSeconds);
    PileupRunRecord record;
    record.startedAtSec = startedAtSec;
    record.seconds = runSeconds;
    record.exchange = exchangeName;
    record.activity = activity;
    record.speedWpm = speedWpm;
    record.contacts = summary.contacts;
    record.correct = summary.correct;
    record.bustedCalls = summary.bustedCalls;
    record.bustedExchanges = summary.bustedExchanges;
    return record;
}

QString PileupLog::CabrilloBand(int frequencyKHz)
{
    struct Band {
        int lowKHz, highKHz;
        const char *name;
    };
    // Both edges belong to the band: 14000 and 14350 are both 20M, while 10120 lies in no row and
    // gives ALL.
    static constexpr Band kBands[] = {
        {1800, 2000, "160M"},   {3500, 4000, "80M"},     {7000, 7300, "40M"},     {14000, 14350, "20M"},
        {21000, 21450, "15M"},  {28000, 29700, "10M"},   {50000, 54000, "6M"},    {70000, 71000, "4M"},
        {144000, 148000, "2M"}, {222000, 225000, "222"}, {420000, 450000, "432"}, {902000, 928000, "902"},
    };
    for (const Band &band : kBands)
        if (frequencyKHz >= band.lowKHz && frequencyKHz <= band.highKHz)
            return QLatin1String(band.name);
    return QStringLiteral("ALL");
}

QString PileupLog::Cabrillo(const QString &myCall, const QString &contestName, int frequencyKHz) const
{
    const QString eol = QStringLiteral("\r\n");
    const QString me = Ascii(myCall).toUpper().remove(QChar(' '));
    // The run length can be 0 here, because only the rate depends on it and the file does not show
    // the rate.
    const Summary summary = Summarise(0);
    QString out;
    out += QStringLiteral("START-OF-LOG: 3.0") + eol;
    out += QStringLiteral("CREATED-BY: Telvaro") + eol;
    out += QStringLiteral("CALLSIGN: ") + me + eol;
    out +=
        QStringLiteral("CONTEST: ") + Ascii(contestName).toUpper().simplified().replace(QChar(' '), QChar('-')) + eol;
    out += QStringLiteral("CATEGORY-OPERATOR: SINGLE-OP") + eol;
    out += QStringLiteral("CATEGORY-BAND: ") + CabrilloBand(frequencyKHz) + eol;
    out += QStringLiteral("CATEGORY-MODE: CW") + eol;
    const auto count = [](int n, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    out += QStringLiteral("SOAPBOX: Pileup practice: %1, %2 correct, %3, %4, %5 not in log")
               .arg(count(summary.contacts, "contact", "contacts"))
               .arg(summary.correct)
               .arg(count(summary.bustedCalls, "busted call", "busted calls"),
                    count(summary.bustedExchanges, "busted exchange", "busted exchanges"))
               .arg(summary.notInLog) +
           eol;
    for (const PileupContact &contact : _contacts) {
        const QDateTime at = Utc(contact.loggedAtMs);
        // The six texts are filled in by one call, so a '%' with a digit in a typed exchange stays
        // as it is and does not swallow a later value.
        QString line = QStringLiteral("QSO: %1 CW %2 %3 %4 %5 %6 %7")
                           .arg(frequencyKHz, 5)
                           .arg(at.toString(QStringLiteral("yyyy-MM-dd")), at.toString(QStringLiteral("HHmm")),
                                me.leftJustified(13), CabrilloExchange(contact.mySent),
                                Ascii(contact.call).toUpper().simplified().remove(QChar(' ')).leftJustified(13),
                                CabrilloExchange(contact.exchange));
        // The last exchange is padded to its column width, so the blanks at the end of the line
        // are dropped.
        while (line.endsWith(QChar(' ')))
            line.chop(1);
        out += line + eol;
    }
    out += QStringLiteral("END-OF-LOG:") + eol;
    return out;
}

QString PileupLog::Adif(const QString &myCall) const
{
    const QString eol = QStringLiteral("\r\n");
    const QString me = Ascii(myCall).toUpper().remove(QChar(' '));
    // Plain text comes first, since ADIF readers take a file that starts with '<' as one without a
    // header.
    QString out = QStringLiteral("Telvaro pileup practice log") + eol;
    out += AdifField("ADIF_VER", QStringLiteral("3.1.4")) + QChar(' ') +
           AdifField("PROGRAMID", QStringLiteral("Telvaro")) + QChar(' ') + QStringLiteral("<EOH>") + eol;
    for (const PileupContact &contact : _contacts) {
        const QDateTime at = Utc(contact.loggedAtMs);
        QStringList fields;
        fields << AdifField("CALL", contact.call.toUpper().simplified().remove(QChar(' ')))
               << AdifField("QSO_DATE", at.toString(QStringLiteral("yyyyMMdd")))
               << AdifField("TIME_ON", at.toString(QStringLiteral("HHmmss"))) << AdifField("MODE", QStringLiteral("CW"))
               << AdifField("STATION_CALLSIGN", me);
        const QString rstSent = LeadingReport(contact.mySent);
        const QString rstReceived = LeadingReport(contact.exchange);
        if (!rstSent.isEmpty())
            fields << AdifField("RST_SENT", rstSent);
        if (!rstReceived.isEmpty())
            fields << AdifField("RST_RCVD", rstReceived);
        fields << AdifField("STX_STRING", contact.mySent.toUpper().simplified())
               << AdifField("SRX_STRING", contact.exchange.toUpper().simplified());
        // A wrong call hides a wrong exchange, as in Summarise, but a missing log entry is added
        // to either: "wrong exchange, sent 5NN 012; not in their log".
        QStringList faults;
        if (!contact.callRight)
            faults << (contact.trueCall.isEmpty() ? QStringLiteral("busted call, no station had it")
                                                  : QStringLiteral("busted call, was ") + contact.trueCall.toUpper());
        else if (!contact.exchangeRight)
            faults << QStringLiteral("wrong exchange, sent ") + contact.trueExchange.toUpper().simplified();
        if (!contact.inTheirLog)
            faults << QStringLiteral("not in their log");
        if (!faults.isEmpty())
            fields << AdifField("COMMENT", faults.join(QStringLiteral("; ")));
        out += fields.join(QChar(' ')) + QStringLiteral(" <EOR>") + eol;
    }
    return out;
}
