#pragma once
// Reads the copy of sending practice aloud as it is decoded.
//
// 1. The decoder's new text arrives in pieces (TakeNewText); Feed passes
//    each piece through here.
// 2. Mode Character announces every decoded character as it comes (a blank
//    says nothing); mode Word keeps the characters until a blank closes the
//    word, then announces the word; Flush announces a word left open when
//    practice stops. Mode Off says nothing.
// 3. The setting is stored as its name ("Off", "Word", "Character"); an
//    unknown name reads as Word.

#include <QString>

class IAnnouncer;

class DecodedReadout {
public:
    enum class Mode { Off, Word, Character };
    static constexpr const char *kModeNames[] = {"Off", "Word", "Character"};
    static Mode ModeFromName(const QString &name);
    static QString ModeName(Mode mode);

    void SetMode(Mode mode);
    Mode GetMode() const { return _mode; }
    void Feed(const QString &fresh, IAnnouncer &announcer);
    void Flush(IAnnouncer &announcer);

private:
    Mode _mode = Mode::Word;
    QString _strWord;
};
