/*
 * Makes a key press and release out of one byte per call and keeps nothing between calls, so bytes
 * are not joined into sequences.
 */
#include "console/input_parser.h"

#include <cstring>

void InitInputParser(InputParserState *pState) { std::memset(pState, 0, sizeof(*pState)); }

ParseResult ParseInputBytes(InputParserState *pState, const uint8_t *pbInput, size_t cbInput,
                            bool fNoMoreBytes, uint32_t msNow, INPUT_RECORD *pirOut) {
    (void)pState;
    (void)fNoMoreBytes;
    (void)msNow;
    if (cbInput == 0) return {ParseStatus::kNeedMore, 0, 0};
    for (int i = 0; i < 2; ++i) {
        INPUT_RECORD &ir = pirOut[i];
        std::memset(&ir, 0, sizeof(ir));
        ir.EventType = KEY_EVENT;
        ir.Event.KeyEvent.bKeyDown = i == 0 ? TRUE : FALSE;
        ir.Event.KeyEvent.wRepeatCount = 1;
        // Each byte from 0x80 up becomes U+FFFD, so C3 A9 takes two calls and gives two
        // replacement characters.
        ir.Event.KeyEvent.uChar.UnicodeChar = pbInput[0] < 0x80 ? pbInput[0] : 0xFFFD;
    }
    return {ParseStatus::kComplete, 1, 2};
}
