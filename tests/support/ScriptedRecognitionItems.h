#pragma once
// An item source for Instant Recognition that gives a fixed list of items in
// order, then nothing (the practice then ends).

#include "training/recognition/IRecognitionItems.h"

#include <QStringList>

class ScriptedRecognitionItems : public IRecognitionItems {
public:
    explicit ScriptedRecognitionItems(QStringList items, int lesson = 2) : _items(std::move(items)), _iLesson(lesson) {}
    QString Next() override { return _next < _items.size() ? _items.at(_next++) : QString(); }
    QString SourceName() const override { return QStringLiteral("lesson"); }
    int Lesson() const override { return _iLesson; }
    void Learn(const AnswerRecord &answer) override { learned.append(answer); }

    QList<AnswerRecord> learned;

private:
    QStringList _items;
    qsizetype _next = 0;
    int _iLesson;
};
