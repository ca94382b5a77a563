/*
 * Scores a copy made elsewhere against the sent text without opening the window. Each file becomes
 * the text a pane would hold, both texts go through the positional and the aligned comparison, and
 * the joined report goes to standard output as UTF-8. Both files are read before anything is
 * printed, so one that cannot be read leaves standard output empty.
 */
#include "ScoreCommand.h"

#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace {
std::optional<QString> ReadPaneText(const std::string &path)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    // Must come before the trailing break is dropped: a final CR LF then counts as one break and
    // goes whole.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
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
    // Adds nothing for an unscored pair, which has no steps.
    lines << aligned.VerdictLines();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int PrintScore(const std::string &sentFile, const std::string &copyFile)
{
    const std::optional<QString> sent = ReadPaneText(sentFile);
    if (!sent) {
        std::fprintf(stderr, "telvaro-cw: cannot read %s\n", sentFile.c_str());
        return 1;
    }
    const std::optional<QString> copy = ReadPaneText(copyFile);
    if (!copy) {
        std::fprintf(stderr, "telvaro-cw: cannot read %s\n", copyFile.c_str());
        return 1;
    }
    const QByteArray report = ScoreReport(*sent, *copy).toUtf8();
    std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
    return 0;
}
