// What the console knows of its input beyond the records: how each record of
// the last read came (the console's own, or a terminal's bytes in a given
// protocol), and what the console granted for the run. The records
// themselves still come through ReadConsoleInputW; these facts sit beside
// them, indexed like the records of that read.
#pragma once

#include <cstddef>

#include "console/console_api.h"

// Most bytes kept for one record; a longer sequence is cut there and said to be.
constexpr size_t kMaxRecordFactBytes = 32;

struct InputRecordFacts {
    // How the record came, a short static name ("console" on Windows, a
    // protocol's name on a terminal), or nullptr when the console cannot say.
    const char *pszVia;
    // Whether the record came from terminal bytes; only then are abBytes and
    // fSynthesized meaningful.
    bool fFromBytes;
    // Made by the console rather than sent as such: the key-up record of a
    // key the terminal reports only as it goes down, a modifier key's records
    // around a key, the second half of a surrogate pair.
    bool fSynthesized;
    bool fBytesCut; // the sequence was longer than kMaxRecordFactBytes
    BYTE cbBytes;
    BYTE abBytes[kMaxRecordFactBytes];
};

// The reports a terminal was asked for and has on (ConsoleFacts::uReports).
constexpr unsigned kConsoleReportMouse = 1;
constexpr unsigned kConsoleReportFocus = 2;
constexpr unsigned kConsoleReportPaste = 4;
constexpr unsigned kConsoleReportWin32Input = 8;
constexpr unsigned kConsoleReportKittyKeyboard = 16;

// Most bytes kept of the terminal's device attributes reply.
constexpr size_t kMaxConsoleFactBytes = 48;

// What a terminal said of win32-input-mode, as a DECRQM reply's state word
// (0 not recognized, 1 set, 2 reset, 3 permanently set, 4 permanently
// reset), or this where no reply came.
constexpr DWORD kWin32InputModeNoAnswer = 0xffffffff;

struct ConsoleFacts {
    // "console" for a Windows console, "terminal" for the Unix layer's.
    const char *pszKind;
    // The terminal's type as it names itself (TERM), or nullptr.
    const char *pszTerm;
    // The rest is a terminal's, all zero for a Windows console. Whether the
    // terminal was asked what it speaks at all (not with TERM=dumb).
    bool fAsked;
    // Its primary device attributes reply as it came ("ESC [ ? 62 ; 22 c"),
    // its first kMaxConsoleFactBytes if longer; cbDeviceAttributes 0 where
    // none came in time.
    BYTE cbDeviceAttributes;
    BYTE abDeviceAttributes[kMaxConsoleFactBytes];
    DWORD dwWin32InputMode; // its answer on win32-input-mode, or kWin32InputModeNoAnswer
    unsigned uReports;      // kConsoleReport*
    // With kConsoleReportKittyKeyboard: the kitty keyboard flags the terminal
    // read back once the layer's were pushed (it may grant fewer).
    DWORD dwKittyFlags;
};

// The console's facts, once the run's mode is set. A terminal's answers to
// the layer's questions are awaited first (at most about a second on one
// that never answers; keys typed meanwhile are kept for the reads).
void GetConsoleFacts(HANDLE hConsoleInput, ConsoleFacts *pFacts);

// The facts of record iRecord of the last ReadConsoleInputW on the handle.
// An index the last read did not fill gives facts with nothing known.
void GetInputRecordFacts(HANDLE hConsoleInput, DWORD iRecord, InputRecordFacts *pFacts);

// Milliseconds on a clock that only goes forward, from an arbitrary start:
// the times of the records.
double ReadConsoleClockMs();

// The run's unit tests give these from their scripted console, as they do
// the console API (console_api.h).
#ifdef TAMSEL_FAKE_CONSOLE
#define GetConsoleFacts FakeGetConsoleFacts
#define GetInputRecordFacts FakeGetInputRecordFacts
#define ReadConsoleClockMs FakeReadConsoleClockMs
void FakeGetConsoleFacts(HANDLE hConsoleInput, ConsoleFacts *pFacts);
void FakeGetInputRecordFacts(HANDLE hConsoleInput, DWORD iRecord, InputRecordFacts *pFacts);
double FakeReadConsoleClockMs();
#endif
