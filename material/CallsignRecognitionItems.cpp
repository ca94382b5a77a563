/*
 * Loads a callsign list once, on construction, trimmed and upper-cased, and then hands out one
 * entry per draw. Duplicates keep their separate places in the list.
 */
#include "material/CallsignRecognitionItems.h"

#include "material/CallsignSender.h"
#include "training/DrawIndex.h"
#include "training/progress/SessionRecord.h"

CallsignRecognitionItems::CallsignRecognitionItems(const QString &path)
{
    const QString file = path.isEmpty() ? QString::fromLatin1(CallsignSender::kCallsignFile) : path;
    const QStringList all = CallsignSender::LoadCallsigns(file, &_bCutShort);
    if (_bCutShort)
        return;
    for (const QString &call : all) {
        const QString c = call.trimmed().toUpper();
        if (!c.isEmpty())
            _calls << c;
    }
}

QString CallsignRecognitionItems::Next()
{
    // Answered before DrawIndex, which is thus not asked to pick from zero entries.
    if (_calls.isEmpty())
        return QString();
    return _calls.at(DrawIndex(int(_calls.size())));
}

QString CallsignRecognitionItems::SourceName() const
{
    return QString::fromLatin1(ProgressSource::kCalls);
}
