/*
 * Cleans a word list once, at construction, then draws from it at random without removing
 * anything, so a word listed twice comes up twice as often.
 */
#include "material/WordRecognitionItems.h"

#include "material/PracticeFileLists.h"
#include "training/DrawIndex.h"
#include "training/progress/SessionRecord.h"

WordRecognitionItems::WordRecognitionItems(const QString &path)
{
    const QStringList words = PracticeFileLists::ReadWordsChecked(path, &_bCutShort);
    // The assignment replaces the whole object, flag included, so a failed read skips it and keeps
    // its flag with no words.
    if (!_bCutShort)
        *this = WordRecognitionItems(words);
}

WordRecognitionItems::WordRecognitionItems(const QStringList &words)
{
    for (const QString &word : words) {
        const QString w = word.trimmed().toUpper();
        if (!w.isEmpty())
            _words << w;
    }
}

QString WordRecognitionItems::Next()
{
    if (_words.isEmpty())
        return QString();
    return _words.at(DrawIndex(int(_words.size())));
}

QString WordRecognitionItems::SourceName() const
{
    return QString::fromLatin1(ProgressSource::kWords);
}
