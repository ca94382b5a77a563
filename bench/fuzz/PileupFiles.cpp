// Fuzzes the exchange file and call list parsers. The input is read as UTF-8
// text by both. A refused file must give one message naming the file and a
// line of the text; an accepted exchange must give draws and an own exchange
// that are checked as right against themselves; an accepted call list holds
// only plausible calls, each once.

#include "material/pileup/CallList.h"
#include "material/pileup/ExchangeRules.h"

#include <QSet>
#include <cstdlib>

namespace {
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckMessage(const QString &error, const QString &file, const QString &text)
{
    const QString head = file + QStringLiteral(", line ");
    Check(error.startsWith(head));
    const int comma = error.indexOf(QLatin1Char(':'), head.size());
    Check(comma > head.size());
    bool ok = false;
    const int line = error.mid(head.size(), comma - head.size()).toInt(&ok);
    Check(ok && line >= 1 && line <= text.count(QLatin1Char('\n')) + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    QString error;
    const std::optional<ExchangeRules> rules = ExchangeRules::Parse(text, QStringLiteral("f.exchange"), &error);
    if (!rules) {
        CheckMessage(error, QStringLiteral("f.exchange"), text);
    } else {
        Check(!rules->Name().isEmpty());
        Check(rules->Fields().size() >= 1 && rules->Fields().size() <= ExchangeRules::kMaxFields);
        const QString mine = rules->Mine(static_cast<int>(size));
        Check(rules->Matches(mine, mine));
        std::mt19937 random(static_cast<unsigned>(size));
        for (int serial = 1; serial < 2000; serial += 211) {
            const QString drawn = rules->Draw(random, serial);
            Check(drawn.split(QLatin1Char(' ')).size() == rules->Fields().size());
            Check(rules->Matches(drawn, drawn.toLower()));
        }
    }

    error.clear();
    const std::optional<QStringList> calls = calllist::Parse(text, QStringLiteral("c.txt"), &error);
    if (!calls) {
        CheckMessage(error, QStringLiteral("c.txt"), text);
    } else {
        Check(!calls->isEmpty());
        Check(QSet<QString>(calls->begin(), calls->end()).size() == calls->size());
        for (const QString &call : *calls)
            Check(calllist::IsPlausibleCall(call));
    }
    return 0;
}
