#pragma once
// The Scoring panel of the "Training" category: the Aligned Scoring check box.
//
// 1. Install reads the stored choice (off when none) into the practice
//    session and adds the command.
// 2. Each click turns it over and writes it at once; Compare Text reads it
//    from the session when it runs.

class CChildView;

namespace scoringcontrols {
void Install(CChildView &view);
}
