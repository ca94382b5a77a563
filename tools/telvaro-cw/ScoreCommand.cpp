/*
 * Scores one text file against another and prints the result. Each file is read under a size bound
 * into a text or a fault, and a fault becomes a message on stderr and an exit status. Only when
 * both texts are whole are they compared, by position and by alignment, and the two results joined
 * into one report.
 */
#include "ScoreCommand.h"

#include "material/BoundedFileRead.h"
#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"

#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {
// An empty file and a failed read both leave text empty; only fault tells them apart, so Refusal
// has to be asked before text is used.
struct PaneText {
    enum class Fault { None, CannotOpen, TooLong, CutShort };
    Fault fault = Fault::None;
    QString text;
    std::string why;  // the system's reason for CannotOpen and CutShort
};

// Characters, not UTF-16 units: a sign outside the first plane is one.
qsizetype CharCount(const QString &text)
{
    qsizetype n = 0;
    // A surrogate pair counts once, by its high half: a letter followed by an emoji is three units
    // but two characters.
    for (const QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

PaneText ReadPaneText(const std::string &path)
{
    // A UTF-8 character takes at most four bytes.
    const BoundedFileRead read =
        BoundedFileRead::Read(QString::fromLocal8Bit(path.c_str()), qint64(kMaxScoreChars) * 4);
    PaneText pane;
    switch (read.status) {
    case BoundedFileRead::Status::Whole: break;
    case BoundedFileRead::Status::TooLarge: pane.fault = PaneText::Fault::TooLong; return pane;
    case BoundedFileRead::Status::CannotOpen:
        pane.fault = PaneText::Fault::CannotOpen;
        // Copied into a string at once, since a later strerror call may overwrite its buffer.
        pane.why = std::strerror(read.errorNumber);
        return pane;
    case BoundedFileRead::Status::ReadError:
        pane.fault = PaneText::Fault::CutShort;
        pane.why = std::strerror(read.errorNumber);
        return pane;
    }
    QString text = QString::fromUtf8(read.bytes);
    // Done before the chop: "K\r\n" becomes "K\n", then "K". Chopping first would leave a stray
    // CR.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // The byte bound alone is too wide: 1,500,000 ASCII letters pass its 4,000,000 bytes and are
    // refused here.
    if (CharCount(text) > kMaxScoreChars) {
        pane.fault = PaneText::Fault::TooLong;
        return pane;
    }
    pane.text = std::move(text);
    return pane;
}

// The status for a file that cannot be scored, with its message; 0 when it can.
int Refusal(const PaneText &pane, const std::string &path)
{
    switch (pane.fault) {
    case PaneText::Fault::None: return 0;
    case PaneText::Fault::CannotOpen:
        std::fprintf(stderr, "telvaro-cw: cannot read %s: %s\n", path.c_str(), pane.why.c_str());
        return 1;
    case PaneText::Fault::TooLong:
        std::fprintf(stderr, "telvaro-cw: %s is longer than %d characters; --score takes at most %d a file\n",
                     path.c_str(), kMaxScoreChars, kMaxScoreChars);
        return 2;
    case PaneText::Fault::CutShort:
        std::fprintf(stderr, "telvaro-cw: %s could not be read to its end: %s\n", path.c_str(), pane.why.c_str());
        return 1;
    }
    return 1;
}
}  // namespace

QString ScoreReport(const QString &sent, const QString &copy)
{
    const AnswerComparison positional = AnswerComparison::Compare(sent, copy);
    const AlignedComparison aligned = AlignedComparison::Compare(sent, copy);
    const QString nothing = QStringLiteral("not scored (nothing typed or nothing sent)");
    QStringList lines;
    lines << QStringLiteral("positional: ") + (positional.scored ? positional.message : nothing);
    lines << QStringLiteral("aligned: ") + (aligned.scored ? aligned.message : nothing);
    lines << aligned.VerdictLines();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int PrintScore(const std::string &sentFile, const std::string &copyFile)
{
    const PaneText sent = ReadPaneText(sentFile);
    // Status 0 reads as false and lets the run go on; a refused first file returns before the
    // second is opened.
    if (const int status = Refusal(sent, sentFile))
        return status;
    const PaneText copy = ReadPaneText(copyFile);
    if (const int status = Refusal(copy, copyFile))
        return status;
    const QByteArray report = ScoreReport(sent.text, copy.text).toUtf8();
    // Written by length, so a NUL character in the report would not end it early.
    std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
    return 0;
}
