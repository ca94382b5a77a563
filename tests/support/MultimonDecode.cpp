/*
 * Pipes sox straight into multimon-ng and returns what the decoder printed, with whitespace
 * trimmed and folded.
 */
#include "support/MultimonDecode.h"

#include <QProcess>

namespace multimon {
QString DecodeMorse(const QString &audioFile, int dotMs, int charSilenceMs, const QStringList &soxEffects)
{
    QProcess sox, multimon;
    // The pipe must be set up before either process starts.
    sox.setStandardOutputProcess(&multimon);
    sox.start(QStringLiteral("sox"),
              QStringList{audioFile, QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-c"),
                          QStringLiteral("1"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
                          QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-")} +
                  soxEffects);
    // The silence is scaled by 3/10 in whole milliseconds: 200 becomes 60, and 75 becomes 22.
    multimon.start(QStringLiteral("multimon-ng"),
                   {QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("MORSE_CW"), QStringLiteral("-d"),
                    QString::number(dotMs), QStringLiteral("-g"), QString::number(charSilenceMs * 3 / 10),
                    QStringLiteral("-y"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-")});
    // sox is awaited first because the decoder reads until its input ends; each wait lasts at most
    // 120 seconds.
    sox.waitForFinished(120000);
    multimon.waitForFinished(120000);
    return QString::fromLatin1(multimon.readAllStandardOutput()).simplified();
}
}  // namespace multimon
