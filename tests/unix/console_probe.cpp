// Calls the console layer's functions as told, one command a line on
// descriptor 3, and writes what each returned to standard output, so that
// tests can drive the layer on a pseudo-terminal step by step:
//   get            -> "get RESULT 0xMODE"   (RESULT: the call's BOOL, 1 or 0)
//   set 0xMODE     -> "set RESULT"
//   read N         -> "read RESULT COUNT", then a line per record
//   exit N         -> ExitProcess(N)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console_api.h"

namespace {

void PrintRecord(const INPUT_RECORD &ir)
{
    switch (ir.EventType) {
    case KEY_EVENT: {
        const KEY_EVENT_RECORD &ker = ir.Event.KeyEvent;
        std::printf("key %s vk=0x%02x ch=0x%04x state=0x%04x\n", ker.bKeyDown ? "down" : "up",
                    static_cast<unsigned>(ker.wVirtualKeyCode), static_cast<unsigned>(ker.uChar.UnicodeChar),
                    static_cast<unsigned>(ker.dwControlKeyState));
        break;
    }
    case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD &mer = ir.Event.MouseEvent;
        std::printf("mouse %d,%d buttons=0x%08x flags=0x%x\n", mer.dwMousePosition.X, mer.dwMousePosition.Y,
                    static_cast<unsigned>(mer.dwButtonState), static_cast<unsigned>(mer.dwEventFlags));
        break;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
        std::printf("size %dx%d\n", ir.Event.WindowBufferSizeEvent.dwSize.X,
                    ir.Event.WindowBufferSizeEvent.dwSize.Y);
        break;
    case FOCUS_EVENT:
        std::printf("focus %d\n", static_cast<int>(ir.Event.FocusEvent.bSetFocus));
        break;
    default:
        std::printf("type 0x%04x\n", static_cast<unsigned>(ir.EventType));
        break;
    }
}

} // namespace

int main()
{
    FILE *pfCommands = fdopen(3, "r");
    if (pfCommands == nullptr)
        return 2;
    HANDLE hConsoleIn = GetStdHandle(STD_INPUT_HANDLE);
    char szLine[128];
    while (std::fgets(szLine, sizeof(szLine), pfCommands) != nullptr) {
        char szVerb[16] = "";
        long lArg = 0;
        if (std::sscanf(szLine, "%15s %li", szVerb, &lArg) < 1)
            continue;
        if (std::strcmp(szVerb, "get") == 0) {
            DWORD dwMode = 0;
            BOOL fOk = GetConsoleMode(hConsoleIn, &dwMode);
            std::printf("get %d 0x%08x\n", fOk, static_cast<unsigned>(dwMode));
        } else if (std::strcmp(szVerb, "set") == 0) {
            std::printf("set %d\n", SetConsoleMode(hConsoleIn, static_cast<DWORD>(lArg)));
        } else if (std::strcmp(szVerb, "read") == 0) {
            static INPUT_RECORD airBuf[256];
            DWORD cRead = 0;
            DWORD cWanted = lArg >= 0 && lArg < 256 ? static_cast<DWORD>(lArg) : 256;
            BOOL fOk = ReadConsoleInputW(hConsoleIn, airBuf, cWanted, &cRead);
            std::printf("read %d %u\n", fOk, static_cast<unsigned>(cRead));
            for (DWORD i = 0; i < cRead; i++)
                PrintRecord(airBuf[i]);
        } else if (std::strcmp(szVerb, "exit") == 0) {
            std::fflush(stdout);
            ExitProcess(static_cast<UINT>(lArg));
        }
        std::fflush(stdout);
    }
    return 0;
}
