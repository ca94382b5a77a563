/*
 * Loads the callsign list once, at construction, trims and upper-cases it, and then serves random
 * entries from memory.
 */
#include "material/CallsignRecognitionItems.h"

#include "material/CallsignSender.h"
#include "training/DrawIndex.h"
#include "training/progress/SessionRecord.h"

CallsignRecognitionItems::CallsignRecognitionItems(const QString &path)
{
    const QStringList all = path.isEmpty() ? CallsignSender::LoadCallsigns() : CallsignSender::LoadCallsigns(path);
    for (const QString &call : all) {
        const QString c = call.trimmed().toUpper();
        if (!c.isEmpty())
            _calls << c;
    }
}

QString CallsignRecognitionItems::Next()
{
    // DrawIndex is asked for an index only when there is something to index; without callsigns the
    // item is an empty string.
    if (_calls.isEmpty())
        return QString();
    return _calls.at(DrawIndex(int(_calls.size())));
}

QString CallsignRecognitionItems::SourceName() const
{
    return QString::fromLatin1(ProgressSource::kCalls);
}
