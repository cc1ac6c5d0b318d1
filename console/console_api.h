// The Windows console API as the monitor uses it. On Windows this is the
// platform's own <windows.h>; elsewhere the same names, types and values are
// declared here, laid out as the 32-bit Windows ABI has them, and implemented
// by the Unix console layer in console/unix/.
#pragma once

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#else // !_WIN32

#include <cstdint>

#define WINAPI

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t SHORT;
typedef uint32_t UINT;
typedef char CHAR;
typedef char16_t WCHAR; // a UTF-16 unit, as in the records on Windows
typedef void *HANDLE;

#define TRUE 1
#define FALSE 0

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Input mode bits.
#define ENABLE_PROCESSED_INPUT 0x0001
#define ENABLE_LINE_INPUT 0x0002
#define ENABLE_ECHO_INPUT 0x0004
#define ENABLE_WINDOW_INPUT 0x0008
#define ENABLE_MOUSE_INPUT 0x0010
#define ENABLE_INSERT_MODE 0x0020
#define ENABLE_QUICK_EDIT_MODE 0x0040
#define ENABLE_EXTENDED_FLAGS 0x0080
#define ENABLE_AUTO_POSITION 0x0100
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200

// EventType values.
#define KEY_EVENT 0x0001
#define MOUSE_EVENT 0x0002
#define WINDOW_BUFFER_SIZE_EVENT 0x0004
#define MENU_EVENT 0x0008
#define FOCUS_EVENT 0x0010

// dwControlKeyState bits.
#define RIGHT_ALT_PRESSED 0x0001
#define LEFT_ALT_PRESSED 0x0002
#define RIGHT_CTRL_PRESSED 0x0004
#define LEFT_CTRL_PRESSED 0x0008
#define SHIFT_PRESSED 0x0010
#define NUMLOCK_ON 0x0020
#define SCROLLLOCK_ON 0x0040
#define CAPSLOCK_ON 0x0080
#define ENHANCED_KEY 0x0100

// dwButtonState bits.
#define FROM_LEFT_1ST_BUTTON_PRESSED 0x0001
#define RIGHTMOST_BUTTON_PRESSED 0x0002
#define FROM_LEFT_2ND_BUTTON_PRESSED 0x0004
#define FROM_LEFT_3RD_BUTTON_PRESSED 0x0008
#define FROM_LEFT_4TH_BUTTON_PRESSED 0x0010

// dwEventFlags values.
#define MOUSE_MOVED 0x0001
#define DOUBLE_CLICK 0x0002
#define MOUSE_WHEELED 0x0004
#define MOUSE_HWHEELED 0x0008

// Console control events.
#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6

typedef struct _COORD {
    SHORT X;
    SHORT Y;
} COORD;

typedef struct _KEY_EVENT_RECORD {
    BOOL bKeyDown;
    WORD wRepeatCount;
    WORD wVirtualKeyCode;
    WORD wVirtualScanCode;
    union {
        WCHAR UnicodeChar;
        CHAR AsciiChar;
    } uChar;
    DWORD dwControlKeyState;
} KEY_EVENT_RECORD;

typedef struct _MOUSE_EVENT_RECORD {
    COORD dwMousePosition;
    DWORD dwButtonState;
    DWORD dwControlKeyState;
    DWORD dwEventFlags;
} MOUSE_EVENT_RECORD;

typedef struct _WINDOW_BUFFER_SIZE_RECORD {
    COORD dwSize;
} WINDOW_BUFFER_SIZE_RECORD;

typedef struct _MENU_EVENT_RECORD {
    UINT dwCommandId;
} MENU_EVENT_RECORD;

typedef struct _FOCUS_EVENT_RECORD {
    BOOL bSetFocus;
} FOCUS_EVENT_RECORD;

typedef struct _INPUT_RECORD {
    WORD EventType;
    union {
        KEY_EVENT_RECORD KeyEvent;
        MOUSE_EVENT_RECORD MouseEvent;
        WINDOW_BUFFER_SIZE_RECORD WindowBufferSizeEvent;
        MENU_EVENT_RECORD MenuEvent;
        FOCUS_EVENT_RECORD FocusEvent;
    } Event;
} INPUT_RECORD;

typedef BOOL(WINAPI *PHANDLER_ROUTINE)(DWORD dwCtrlType);

HANDLE GetStdHandle(DWORD nStdHandle);
BOOL GetConsoleMode(HANDLE hConsoleHandle, DWORD *lpMode);
BOOL SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode);
BOOL ReadConsoleInputW(HANDLE hConsoleInput, INPUT_RECORD *lpBuffer, DWORD nLength,
                       DWORD *lpNumberOfEventsRead);
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add);
[[noreturn]] void ExitProcess(UINT uExitCode);

#endif // _WIN32

#include <cstddef>

static_assert(sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(SHORT) == 2 && sizeof(BOOL) == 4,
              "console types must have their Windows widths");
static_assert(sizeof(WCHAR) == 2, "record characters are UTF-16 units");
static_assert(sizeof(COORD) == 4, "COORD is two SHORTs");
static_assert(sizeof(KEY_EVENT_RECORD) == 16, "KEY_EVENT_RECORD layout");
static_assert(sizeof(MOUSE_EVENT_RECORD) == 16, "MOUSE_EVENT_RECORD layout");
static_assert(sizeof(INPUT_RECORD) == 20, "INPUT_RECORD layout");
static_assert(offsetof(INPUT_RECORD, Event) == 4, "the event union follows the type and its padding");
static_assert(offsetof(KEY_EVENT_RECORD, wVirtualKeyCode) == 6, "KEY_EVENT_RECORD layout");
static_assert(offsetof(KEY_EVENT_RECORD, uChar) == 10, "KEY_EVENT_RECORD layout");
static_assert(offsetof(KEY_EVENT_RECORD, dwControlKeyState) == 12, "KEY_EVENT_RECORD layout");
static_assert(offsetof(MOUSE_EVENT_RECORD, dwButtonState) == 4, "MOUSE_EVENT_RECORD layout");
static_assert(offsetof(MOUSE_EVENT_RECORD, dwEventFlags) == 12, "MOUSE_EVENT_RECORD layout");

// The run's unit tests compile the monitor against a scripted console instead
// of the platform's; on Windows the real functions are imports of kernel32 and
// cannot be replaced at link time, so the names are redirected here.
#ifdef TAMSEL_FAKE_CONSOLE
#define GetStdHandle FakeGetStdHandle
#define GetConsoleMode FakeGetConsoleMode
#define SetConsoleMode FakeSetConsoleMode
#define ReadConsoleInputW FakeReadConsoleInputW
#define SetConsoleCtrlHandler FakeSetConsoleCtrlHandler
#define ExitProcess FakeExitProcess
HANDLE WINAPI FakeGetStdHandle(DWORD nStdHandle);
BOOL WINAPI FakeGetConsoleMode(HANDLE hConsoleHandle, DWORD *lpMode);
BOOL WINAPI FakeSetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode);
BOOL WINAPI FakeReadConsoleInputW(HANDLE hConsoleInput, INPUT_RECORD *lpBuffer, DWORD nLength,
                                  DWORD *lpNumberOfEventsRead);
BOOL WINAPI FakeSetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add);
[[noreturn]] void WINAPI FakeExitProcess(UINT uExitCode);
#endif
