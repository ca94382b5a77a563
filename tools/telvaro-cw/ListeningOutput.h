#pragma once
// telvaro-cw --out: the practice written as a listening file.

#include <cstddef>
#include <functional>
#include <string>

struct CwOptions;

// Renders the options' source (a practice source, or the text that read
// gives; readError tells why read stopped early) to --out; returns the exit
// status: 0; 2 with one line on stderr for what is refused before rendering
// begins (format, rate, target, voice, source file, nothing to render); 1 for
// a failure once it has begun (a write that failed, a file too long for its
// format, a read of the source that failed part-way).
int WriteListeningFile(const CwOptions &options, std::function<std::size_t(char *, std::size_t)> read,
                       std::function<std::string()> readError = {});
