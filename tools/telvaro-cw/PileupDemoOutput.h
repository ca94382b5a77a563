#pragma once
// --pileup-demo: a scripted minute of a pileup written to a WAV file.
//
// 1. The run is PileupDemo's script at the practice speed and tone, with the
//    band conditions given; --seed (default 1) replays the same minute.
// 2. The callers come from --calls, a call list read by the pileup's own
//    rules (calllist::Load: one call a line, '#' comments, at most 4 MiB of
//    a regular file), else they are generated. A file that is no call list
//    ends the program with status 2 before anything is written; one whose
//    read fails part-way with status 1.
// 3. Each over is printed as it is keyed, one a line:
//    "<start s> <end s> <tone Hz> <wpm> <who> <text>", who being "learner"
//    or the station's call, then "worked <call>"; the WAV file is written
//    whole before it is put in place (OutputFile).

#include "CwOptions.h"

int WritePileupDemo(const CwOptions &options);
