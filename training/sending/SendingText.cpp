// The list's items map to free keying (0), the lesson (1) and the word files
// (2 on). An empty group drawn for a lesson adds nothing: a learner keying
// from the page has no use for a double space.
#include "training/sending/SendingText.h"

#include "training/DrawIndex.h"
#include "training/LessonCharSets.h"

// The choice is kept by position, not by file name. With three files the last valid index is 4, so
// a choice of 5 left from a longer list falls back to free keying. _nextWord is left alone: a file
// listed again under the same name goes on where it stopped.
void SendingText::SetWordFiles(QList<WordFile> files)
{
    _files = std::move(files);
    if (_iChosen > 1 + _files.size())
        _iChosen = 0;
}

QStringList SendingText::Items() const
{
    QStringList items{QString::fromLatin1(kFreeKeyingItem), QString::fromLatin1(kLessonItem)};
    for (const WordFile &file : _files)
        items << QString::fromLatin1(kWordsItem).arg(file.name);
    return items;
}

void SendingText::Choose(int index)
{
    _iChosen = index >= 0 && index < 2 + _files.size() ? index : 0;
}

QString SendingText::Draw(const LessonCharSets &charSets, int lessonIndex, int charMode, ProgressSource *source)
{
    *source = ProgressSource();
    const std::function<int(int)> draw = _drawIndex ? _drawIndex : std::function<int(int)>(DrawIndex);
    if (_iChosen == 1) {
        *source = ProgressSource::Lesson(lessonIndex, charMode);
        return LessonGroups(charSets.Pool(lessonIndex, charMode), kLessonGroups, draw);
    }
    if (_iChosen < 2 || _iChosen - 2 >= _files.size())
        return QString();
    const WordFile &file = _files[_iChosen - 2];
    const QStringList words = _readWords ? _readWords(file.path) : QStringList();
    if (words.isEmpty())
        return QString();
    *source = ProgressSource::File(ProgressSource::kWords, file.name);
    // Places are held by file name, so two listed files with the same name share one.
    int next = _nextWord.value(file.name, 0);
    QString text = TakeWords(words, &next, kWordCount);
    _nextWord[file.name] = next;
    return text;
}

QString SendingText::LessonGroups(const std::vector<int32_t> &pool, int groups,
                                  const std::function<int(int)> &drawIndex)
{
    QString text;
    if (pool.empty())
        return text;
    // A draw that never yields a group (a broken source) still ends.
    for (int made = 0, tries = 0; made < groups && tries < 100 * groups; ++tries) {
        // A drawn length of 0 is skipped but costs a try, which leaves groups of 1 to 9. Six
        // groups allow at most 600 tries.
        const int length = drawIndex(10);
        if (length <= 0)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        for (int i = 0; i < length; ++i) {
            const char32_t code = static_cast<char32_t>(pool[static_cast<std::size_t>(drawIndex(int(pool.size())))]);
            text += QString::fromUcs4(&code, 1);
        }
        ++made;
    }
    return text;
}

// From place 6 of 10 words, a count of 8 takes words 6 to 9, then 0 to 3, and leaves *next at 4. A
// list of 5 words gives 5, not 8, so no entry is taken twice in one text.
QString SendingText::TakeWords(const QStringList &words, int *next, int count)
{
    if (words.isEmpty() || count <= 0)
        return QString();
    // A stored place can lie past the end once the file has become shorter; reading then restarts
    // at the first word.
    int at = *next >= 0 && *next < words.size() ? *next : 0;
    QStringList taken;
    for (int i = 0; i < count && i < words.size(); ++i) {
        taken << words[at];
        at = (at + 1) % int(words.size());
    }
    *next = at;
    return taken.join(QLatin1Char(' '));
}
