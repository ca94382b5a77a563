// The ribbon's commands, categories and panels; see the header. The rows
// themselves are in RibbonCommands.inc.

#include "training/RibbonCommands.h"

#include "training/sending/DecodedReadout.h"

#include <algorithm>
#include <cstring>

namespace ribboncommands {
namespace {
// The lists' fixed items.
constexpr const char *kSpeedSteps[] = {"15", "20", "25", "30", "35", "40", "45", "50",
                                       "55", "60", "65", "70", "75", "80", "85", "90"};
// Replaced at start by the serial lines found.
constexpr const char *kSerialPins[] = {"RTS", "DTR"};
constexpr const char *kCharModes[] = {"KOCH", "MFJ"};

constexpr Category kCategories[] = {
    {"Home", "H"},      // the lessons and the senders
    {"Training", "T"},  // what the program offers beyond the lessons
};

// In ribbon order, each with the key tip that shows its controls and the
// picture of it collapsed; a new panel is one more row here.
constexpr Panel kPanels[] = {
    {"Home", "Actions", "A", false, "start"},
    {"Home", "CW", "C", true, "cw-panel"},
    {"Home", "Lesson", "L", true, "info"},
    {"Home", "View", "V", false, "font-larger"},
    {"Training", "Sending", "S", false, "straight-key"},
    {"Training", "Conditions", "C", true, "conditions-panel"},
    {"Training", "Progress", "P", false, "bars"},
    {"Training", "Scoring", "G", false, "scoring-panel"},
    {"Training", "Listening", "L", false, "listening-file"},
    {"Training", "Recognition", "R", true, "stopwatch"},
    {"Training", "Pileup", "U", true, "pileup"},
    {"Training", "Timing", "M", true, "timing-panel"},
    {"Training", "Copying", "Y", false, "copying-panel"},
};

constexpr Command kCommands[] = {
#define RIBBON_COMMAND(commandName, number, ...) Command{.id = number, .name = #commandName, __VA_ARGS__},
#include "training/RibbonCommands.inc"
#undef RIBBON_COMMAND
};
}  // namespace

std::span<const Command> Commands()
{
    return kCommands;
}

std::span<const Category> Categories()
{
    return kCategories;
}

std::span<const Panel> Panels()
{
    return kPanels;
}

const Command *Find(int id)
{
    const auto *it =
        std::find_if(std::begin(kCommands), std::end(kCommands), [id](const Command &c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : it;
}

const Panel *FindPanel(const char *name)
{
    const auto *it = std::find_if(std::begin(kPanels), std::end(kPanels),
                                  [name](const Panel &p) { return std::strcmp(p.name, name) == 0; });
    return it == std::end(kPanels) ? nullptr : it;
}

bool InPanel(Place place)
{
    return place == Place::Small || place == Place::Large || place == Place::AlwaysLarge;
}
}  // namespace ribboncommands
