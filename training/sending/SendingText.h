#pragma once
// The text a learner may be given to key in sending practice.
//
// 1. The "Text to Send" list offers, in this order: no text (free keying, the
//    first item and the choice at every start), the characters of the
//    current lesson, and one item per word file.
// 2. Draw makes the text when sending practice starts: a lesson's characters
//    are drawn as the lesson draws them (groups of 1 to 9 characters of the
//    lesson's pool, every entry alike) for kLessonGroups groups; a word file
//    gives its next kWordCount words in file order, upper-cased, and the
//    following practice goes on where this one stopped (back to the first
//    word after the last). The words are read by the reader the caller
//    gives (SetWordReader), so this wing needs no file format of its own.
// 3. The text stands in the upper pane and the decoded copy grows in the
//    lower pane, so Compare Text scores the copy against it exactly as it
//    scores receiving. When practice ends the same comparison is made of the
//    decoder's copy for the progress record (SessionRecord::FromSending).
// 4. The list can be changed only while sending practice is off and no
//    sender runs, so the text on screen always belongs to the practice.

#include "training/progress/SessionRecord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class LessonCharSets;

class SendingText {
public:
    static constexpr const char *kFreeKeyingItem = "No Text (free keying)";
    static constexpr const char *kLessonItem = "Lesson Characters";
    static constexpr const char *kWordsItem = "Words: %1";
    static constexpr int kLessonGroups = 6;
    static constexpr int kWordCount = 8;

    struct WordFile {
        QString name;  // as listed, no folder
        QString path;
    };

    // The word files the list offers, in list order.
    void SetWordFiles(QList<WordFile> files);
    // The list's items, in order.
    QStringList Items() const;
    // Chooses an item by its index; an index outside the list chooses free keying.
    void Choose(int index);
    int Chosen() const { return _iChosen; }
    bool HasText() const { return _iChosen > 0; }

    // The list may be changed now.
    static bool ListEnabled(bool practiceOn, bool senderRunning) { return !practiceOn && !senderRunning; }

    // Makes the text of the chosen item; empty for free keying and for a word
    // file without words. *source says what the text came from.
    QString Draw(const LessonCharSets &charSets, int lessonIndex, int charMode, ProgressSource *source);

    // The rules of Draw on their own. drawIndex(n) gives an index below n.
    static QString LessonGroups(const std::vector<int32_t> &pool, int groups, const std::function<int(int)> &drawIndex);
    // `count` words from *next on, wrapping to the first; *next moves past them.
    static QString TakeWords(const QStringList &words, int *next, int count);
    // Reads a word file's words, upper-cased, in file order (empty when it
    // cannot be read). Given by the caller, which knows the practice files
    // (PracticeFileLists::ReadWords); without one a word file gives no text.
    using WordReader = std::function<QStringList(const QString &path)>;
    void SetWordReader(WordReader readWords) { _readWords = std::move(readWords); }

    // Replaces the random draw (tests).
    void SetDrawIndex(std::function<int(int)> drawIndex) { _drawIndex = std::move(drawIndex); }

private:
    QList<WordFile> _files;
    QMap<QString, int> _nextWord;  // by file name: the word the next text starts with
    int _iChosen = 0;
    std::function<int(int)> _drawIndex;
    WordReader _readWords;
};
