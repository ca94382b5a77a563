// The memory of a --score of two texts at the bound of 1,000,000 characters.
//
// 1. A sent text of 1,000,000 characters (five-character groups) is scored
//    both ways, as --score does (positional, aligned, the verdict lines),
//    against three copies: the same text, one slip in twenty characters, and
//    an unrelated text of the same length (the band at its widest).
// 2. Each case runs in a child process of its own; its peak resident size
//    (wait4) and its time are printed.
// Target: each case within 1 GB.

#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kChars = 1000000;
const QString kSigns = QStringLiteral("KMRSUAPTLOWI.NJEF0YV,G5/Q9ZH38B?427C1D6X");

QString Groups(std::mt19937 &random)
{
    QString text;
    text.reserve(kChars);
    std::uniform_int_distribution<int> sign(0, int(kSigns.size()) - 1);
    while (text.size() < kChars)
        text += (text.size() % 6 == 5) ? QChar(' ') : kSigns.at(sign(random));
    return text;
}

QString Slipped(const QString &sent)
{
    QString copy;
    copy.reserve(sent.size() + sent.size() / 20);
    for (qsizetype i = 0; i < sent.size(); ++i) {
        switch (i % 60) {
        case 19: break;  // dropped
        case 39:
            copy += sent.at(i);
            copy += 'E';
            break;                                              // an extra
        case 59: copy += sent.at(i) == 'T' ? 'E' : 'T'; break;  // wrong
        default: copy += sent.at(i);
        }
    }
    return copy.left(kChars);
}

void Score(const QString &sent, const QString &copy)
{
    const AnswerComparison positional = AnswerComparison::Compare(sent, copy);
    const AlignedComparison aligned = AlignedComparison::Compare(sent, copy);
    QStringList lines;
    lines << positional.message << aligned.message << aligned.VerdictLines();
    const QByteArray report = lines.join(QLatin1Char('\n')).toUtf8();
    std::fprintf(stderr, "    report %lld bytes, %s\n", static_cast<long long>(report.size()),
                 aligned.message.toLatin1().constData());
}
}  // namespace

int main()
{
    const struct {
        const char *name;
        int which;
    } cases[] = {{"the same text", 0}, {"a slip in twenty", 1}, {"an unrelated text", 2}};
    std::printf("--score of %d characters against %d\n", kChars, kChars);
    for (const auto &c : cases) {
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            std::mt19937 random(7);
            const QString sent = Groups(random);
            const QString copy = c.which == 0 ? sent : c.which == 1 ? Slipped(sent) : Groups(random);
            QElapsedTimer timer;
            timer.start();
            Score(sent, copy);
            std::printf("  %-18s %6.2f s", c.name, timer.elapsed() / 1000.0);
            std::fflush(stdout);
            ::_exit(0);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        std::printf("  peak %6.0f MB%s\n", usage.ru_maxrss / 1024.0,
                    usage.ru_maxrss < 1024L * 1024 ? "" : "  OVER 1 GB");
    }
    return 0;
}
