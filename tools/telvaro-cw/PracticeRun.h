#pragma once
// The window's practice sources on the command line: a lesson of random
// characters, a word file, a QSO file or the callsign list, sent by the same
// PracticeSession and senders as in the window.

#include <functional>
#include <string>

struct CwOptions;
class CWTransmitter;

// False with a message when the source's file cannot be read.
bool CheckPracticeSource(const CwOptions &options, std::string &error);
// Runs the source that the options name through the engine and prints the
// sent text on standard output. When interrupted answers true between two
// characters, the run stops as at the Stop command. Returns false when the
// source's file did not open or failed part-way (the session has said so on
// stderr): the run is not the whole practice.
bool RunPracticeSource(CWTransmitter &engine, const CwOptions &options, const std::function<bool()> &interrupted = {});
