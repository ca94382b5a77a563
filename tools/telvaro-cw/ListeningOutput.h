#pragma once
// telvaro-cw --out: the practice written as a listening file.

#include <cstddef>
#include <functional>
#include <string>

struct CwOptions;

// Renders the options' source (a practice source, or the text that read
// gives) to --out; returns the exit status: 0, or 2 with one line on stderr
// (format, rate, folder, voice, source file, a write that failed).
int WriteListeningFile(const CwOptions &options, std::function<std::size_t(char *, std::size_t)> read);
