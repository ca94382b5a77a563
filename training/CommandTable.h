#pragma once
// One table of commands: what each command number runs and how its ribbon
// elements show (enabled, checked).
//
// 1. Every feature of the window (the lesson run, the senders, the parameter
//    controls, conditions, progress, sending practice, the device lists, the
//    panes) has a small class with an Install(CommandTable &, ...) that takes
//    only what the feature works on, and adds its commands here with Add (one
//    number) or AddRange (menu sub-items, the number is passed on).
// 2. A command is added once, run and state rule together; adding a number
//    again replaces both. A command without a run only answers for its state
//    (a button that opens its sub-items); one without a state rule is always
//    enabled and never checked.
// 3. Execute and Update answer false for a number the table does not hold, so
//    the window offers it to the next table in line (the frame's own
//    commands, then the application's).
// 4. Nothing here knows a widget; the main window copies the state onto the
//    ribbon's elements.

#include <functional>
#include <map>
#include <vector>

class CommandTable {
public:
    struct State {
        bool enabled = true;
        bool checked = false;
        bool radio = false;  // checked as the one choice of a group
    };
    using Handler = std::function<void()>;
    using StateRule = std::function<void(State &)>;
    using RangeHandler = std::function<void(int id)>;
    using RangeStateRule = std::function<void(int id, State &)>;

    void Add(int id, Handler run, StateRule update = {});
    // The numbers first..last (both included); a single Add of one of them wins.
    void AddRange(int firstId, int lastId, RangeHandler run, RangeStateRule update = {});

    // Runs the command; false when the table holds no run for it.
    bool Execute(int id) const;
    // Fills in the command's state; false when the table does not hold the number.
    bool Update(int id, State &state) const;
    bool Contains(int id) const;

    // The rule most commands share: enabled while the condition holds.
    static StateRule EnabledWhen(std::function<bool()> condition);
    static RangeStateRule RangeEnabledWhen(std::function<bool()> condition);

private:
    struct Command {
        Handler run;
        StateRule update;
    };
    struct Range {
        int first;
        int last;
        RangeHandler run;
        RangeStateRule update;
    };
    const Range *FindRange(int id) const;

    std::map<int, Command> _commands;
    std::vector<Range> _ranges;
};
