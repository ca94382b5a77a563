#pragma once
// Compared results that could not be written yet, kept in the order they
// came and written as soon as the store takes them.
//
// 1. Add keeps a result; WriteInto writes the waiting ones in order and stops
//    at the first the store refuses (locked by another copy, a full disk),
//    which stays first in line for the next try.
// 2. What is still waiting when the program ends (Count, with the store's
//    Problem) is lost, and told. While a result waits, WaitsForSpace says
//    whether a full disk is the reason (the window says that once).
// 3. A store that will never record (read-only, a newer or a foreign file)
//    is not waited for: its results are dropped, since its problem was told
//    when it opened.

#include "training/progress/IProgressStore.h"

#include <QList>
#include <QString>

class PendingResults {
public:
    void Add(const SessionRecord &record) { _records.append(record); }
    // Writes what waits; how many still wait.
    int WriteInto(IProgressStore &store);
    int Count() const { return int(_records.size()); }
    bool IsEmpty() const { return _records.isEmpty(); }
    // The store's reason for the last refusal; empty when none.
    QString Problem() const { return _strProblem; }
    // Whether the last refusal was for a full disk.
    bool WaitsForSpace() const { return _bNoSpace; }

private:
    QList<SessionRecord> _records;
    QString _strProblem;
    bool _bNoSpace = false;
};
