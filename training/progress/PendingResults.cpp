/*
 * Empties the queue from the front, removing a result only after the store has taken it, so a
 * passing refusal loses nothing and keeps the order.
 */
#include "training/progress/PendingResults.h"

int PendingResults::WriteInto(IProgressStore &store)
{
    while (!_records.isEmpty()) {
        // Record writes the id into this copy; the queued result stays unchanged.
        SessionRecord record = _records.front();
        if (!store.Record(record)) {
            const IProgressStore::State state = store.CurrentState();
            // Unavailable is not among these states, so its results go on waiting.
            if (state == IProgressStore::State::ReadOnly || state == IProgressStore::State::NewerSchema ||
                state == IProgressStore::State::WrongFormat) {
                _records.clear();  // never to be recorded; said when the store opened
                _strProblem.clear();
                _bNoSpace = false;
                return 0;
            }
            _strProblem = store.Problem();
            _bNoSpace = store.WaitsForSpace();
            return int(_records.size());
        }
        _records.pop_front();
    }
    _strProblem.clear();
    _bNoSpace = false;
    return 0;
}
