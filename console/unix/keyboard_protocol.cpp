#include "console/unix/keyboard_protocol.h"

#include "console/unix/input_mode.h"
#include "console/unix/keyboard_detection.h"
#include "console/unix/monotonic_clock.h"
#include "console/unix/run_mode.h"
#include "console/unix/signals.h"
#include "console/unix/terminal_device.h"
#include "console/unix/tracking.h"
#include "console/unix/tracking_writer.h"

namespace {

// Read by the signal handlers, hence sig_atomic_t.
volatile sig_atomic_t fRepliesAwaited = 0; // the keyboard questions are out, their answers not in
volatile sig_atomic_t fAnswersDeviceAttributes = 0;
volatile sig_atomic_t fAskAgain = 0; // a restore cut the wait for the answers short
int64_t msQuestionsAsked = 0;        // written before fRepliesAwaited is set

bool fQuestionsAsked = false; // once a run
unsigned uTrackKeyboard = 0;  // the keyboard protocol the answers allow (kTrackKeyboard bits)
bool fFirstReplies = false;   // repliesFirst holds the first answers
TerminalReplies repliesFirst;

} // namespace

unsigned TrackingWanted(DWORD dwMode)
{
    if (IsDumbTerminal())
        return 0;
    const unsigned track = TrackingForInputMode(dwMode);
    return (dwMode & ENABLE_LINE_INPUT) ? track : track | uTrackKeyboard;
}

void AskKeyboardQuestions(DWORD dwMode, const sigset_t &setWait)
{
    if ((fQuestionsAsked && !fAskAgain) || IsDumbTerminal() || (dwMode & ENABLE_LINE_INPUT))
        return;
    fQuestionsAsked = true;
    fAskAgain = 0;
    msQuestionsAsked = MonotonicMs();
    fRepliesAwaited = 1;
    if (!WriteToTerminal(kKeyboardQueries, sizeof(kKeyboardQueries) - 1, setWait))
        fRepliesAwaited = 0;
}

bool AreKeyboardRepliesAwaited()
{
    return fRepliesAwaited != 0;
}

int KeyboardRepliesMsLeft()
{
    const int64_t msLeft = kDetectWaitMs - (MonotonicMs() - msQuestionsAsked);
    return msLeft > 0 ? static_cast<int>(msLeft) : 0;
}

void TakeKeyboardReplies(const TerminalReplies *pReplies)
{
    sigset_t setOld;
    BlockConsoleSignals(&setOld);
    if (fRepliesAwaited) {
        fRepliesAwaited = 0;
        if (pReplies != nullptr) {
            fAnswersDeviceAttributes = 1;
            if (!fFirstReplies) {
                repliesFirst = *pReplies;
                fFirstReplies = true;
            }
        }
        uTrackKeyboard = pReplies != nullptr ? KeyboardTrackingForReplies(*pReplies) : 0;
        // Focus reports are on exactly while the run's raw mode is in force;
        // otherwise the keyboard protocol goes on with the rest, later.
        if (uTrackKeyboard != 0 && IsRunModeApplied() && (TrackingOn() & kTrackFocus))
            SetTracking(TrackingWanted(RunInputMode()), setOld);
    }
    RestoreSignalMask(setOld);
}

bool GetFirstTerminalReplies(TerminalReplies *pReplies)
{
    if (fFirstReplies)
        *pReplies = repliesFirst;
    return fFirstReplies;
}

void StopAwaitingKeyboardReplies()
{
    // Awaited and device attributes answered: the drain threw the answers
    // away. Awaited and none came in the drain's wait: the terminal answers
    // nothing, as after a wait run out in the reader.
    if (fRepliesAwaited && fAnswersDeviceAttributes)
        fAskAgain = 1;
    fRepliesAwaited = 0;
}

bool AnswersDeviceAttributes()
{
    return fAnswersDeviceAttributes != 0;
}

void NoteDeviceAttributesAnswered()
{
    fAnswersDeviceAttributes = 1;
}
