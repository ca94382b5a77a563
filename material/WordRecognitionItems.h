#pragma once
// Instant Recognition's items from a word file: its words, drawn at random
// (DrawIndex), each as one text item.
//
// 1. The words are PracticeFileLists::ReadWords of the file (upper-cased,
//    in file order); a file with no words gives nothing, and the practice
//    ends at once. A file whose read fails part-way gives nothing either, and
//    CutShort tells it (the caller says so).
// 2. The source is "words"; the progress store keeps each word as the item.

#include "training/recognition/IRecognitionItems.h"

#include <QStringList>

class WordRecognitionItems : public IRecognitionItems {
public:
    explicit WordRecognitionItems(const QString &path);
    // The given words (tests, and a list already read).
    explicit WordRecognitionItems(const QStringList &words);

    QString Next() override;
    QString SourceName() const override;
    const QStringList &Words() const { return _words; }
    bool CutShort() const { return _bCutShort; }

private:
    QStringList _words;
    bool _bCutShort = false;
};
