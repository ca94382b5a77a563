#pragma once
// An independent reading of the Morse in an audio file: sox turns the file
// into 22050 Hz mono 16-bit samples (after the effects given, such as
// "speed 0.5"), and multimon-ng's CW decoder reads them with the dot length
// and the character silence given. The text comes back with its spaces folded.

#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace multimon {
QString DecodeMorse(const QString &audioFile, int dotMs, int charSilenceMs, const QStringList &soxEffects = {});
}

// Skips the calling test when sox or multimon-ng is missing.
#define TELVARO_DECODER_OR_SKIP()                                                                                      \
    do {                                                                                                               \
        if (QStandardPaths::findExecutable(QStringLiteral("multimon-ng")).isEmpty() ||                                 \
            QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())                                           \
            GTEST_SKIP() << "multimon-ng or sox is not installed (scripts/deps.sh installs them)";                     \
    } while (false)
