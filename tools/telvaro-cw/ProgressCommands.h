#pragma once
// telvaro-cw --progress, --export-progress and --export-answers: the
// learner's recorded sessions and Instant Recognition answers, read from the
// window's progress file.

#include <optional>
#include <string>

// Prints the tables of --progress to standard output; the exit status.
int PrintProgress();
// Writes the CSV of the sessions (--export-progress) and the one of the
// answers (--export-answers), each given to its path ("-": standard output);
// the exit status.
int ExportProgress(const std::optional<std::string> &sessionsPath,
                   const std::optional<std::string> &answersPath = std::nullopt);
