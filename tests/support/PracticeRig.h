#pragma once
// The parts of a practice session that the core tests wire up alike: an
// engine playing into a RecordingAudioDevice and keying a RecordingSerialLine,
// the character sets, a settings store in memory, a fake view and message
// box, and the session over them. The engine's documents folder is a fresh
// temporary folder, and the session's idle wait does nothing.

#include "engine/CWTransmitter.h"
#include "support/FakeClock.h"
#include "support/FakePracticeView.h"
#include "support/MemoryProfileStore.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingSerialLine.h"
#include "support/TestEnvironment.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"

#include <QTemporaryDir>

#include <memory>

struct PracticeRig {
    PracticeRig()
        : engine(std::make_unique<RecordingAudioDevice>(&audio),
                 std::make_unique<RecordingSerialLine>(&serial, &serialClock), &messages),
          session(engine, charSets, store, view, messages)
    {
        testenv::EnterTestMode();
        engine.SetDocFolder(docs.path());
        session.SetIdleWait([] {});
    }

    QTemporaryDir docs;
    RecordingAudioDevice::Log audio;
    RecordingSerialLine::Log serial;
    FakeClock serialClock;
    RecordingMessageBox messages;
    CWTransmitter engine;
    LessonCharSets charSets;
    MemoryProfileStore store;
    FakePracticeView view;
    PracticeSession session;
};
