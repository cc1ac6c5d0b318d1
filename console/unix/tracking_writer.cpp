/*
 * Keeps a bit mask of the reports asked for and writes the texts that move the terminal from that
 * mask to a wanted one. SetTracking first has TurnTrackingOff clear what is no longer wanted, then
 * marks and writes the missing reports in turn, stopping at the first write that falls short. A
 * completed kitty pop also sets a flag, which TakeKittyKeyboardPopped hands over once.
 */
#include "console/unix/tracking_writer.h"

#include "console/unix/terminal_device.h"
#include "console/unix/terminal_write.h"
#include "console/unix/tracking.h"

namespace {

// Read by the signal handlers, hence sig_atomic_t.
volatile sig_atomic_t uTrackingOn = 0;  // kTrack* reports the terminal was asked for
volatile sig_atomic_t fKittyPopped = 0; // the kitty flags were popped since the reader last looked

void MarkTrackingOn(unsigned track)
{
    uTrackingOn = static_cast<sig_atomic_t>(static_cast<unsigned>(uTrackingOn) | track);
}

} // namespace

unsigned TrackingOn()
{
    return static_cast<unsigned>(uTrackingOn);
}

bool WriteToTerminal(const char *pch, size_t cch, const sigset_t &setWait)
{
    return WriteWithinWait(ConsoleTerminalFd(), pch, cch, -1, &setWait) == cch;
}

void TurnTrackingOff(unsigned trackOff)
{
    if (trackOff == 0)
        return;
    const unsigned trackDone = WriteTrackingOff(ConsoleTerminalFd(), trackOff, kTerminalWriteWaitMs);
    uTrackingOn = static_cast<sig_atomic_t>(static_cast<unsigned>(uTrackingOn) & ~trackDone);
    if (trackDone & kTrackKittyKeyboard)
        fKittyPopped = 1;
}

bool SetTracking(unsigned trackWant, const sigset_t &setWait, unsigned trackResend)
{
    TurnTrackingOff(static_cast<unsigned>(uTrackingOn) & ~trackWant);
    // Picks what is wanted and either off or named in trackResend: with mouse and paste on and
    // wanted, and mouse resent, only mouse is written again. Kitty is masked out of the resend,
    // since a second push would leave an entry behind after the single pop.
    const unsigned trackOn =
        trackWant & (~static_cast<unsigned>(uTrackingOn) | (trackResend & ~kTrackKittyKeyboard));
    if (trackOn & kTrackMouse) {
        MarkTrackingOn(kTrackMouse);
        // On failure the bit stays set, as part of the text may have gone out; ApplyInputMode
        // relies on that to undo it.
        if (!WriteToTerminal(kMouseOnSequence, sizeof(kMouseOnSequence) - 1, setWait))
            return false;
    }
    if (trackOn & kTrackPaste) {
        MarkTrackingOn(kTrackPaste);
        if (!WriteToTerminal(kPasteOnSequence, sizeof(kPasteOnSequence) - 1, setWait))
            return false;
    }
    if (trackOn & kTrackFocus) {
        MarkTrackingOn(kTrackFocus);
        if (!WriteToTerminal(kFocusOnSequence, sizeof(kFocusOnSequence) - 1, setWait))
            return false;
    }
    if (trackOn & kTrackWin32Input) {
        MarkTrackingOn(kTrackWin32Input);
        if (!WriteToTerminal(kWin32InputOnSequence, sizeof(kWin32InputOnSequence) - 1, setWait))
            return false;
    }
    if (trackOn & kTrackKittyKeyboard) {
        if (!WriteToTerminal(kKittyKeyboardPushSequence, sizeof(kKittyKeyboardPushSequence) - 1, setWait))
            return false;
        // Marked before the query: should the query fail, the push still needs its pop.
        MarkTrackingOn(kTrackKittyKeyboard);
        if (!WriteToTerminal(kKittyKeyboardQuery, sizeof(kKittyKeyboardQuery) - 1, setWait))
            return false;
    }
    return true;
}

bool TakeKittyKeyboardPopped()
{
    if (!fKittyPopped)
        return false;
    fKittyPopped = 0;
    return true;
}
