#pragma once
// What one command-state query answers: the enabled, checked and radio
// states of every element that carries the command's id.

struct CommandState {
    bool enabled = true;
    bool checked = false;
    bool radio = false;  // checked as the one choice of a group
};
