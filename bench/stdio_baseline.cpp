// What any program that wrote tamsel's lines through the C library's wide
// output would allocate: the same lines, the same flush before each of 101
// reads of the terminal, and no console layer. The allocation count of a
// tamsel run is set against this one's.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cwchar>

int main()
{
    termios tioOld;
    if (tcgetattr(STDIN_FILENO, &tioOld) != 0)
        return 1;
    wprintf(L"Old Mode 0x%08x\n", 7u);
    termios tioRaw = tioOld;
    tioRaw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    tcsetattr(STDIN_FILENO, TCSANOW, &tioRaw);
    if (write(STDOUT_FILENO, "\x1b[?1006h", 8) != 8)
        return 1;
    for (int cPasses = 0; cPasses <= 100; ++cPasses) {
        fflush(stdout);
        char ch;
        if (read(STDIN_FILENO, &ch, 1) != 1)
            return 1;
        wprintf(L"Key event: ");
        wprintf(L"key pressed\n");
        wprintf(L"Key event: ");
        wprintf(L"key released\n");
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &tioOld);
    return 0;
}
