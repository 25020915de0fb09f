// Play through the window: the transport buttons, the controls play locks, the messages and their
// times, the tempo bar, quitting during play.

#include "shell/play_window_fixture.h"

namespace tolvane::play_window {
namespace {

// --- Transport and locking

// What play disables, sorted: the editing controls and the menu items that change or write the
// song.
std::vector<QString> LockedByPlay() {
    // Starts with the 26 fixed names, as "<object name> disabled" or "menu <title>/<item>
    // disabled", and then adds one or two names for each track.
    std::vector<QString> expected = {
        "Combo1 disabled",
        "CopyBut disabled",
        "CutBut disabled",
        "EditTrackFrame disabled",
        "FunctionBut_0 disabled",
        "FunctionBut_1 disabled",
        "FunctionBut_2 disabled",
        "FunctionsFrame disabled",
        "InsertColumnBut disabled",
        "MuteTrackFrame disabled",
        "PasteBut disabled",
        "PasteIntoBut disabled",
        "RewindBut disabled",
        "TransposeBut_0 disabled",
        "TransposeBut_1 disabled",
        "TransposeFrame disabled",
        "menu &Edit/Set &Velocity... disabled",
        "menu &Export/&Audio File... disabled",
        "menu &Export/&MIDI File... disabled",
        "menu &File/&Import MIDI File... disabled",
        "menu &File/&New disabled",
        "menu &File/&Open disabled",
        "menu &File/&Save disabled",
        "menu &File/Save as... disabled",
        "menu Extra/Flip Notes disabled",
        "menu Extra/Reverse Notes disabled",
    };
    // Every track's selector is locked. Hide buttons are locked only from track 1 on: TrackHide_0
    // is on the test's waiting list, so it is not enabled before play and cannot show up as a
    // change.
    for (int t = 0; t < TrackCount; ++t) {
        expected.push_back(QStringLiteral("TrackSel_%1 disabled").arg(t));
        if (t > 0) {
            expected.push_back(QStringLiteral("TrackHide_%1 disabled").arg(t));
        }
    }
    // Sorted because the test also sorts the changed names before comparing them with
    // ElementsAreArray, which checks order.
    std::sort(expected.begin(), expected.end());
    return expected;
}

// The enabled state of every control and menu item before play is the baseline. Play must disable
// exactly LockedByPlay(), and Stop must restore the baseline at once, while the play thread is
// still finishing.
TEST_F(PlayWindowTest, PlayLocksExactlyTheEditingControlsAndStopUnlocksThemAtOnce) {
    Song song;
    PutNote(song, 0, 60, 0, 7, 0);
    Open(song);
    // Snapshot of every control's enabled state, keyed by name. Differences against it give the
    // names that play changed.
    const std::map<QString, bool> before = EnabledStates(window);
    // Undo, Redo and the recovery of an unsaved song wait for something to take back or recover,
    // the companions' items for their programs to be installed.
    QStringList waiting = {QStringLiteral("TrackHide_0"), QStringLiteral("menu &Edit/"),
                           QStringLiteral("menu &File/Recover Unsaved Song")};
    // Each launcher item is added as a "menu <title>/<text>" prefix, so its enabled state is not
    // asserted before play.
    for (const LauncherItem& item : window.Menu().Launchers) {
        waiting << QStringLiteral("menu ") + item.menu->title() + QLatin1Char('/') +
                       item.action->text();
    }
    // The waiting prefixes only excuse a control from being enabled before play. "menu &Edit/"
    // also covers Set Velocity, which still has to appear in the locked list.
    for (const auto& [name, enabled] : before) {
        const bool waits = std::any_of(waiting.begin(), waiting.end(),
                                       [&name](const QString& w) { return name.startsWith(w); });
        if (!waits) {
            EXPECT_TRUE(enabled) << name.toStdString();
        }
    }

    // The locked set is compared in full, so a control that play forgets to lock, or locks without
    // reason, fails the test.
    ClickPlay();
    ASSERT_TRUE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_0")->isChecked());
    std::vector<QString> locked = Differences(before, EnabledStates(window));
    std::sort(locked.begin(), locked.end());
    EXPECT_THAT(locked, ElementsAreArray(LockedByPlay()));

    // The shortcuts of the locked items do nothing.
    for (const auto& key :
         {QKeySequence(QStringLiteral("Ctrl+N")), QKeySequence(QStringLiteral("Ctrl+O")),
          QKeySequence(QStringLiteral("Ctrl+S")), QKeySequence(QStringLiteral("Ctrl+E"))}) {
        // Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+E go to the window. Their menu items are disabled, so no
        // message or file dialog may appear.
        QTest::keySequence(&window, key);
    }
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    EXPECT_TRUE(test.dialogs.fileDialogTitles.isEmpty());

    // Two steps are sent before Stop, so play is in the middle of a note when it is stopped.
    Step();
    Step();
    ClickStop();
    // Unlocked by the click itself, before the play thread has done anything more.
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
    EXPECT_THAT(Differences(before, EnabledStates(window)), testing::IsEmpty());
    // The player is still Finishing and PlayInProgress is true, yet every control is already back
    // to its baseline state.
    EXPECT_EQ(window.Player().State(), TransportState::Finishing);
    EXPECT_TRUE(window.PlayInProgress());

    // With the lock lifted, the Open shortcut works again even though the play thread has not
    // ended.
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(test.dialogs.fileDialogTitles, QStringList{QStringLiteral("Open Music File")});
    // PlayToEnd drains the remaining wait, so the final check sees the settled window.
    PlayToEnd();
    EXPECT_TRUE(Differences(before, EnabledStates(window)).empty());
}

// Each line of the expected list is "<clock ms>: <bytes in hex>". Steps fall 125 ms apart,
// starting at 125, so step n is sent at 125 * (n + 1).
TEST_F(PlayWindowTest, AShortSongSendsItsMessagesInOrderAtItsStepTimesAndSelectsStopAtTheEnd) {
    Song song;
    PutNote(song, 0, 60, 0, 1, 0);   // MIDI 67 on channel 0
    PutNote(song, 1, 64, 1, 1, 24);  // MIDI 63, program 24 on channel 1
    PutNote(song, 1, 64, 2, 2, 130); // then the percussion sound of key 37 on that track
    Open(song);
    ClickPlay();
    Step();
    Step();
    Step();
    // The last step has been sent: play stopped by itself, the controls are free again.
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
    EXPECT_TRUE(Button("RewindBut")->isEnabled());
    EXPECT_TRUE(window.Menu().mNew->isEnabled());
    EXPECT_TRUE(window.PlayInProgress());
    PlayToEnd();

    // At 250 only channel 1 gets its setup, so each channel is set up when it first sounds. At 375
    // both melodic notes end in the same step that starts the percussion note, which ends at 500.
    const QStringList expected = {
        "125: B0 00 00", "125: B0 20 00", "125: C0 00",    "125: 90 43 7F",
        "250: B1 00 00", "250: B1 20 00", "250: C1 18",    "250: 91 3F 7F",
        "375: 80 43 00", "375: 81 3F 00", "375: 99 25 7F", // the melodic note ends on its own key
        "500: 89 25 00",
    };
    EXPECT_EQ(Sent(), expected);
}

// ClearEvents drops whatever opening the window sent, so Sent() holds only what play sends.
TEST_F(PlayWindowTest, AnEmptySongPlaysOneSilentStep) {
    test.Synth()->ClearEvents();
    ClickPlay();
    Step();
    EXPECT_FALSE(window.IsPlaying());
    PlayToEnd();
    // One step at 125 plus the final wait of one more step makes 250.
    EXPECT_EQ(clock.NowMs(), 250);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
}

// The note on track 0 lasts 50 steps, and the note on track 2 starts at step 3. Stop after step 1
// still lets the already awaited step 2 go out. The held note is ended one step later, at 500, and
// step 3 never sounds.
TEST_F(PlayWindowTest, StopDuringALongNoteStillSendsTheAwaitedStepAndEndsTheNoteAStepLater) {
    Song song;
    PutNote(song, 0, 60, 0, 50, 0);
    PutNote(song, 2, 70, 3, 3, 5);
    Open(song);
    ClickPlay();
    Step(); // step 0 at 125
    Step(); // step 1 at 250
    ClickStop();
    Step(); // step 2 at 375, then the final wait
    Step();
    EXPECT_FALSE(window.PlayInProgress());
    const QStringList expected = {
        "125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 43 7F", "500: 80 43 00",
    };
    EXPECT_EQ(Sent(), expected);
    // The cursor stays on the last step that was sent.
    EXPECT_EQ(board.CursorCol(), 2);
}

// A Play click while playing changes nothing: the button and the lock stay as they are. A Play
// click while finishing does not start a new play.
TEST_F(PlayWindowTest, PlayClicksWhilePlayingOrFinishingAreIgnored) {
    Song song;
    PutNote(song, 0, 60, 0, 3, 0);
    Open(song);
    ClickPlay();
    Step();
    ClickPlay();
    EXPECT_TRUE(Button("PlayAndStop_0")->isChecked());
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_FALSE(Button("RewindBut")->isEnabled());
    Step();

    ClickStop();
    // Here the player is Finishing, so the controls are unlocked but the click must not restart
    // play.
    ClickPlay(); // while finishing
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Button("RewindBut")->isEnabled());
    PlayToEnd();
    // One play: steps 0 to 2, then the note-off a step later; nothing restarted.
    const QStringList expected = {
        "125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 43 7F", "500: 80 43 00",
    };
    EXPECT_EQ(Sent(), expected);

    // Afterwards Play works again.
    ClickPlay();
    EXPECT_TRUE(window.IsPlaying());
    PlayToEnd();
}

// Case {990, 960}: the view cannot start later than step 960, so step 990 plays at column 30. Case
// {39, 0}: step 39 is already inside the view at step 0, so the view does not move. Case {100,
// 100}: the view moves to put step 100 first.
TEST_F(PlayWindowTest, AStartPositionOutsideTheViewMovesTheViewBeforeTheFirstStep) {
    const struct {
        int startStep;
        int firstStep;
    } cases[] = {{100, 100}, {990, 960}, {39, 0}};
    Song song;
    PutNote(song, 0, 60, 100, 100, 0);
    PutNote(song, 0, 60, 990, 990, 0);
    Open(song);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startStep);
        QScrollBar* h = Bar("HScroll1");
        // Scrolls so that the start step can be clicked on the ruler. The slider position is
        // clamped to 960 and offset by the bar's minimum.
        h->setSliderPosition(std::min(c.startStep, 960) + h->minimum());
        // The ruler is clicked at the column relative to the view's current first step, which sets
        // InsertPos to the start step.
        ClickRuler(c.startStep - board.View().FirstStep());
        ASSERT_EQ(window.Edit().InsertPos, c.startStep);
        // Scrolls back to the start, so only Play can bring the start step into view.
        h->triggerAction(QScrollBar::SliderToMinimum);
        if (c.startStep > 39) {
            ASSERT_EQ(board.View().FirstStep(), 0);
        }
        ClickPlay();
        EXPECT_EQ(board.View().FirstStep(), c.firstStep);
        EXPECT_EQ(board.View().LastStep(), c.firstStep + board.View().ViewLastCol());
        EXPECT_EQ(h->value(), c.firstStep + board.View().HScrollBias());
        // The label is "<(first+3)/4>@<40 + 16 * offset>", where offset counts the steps to the
        // next multiple of 4. For first step 960 that gives "240@40", and for 0 it gives "0@40".
        EXPECT_EQ(FirstRulerLabel(), QStringLiteral("%1@%2")
                                         .arg((c.firstStep + 3) / 4)
                                         .arg(40 + 16 * ((4 - c.firstStep % 4) % 4)));
        // The view is already redrawn, and no cursor is shown before the first step is sent.
        EXPECT_FALSE(board.View().BoardDirty());
        ExpectNoCursor();
        Step();
        // The cursor column is the start step minus the view's first step: 0, 30 and 39 for the
        // three cases.
        ExpectCursorAt(c.startStep - c.firstStep);
        ClickStop();
        PlayToEnd();
    }
}

// Step length follows 15000 / tempo ms: 300 gives 50, 20 gives 750 and 125 gives 120. A tempo
// change during play takes effect from the step after the one just sent.
TEST_F(PlayWindowTest, TheTempoBarChangesTheStepTimeAndTheLabelAtOnceDuringPlay) {
    Song song;
    for (int s = 0; s < 8; ++s) {
        PutNote(song, 0, 60 + s % 2, s, s, 0);
    }
    Open(song);
    auto* label = Control<QLabel>(QStringLiteral("TempoLabel"));
    QScrollBar* tempo = Bar("HScroll2");
    ClickPlay();
    Step(); // step 0 at 125
    // Maximum tempo is 300, so the next step is due 50 ms after step 0, at 175 rather than 250.
    tempo->triggerAction(QScrollBar::SliderToMaximum);
    EXPECT_EQ(label->text(), QStringLiteral("300"));
    EXPECT_EQ(window.Player().StepLength(), Ms(50));
    WaitForDeadline(175); // step 1 is due 50 ms after step 0
    Step();
    EXPECT_EQ(clock.NowMs(), 175);

    // While the slider is held down, the label and the step length follow every position. The
    // song's tempo is checked only after release.
    tempo->setSliderDown(true);
    tempo->setSliderPosition(20);
    EXPECT_EQ(label->text(), QStringLiteral("20"));
    EXPECT_EQ(window.Player().StepLength(), Ms(750));
    tempo->setSliderPosition(125);
    tempo->setSliderDown(false);
    EXPECT_EQ(label->text(), QStringLiteral("125"));
    EXPECT_EQ(window.Player().StepLength(), Ms(120));
    EXPECT_EQ(window.CurrentSong().Tempo, 125);
    // The 750 ms of the passing position 20 leaves no trace: step 2 comes 120 ms after 175.
    WaitForDeadline(295); // 120 ms after step 1
    Step();
    EXPECT_EQ(clock.NowMs(), 295);
    ClickStop();
    PlayToEnd();

    // Keeps the time part of every note-on sent on channel 0, the only channel this song uses.
    QStringList noteOns;
    for (const QString& line : Sent()) {
        if (line.contains(QStringLiteral(": 90 "))) {
            noteOns << line.section(QLatin1Char(':'), 0, 0);
        }
    }
    // 415 is the step still sent while finishing, 120 ms after 295.
    EXPECT_EQ(noteOns, (QStringList{"125", "175", "295", "415"}));
}

// Exit or closing the window during play: what sounds is switched off, then the device closes and
// the program ends.
TEST_F(PlayWindowTest, ExitAndClosingTheWindowDuringPlaySwitchOffTheNotesThenCloseTheDevice) {
    // Track 3 holds a percussion note from step 1, so at exit two notes are sounding on different
    // channels.
    Song song;
    PutNote(song, 0, 60, 0, 40, 0);
    PutNote(song, 3, 50, 1, 40, 130);
    Open(song);
    // Each way uses a fresh window with its own stepped clock, opened on the fixture's song file,
    // so closing it leaves the fixture window untouched.
    for (const char* way : {"F4", "close"}) {
        SCOPED_TRACE(way);
        SteppedPlayClock otherClock;
        TestWindowOptions options;
        options.playClock = &otherClock;
        options.portClock = [&otherClock] { return otherClock.Now(); };
        TestWindow other(options);
        Form1& w = *other.window;
        w.show();
        QApplication::setActiveWindow(&w);
        other.dialogs.fileNames.push_back(window.SongPath());
        w.Menu().mOpen->trigger();
        // Clears the messages sent while opening, so the list below starts with the first step.
        other.Synth()->ClearEvents();
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("PlayAndStop_0")),
                          Qt::LeftButton);
        // Each round waits until the play thread parks on a later time, then advances the clock
        // exactly to that deadline, so one step is sent per round: steps 0, 1 and 2.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return otherClock.WaitingForLaterTime(); }, 20000));
            otherClock.Advance(Ms(otherClock.ParkedUntilMs() - otherClock.NowMs()));
        }
        // Play is parked again, waiting for step 3, when the window is told to quit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return otherClock.WaitingForLaterTime(); }, 20000));

        // Posted with a zero delay, so F4 or close runs inside exec() and must end that event loop
        // with status 0.
        QTimer::singleShot(0, &w, [&w, way] {
            if (QString::fromLatin1(way) == QStringLiteral("F4")) {
                QTest::keyClick(&w, Qt::Key_F4);
            } else {
                w.close();
            }
        });
        QTimer watchdog;
        // If the window never quits, the watchdog ends the loop with status 1 after 20 s, so the
        // EXPECT fails instead of the test hanging.
        watchdog.callOnTimeout([] { QApplication::exit(1); });
        watchdog.start(20000);
        EXPECT_EQ(QApplication::exec(), 0);
        watchdog.stop();

        // Quitting waits for the player to reach Idle. Closing the device is the very last event,
        // and it happens once.
        EXPECT_EQ(w.Player().State(), TransportState::Idle);
        std::vector<RecordingPort::Event> events = other.Synth()->Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().Kind, RecordingPort::EventKind::Close);
        QStringList afterLastStep;
        for (const RecordingPort::Event& event : events) {
            if (event.Kind == RecordingPort::EventKind::Message) {
                afterLastStep << Hex(event.Message);
            }
        }
        // Steps 0 and 1 started a note on channel 0 and a percussion note on channel 9; step 2
        // sent nothing. Both are switched off, before the device closes.
        EXPECT_EQ(afterLastStep, (QStringList{"B0 00 00", "B0 20 00", "C0 00", "90 43 7F",
                                              "99 25 7F", "80 43 00", "89 25 00"}));
        EXPECT_EQ(other.Synth()->CloseCount(), 1);
    }
}

// Presses on the board or ruler while play finishes are ignored. The same presses work once
// PlayToEnd has let the play thread end.
TEST_F(PlayWindowTest, BoardAndRulerPressesWaitUntilPlayHasFinished) {
    Song song;
    PutNote(song, 1, 60, 0, 50, 0);
    Open(song);
    ClickPlay();
    Step();
    Step();
    ClickStop();
    // Finishing: the step being waited for and the final wait are still to come, and the board
    // and its back buffer still belong to the play cursor.
    const QPoint cell(16 * 10 + 8, 16 * 3 + 8);
    QTest::mousePress(window.Board(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, cell);
    ClickRuler(20);
    // Neither press left a trace: the grid cell is empty and the insert position is still 0.
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][10], EmptyCell);
    EXPECT_EQ(window.Edit().InsertPos, 0);
    PlayToEnd();
    ExpectNoCursor();

    // After play the same press draws a note start at step 10 in the row under the point.
    QTest::mousePress(window.Board(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][10], StartCell(board.View().FirstRow() + 3));
    ClickRuler(20);
    EXPECT_EQ(window.Edit().InsertPos, 20);
}

// With one extra device name, the Device menu has two entries: entry 0 is the built-in synthesizer
// and entry 1 is the extra output.
TEST(PlayDeviceTest, ADeviceChosenDuringPlayTakesTheLaterStepsAfterTheOldOneWasSilenced) {
    SteppedPlayClock clock;
    TestWindowOptions options;
    options.deviceNames = {"Outboard"};
    options.playClock = &clock;
    options.portClock = [&clock] { return clock.Now(); };
    TestWindow test(options);
    Form1& window = *test.window;
    window.show();
    Song song;
    PutNote(song, 0, 60, 0, 5, 0);
    const QString path = test.folder.filePath(QStringLiteral("song.mia"));
    ASSERT_TRUE(SaveProject(path.toStdString(), song));
    test.dialogs.fileNames.push_back(path);
    window.Menu().mOpen->trigger();
    test.Synth()->ClearEvents();

    // One step: wait for the play thread to park, advance the clock to its deadline, then wait
    // until it parks again or play ends. Processing events delivers the window's queued updates
    // before the next check.
    auto step = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.WaitingForLaterTime(); }, 20000));
        clock.Advance(Ms(clock.ParkedUntilMs() - clock.NowMs()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return clock.WaitingForLaterTime() || !window.PlayInProgress(); }, 20000));
        QCoreApplication::processEvents();
    };
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("PlayAndStop_0")),
                      Qt::LeftButton);
    step();
    ASSERT_EQ(window.Menu().Device.size(), 2);
    // Switching devices between step 0 and step 1 silences and closes the old device before the
    // new one takes the later steps.
    window.Menu().Device[1]->trigger();
    EXPECT_TRUE(window.Menu().Device[1]->isChecked());
    step();
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("PlayAndStop_1")),
                      Qt::LeftButton);
    // At most five more steps, so a play that never ends fails the ASSERT below instead of looping
    // forever.
    for (int i = 0; i < 5 && window.PlayInProgress(); ++i) {
        step();
    }
    ASSERT_FALSE(window.PlayInProgress());

    QStringList synth;
    // Messages appear as hex, and any other event as "close", so the order of note-off and close
    // can be checked.
    for (const RecordingPort::Event& event : test.Synth()->Events()) {
        synth << (event.Kind == RecordingPort::EventKind::Message ? Hex(event.Message)
                                                                  : QStringLiteral("close"));
    }
    // Step 0 started the note; the change of device ended it, then closed the synthesizer.
    EXPECT_EQ(synth,
              (QStringList{"B0 00 00", "B0 20 00", "C0 00", "90 43 7F", "80 43 00", "close"}));
    QStringList outboard;
    // Port(0) is the added output that the device switch chose.
    for (const RecordingPort::Event& event : test.ports->Port(0)->Events()) {
        if (event.Kind == RecordingPort::EventKind::Message) {
            outboard << Hex(event.Message);
        }
    }
    // Steps 1 and 2 are continuations and send nothing; the end of play still ends the note.
    EXPECT_EQ(outboard, QStringList{"80 43 00"});
}

} // namespace
} // namespace tolvane::play_window
