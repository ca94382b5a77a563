#pragma once
// telvaro-cw --score SENT_FILE COPY_FILE: a copy made elsewhere (on paper, in
// another program) scored both ways, as Compare Text would.
//
// 1. Both files are read as UTF-8, as the panes hold text: CR LF becomes a
//    line break and one trailing line break is dropped.
// 2. Each file is read with a bound (BoundedFileRead): at most
//    kMaxScoreChars characters, so a device such as /dev/zero is refused at
//    the bound instead of filling memory; a FIFO is read as it comes. A file
//    over the bound is refused with status 2 before anything is scored; a
//    read that fails part-way gives status 1, never a score of the part read.
// 3. Line 1: "positional: ..." (Compare Text's own message); line 2:
//    "aligned: ..."; then one line per sent sign or extra typed character.
//    A text that cannot be scored (nothing typed or nothing sent) says so on
//    both lines. The status is 0; a file that cannot be opened gives 1.

#include <QString>
#include <string>

inline constexpr int kMaxScoreChars = 1000000;

// The report for two texts as the panes would hold them.
QString ScoreReport(const QString &sent, const QString &copy);
// Reads the files, prints the report; the exit status.
int PrintScore(const std::string &sentFile, const std::string &copyFile);
