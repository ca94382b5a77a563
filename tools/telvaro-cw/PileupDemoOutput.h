#pragma once
// --pileup-demo: a scripted minute of a pileup written to a WAV file.
//
// 1. The run is PileupDemo's script at the practice speed and tone, with the
//    band conditions given; --seed (default 1) replays the same minute.
// 2. The callers come from --calls (one call a line, or the first field of a
//    comma-separated line), else they are generated.
// 3. Each over is printed as it is keyed, one a line:
//    "<start s> <end s> <tone Hz> <wpm> <who> <text>", who being "learner"
//    or the station's call, then "worked <call>"; the WAV file is written
//    whole before it is put in place (OutputFile).

#include "CwOptions.h"

int WritePileupDemo(const CwOptions &options);
