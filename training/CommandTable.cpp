// The command table; see the header.

#include "training/CommandTable.h"

#include <utility>

// Single numbers sit in a map and spans in a list, and lookups try the map first, turning to the
// spans only when it has no entry. Handlers and state rules are kept as callables and run later,
// so whatever they capture by reference must outlive the table.
void CommandTable::Add(int id, Handler run, StateRule update)
{
    _commands[id] = Command{std::move(run), std::move(update)};
}

void CommandTable::AddRange(int firstId, int lastId, RangeHandler run, RangeStateRule update)
{
    if (firstId > lastId)
        return;
    _ranges.push_back(Range{firstId, lastId, std::move(run), std::move(update)});
}

const CommandTable::Range *CommandTable::FindRange(int id) const
{
    // Spans may overlap: the earliest added wins, so with 10..30 and then 20..40, number 25 goes
    // to the first.
    for (const Range &range : _ranges)
        if (id >= range.first && id <= range.last)
            return &range;
    return nullptr;
}

bool CommandTable::Execute(int id) const
{
    if (auto it = _commands.find(id); it != _commands.end()) {
        // An entry without a run ends the search here, even if a span covering the number has one.
        if (!it->second.run)
            return false;
        it->second.run();
        return true;
    }
    if (const Range *range = FindRange(id); range && range->run) {
        range->run(id);
        return true;
    }
    return false;
}

bool CommandTable::Update(int id, State &state) const
{
    if (auto it = _commands.find(id); it != _commands.end()) {
        // Without a rule the state stays as passed in, so callers should start from a fresh State.
        if (it->second.update)
            it->second.update(state);
        return true;
    }
    if (const Range *range = FindRange(id)) {
        if (range->update)
            range->update(id, state);
        return true;
    }
    return false;
}

bool CommandTable::Contains(int id) const
{
    return _commands.count(id) > 0 || FindRange(id) != nullptr;
}

CommandTable::StateRule CommandTable::EnabledWhen(std::function<bool()> condition)
{
    // The condition is evaluated at every Update, not when the rule is made.
    return [condition = std::move(condition)](State &state) { state.enabled = condition(); };
}

CommandTable::RangeStateRule CommandTable::RangeEnabledWhen(std::function<bool()> condition)
{
    return [condition = std::move(condition)](int, State &state) { state.enabled = condition(); };
}
