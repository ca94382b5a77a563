#pragma once
// Instant Recognition's settings, kept in the settings store (section
// "RECOGNITION") like the other Training settings.
//
// 1. items: "lesson" (the current lesson's characters, the default), "calls"
//    (random callsigns) or "words:<file name>" (the words of a word file in
//    the word folder).
// 2. gapMs: the pause after a right answer, 0-2000 ms (300); limitMs: the
//    time an answer may take, 500-10000 ms (3000). Values out of range are
//    held to it, as they are read and as they are written.

#include <QString>

class IProfileStore;

struct RecognitionSettings {
    static constexpr int kGapMinMs = 0, kGapMaxMs = 2000, kGapDefaultMs = 300;
    static constexpr int kLimitMinMs = 500, kLimitMaxMs = 10000, kLimitDefaultMs = 3000;
    static constexpr const char *kLessonItems = "lesson";
    static constexpr const char *kCallItems = "calls";
    static constexpr const char *kWordItemsPrefix = "words:";

    QString items = QString::fromLatin1(kLessonItems);
    int gapMs = kGapDefaultMs;
    int limitMs = kLimitDefaultMs;

    static RecognitionSettings Load(const IProfileStore &store);
    void Save(IProfileStore &store) const;
    // The word file's name when words are chosen, else empty.
    QString WordFileName() const;
    static QString WordItems(const QString &fileName);
    static int ClampGapMs(int ms);
    static int ClampLimitMs(int ms);
};
