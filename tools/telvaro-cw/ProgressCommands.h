#pragma once
// telvaro-cw --progress and --export-progress: the learner's recorded
// sessions, read from the window's progress file.

#include <string>

// Prints the tables of --progress to standard output; the exit status.
int PrintProgress();
// Writes the CSV of --export-progress to path ("-": standard output); the exit status.
int ExportProgress(const std::string &path);
