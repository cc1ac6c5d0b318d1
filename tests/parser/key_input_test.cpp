// Single bytes and ESC-prefixed bytes: printable text, control keys, Alt.
#include <gtest/gtest.h>

#include "console/parser/key_table.h"
#include "tests/parser/parser_feed.h"
#include "tests/support/modifier_keys.h"

namespace {

// Spelled out record by record, because the row tests rely on Key, which folds the modifier
// records into one call.
TEST(KeyInput, ShiftedCharacterIsWrappedInShiftRecords)
{
    // Shift down (its own bit already set), the key down and up with the
    // character, Shift up with its bit cleared.
    const Records expected = {
        KeyLine(true, 0x10, 0x2A, 0, SHIFT_PRESSED),
        KeyLine(true, 0x41, 0x1E, 'A', SHIFT_PRESSED),
        KeyLine(false, 0x41, 0x1E, 'A', SHIFT_PRESSED),
        KeyLine(false, 0x10, 0x2A, 0, 0),
    };
    EXPECT_EQ(FeedWhole("A"), expected);
}

// The order is fixed by the records themselves: each modifier's down record already includes its
// own bit, and its up record no longer does. The state therefore grows from Shift to all three,
// holds for the key's two records, and shrinks back to 0.
TEST(KeyInput, ModifiersGoDownShiftAltCtrlAndUpInReverse)
{
    // ESC 0x1E: Alt + Ctrl+Shift+6.
    const DWORD dwAll = SHIFT_PRESSED | LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED;
    // Byte 0x1E alone already means Ctrl and Shift with the 6 key; the ESC before it adds Alt.
    // Three modifiers and one key, each down and up, make eight records.
    const Records expected = {
        KeyLine(true, 0x10, 0x2A, 0, SHIFT_PRESSED),
        KeyLine(true, 0x12, 0x38, 0, SHIFT_PRESSED | LEFT_ALT_PRESSED),
        KeyLine(true, 0x11, 0x1D, 0, dwAll),
        KeyLine(true, '6', 0x07, 0x1E, dwAll),
        KeyLine(false, '6', 0x07, 0x1E, dwAll),
        KeyLine(false, 0x11, 0x1D, 0, SHIFT_PRESSED | LEFT_ALT_PRESSED),
        KeyLine(false, 0x12, 0x38, 0, SHIFT_PRESSED),
        KeyLine(false, 0x10, 0x2A, 0, 0),
    };
    EXPECT_EQ(FeedWhole("\x1b\x1e"), expected);
}

// A shifted character has the virtual key and scan code of its unshifted partner and differs by
// Shift alone: ";" and ":" are both 0xBA with scan 0x27.
TEST(KeyInput, PrintableAsciiUsesUsLayoutKeys)
{
    ExpectRows({
        {"a", "a", Key(0x41, 0x1E, 'a', 0)},        {"z", "z", Key(0x5A, 0x2C, 'z', 0)},
        {"Q", "Q", Key(0x51, 0x10, 'Q', kShift)},   {"M", "M", Key(0x4D, 0x32, 'M', kShift)},
        {"0", "0", Key(0x30, 0x0B, '0', 0)},        {"1", "1", Key(0x31, 0x02, '1', 0)},
        {"!", "!", Key(0x31, 0x02, '!', kShift)},   {"(", "(", Key(0x39, 0x0A, '(', kShift)},
        {"space", " ", Key(0x20, 0x39, ' ', 0)},    {";", ";", Key(0xBA, 0x27, ';', 0)},
        {":", ":", Key(0xBA, 0x27, ':', kShift)},   {"-", "-", Key(0xBD, 0x0C, '-', 0)},
        {"_", "_", Key(0xBD, 0x0C, '_', kShift)},   {"+", "+", Key(0xBB, 0x0D, '+', kShift)},
        {"{", "{", Key(0xDB, 0x1A, '{', kShift)},   {"]", "]", Key(0xDD, 0x1B, ']', 0)},
        {"|", "|", Key(0xDC, 0x2B, '|', kShift)},   {"'", "'", Key(0xDE, 0x28, '\'', 0)},
        {"\"", "\"", Key(0xDE, 0x28, '"', kShift)}, {"~", "~", Key(0xC0, 0x29, '~', kShift)},
        {"<", "<", Key(0xBC, 0x33, '<', kShift)},   {".", ".", Key(0xBE, 0x34, '.', 0)},
        {"?", "?", Key(0xBF, 0x35, '?', kShift)},
    });
}

// Checks the parser against kAsciiKeys for 0x20 to 0x7E; 0x7F is left out because it is Backspace.
// The literal rows of the test before it guard the table's own values.
TEST(KeyInput, EveryPrintableAsciiByteHasAKeyAndComesOutAsTheTableSays)
{
    for (int ch = 0x20; ch < 0x7F; ++ch) {
        SCOPED_TRACE(ch);
        const KeyInfo &key = kAsciiKeys[ch];
        EXPECT_NE(key.wVk, 0);
        EXPECT_NE(key.wScan, 0);
        // Each entry's character must equal its index, which catches a row inserted or dropped in
        // the table.
        EXPECT_EQ(key.wch, ch);
        EXPECT_EQ(FeedWhole(std::string(1, static_cast<char>(ch))), Char(static_cast<char>(ch)));
    }
}

// A control byte is normally its character less 0x40, so 0x03 is Ctrl+C. CR, Tab and DEL are plain
// keys instead, and 0x1E and 0x1F need Shift as well on a US layout. Backspace crosses over: DEL
// arrives as character 0x08, and BS arrives as 0x7F with Ctrl. NUL is built with a count because a
// literal would end at it and be empty.
TEST(KeyInput, ControlBytes)
{
    ExpectRows({
        {"Ctrl+A", "\x01", Key('A', 0x1E, 0x01, kCtrl)},
        {"Ctrl+C", "\x03", Key('C', 0x2E, 0x03, kCtrl)},
        {"Ctrl+Z", "\x1a", Key('Z', 0x2C, 0x1A, kCtrl)},
        {"Enter (CR)", "\r", Key(0x0D, 0x1C, 0x0D, 0)},
        {"Ctrl+Enter (LF)", "\n", Key(0x0D, 0x1C, 0x0A, kCtrl)},
        {"Tab", "\t", Key(0x09, 0x0F, 0x09, 0)},
        {"Backspace (DEL)", "\x7f", Key(0x08, 0x0E, 0x08, 0)},
        {"Ctrl+Backspace (BS)", "\x08", Key(0x08, 0x0E, 0x7F, kCtrl)},
        {"Ctrl+Space (NUL)", std::string(1, '\0'), Key(0x20, 0x39, 0, kCtrl)},
        {"Ctrl+\\", "\x1c", Key(0xDC, 0x2B, 0x1C, kCtrl)},
        {"Ctrl+]", "\x1d", Key(0xDD, 0x1B, 0x1D, kCtrl)},
        {"Ctrl+^", "\x1e", Key('6', 0x07, 0x1E, kCtrl | kShift)},
        {"Ctrl+_", "\x1f", Key(0xBD, 0x0C, 0x1F, kCtrl | kShift)},
    });
}

TEST(KeyInput, EveryCtrlLetterIsItsLetterKeyWithCtrl)
{
    for (char ch = 'A'; ch <= 'Z'; ++ch) {
        // These letters' control bytes, 8, 9, 10 and 13, belong to keys of their own, which the
        // test above covers.
        if (ch == 'H' || ch == 'I' || ch == 'J' || ch == 'M')
            continue; // Backspace, Tab, Enter
        SCOPED_TRACE(ch);
        // "C" gives 3. The record keeps this byte as its character, while the virtual key is the
        // capital letter's code.
        const uint8_t b = static_cast<uint8_t>(ch - 'A' + 1);
        EXPECT_EQ(FeedWhole(std::string(1, static_cast<char>(b))),
                  Key(static_cast<WORD>(ch), kAsciiKeys[static_cast<uint8_t>(ch)].wScan, b, kCtrl));
    }
}

// ESC before a key means Alt, unless the byte could open a longer sequence. "[", "O", "]" and "P"
// count as Alt keys when the input ends there or, for "[" and "O", when the next byte cannot
// continue a sequence.
TEST(KeyInput, EscapeAndAlt)
{
    // Three ESC bytes pair from the left, giving Alt+Esc and then a plain Esc. An invalid byte
    // does not take Alt: ESC stands alone and the byte becomes U+FFFD. The two UTF-8 bytes of "e
    // acute" are one character under a single Alt.
    ExpectRows({
        {"lone ESC once no byte follows", "\x1b", Key(0x1B, 0x01, 0x1B, 0)},
        {"Alt+a", Esc("a"), Key(0x41, 0x1E, 'a', kAlt)},
        {"Alt+Shift+a", Esc("A"), Key(0x41, 0x1E, 'A', kShift | kAlt)},
        {"Alt+1", Esc("1"), Key(0x31, 0x02, '1', kAlt)},
        {"Alt+space", Esc(" "), Key(0x20, 0x39, ' ', kAlt)},
        {"Alt+Ctrl+A", Esc("\x01"), Key('A', 0x1E, 0x01, kCtrl | kAlt)},
        {"Alt+Enter", Esc("\r"), Key(0x0D, 0x1C, 0x0D, kAlt)},
        {"Alt+Tab", Esc("\t"), Key(0x09, 0x0F, 0x09, kAlt)},
        {"Alt+Backspace", Esc("\x7f"), Key(0x08, 0x0E, 0x08, kAlt)},
        {"Alt+Esc", Esc("\x1b"), Key(0x1B, 0x01, 0x1B, kAlt)},
        {"Alt+[ at the end", Esc("["), Key(0xDB, 0x1A, '[', kAlt)},
        {"Alt+O at the end", Esc("O"), Key(0x4F, 0x18, 'O', kShift | kAlt)},
        {"Alt+] at the end", Esc("]"), Key(0xDD, 0x1B, ']', kAlt)},
        {"Alt+P at the end", Esc("P"), Key(0x50, 0x19, 'P', kShift | kAlt)},
        {"Alt+e acute", Esc("\xc3\xa9"), Text(0xE9, kAlt)},
        {"Alt+[ then Enter", Esc("[\r"), Key(0xDB, 0x1A, '[', kAlt) + Key(0x0D, 0x1C, 0x0D, 0)},
        {"Alt+O then Tab", Esc("O\t"), Char('O', kAlt) + Char('\t')},
        {"Esc, Alt+Esc", Esc("\x1b\x1b"), Key(0x1B, 0x01, 0x1B, kAlt) + Key(0x1B, 0x01, 0x1B, 0)},
        {"Esc then a bad byte", Esc("\xff"), Key(0x1B, 0x01, 0x1B, 0) + Text(0xFFFD)},
    });
}

TEST(KeyInput, LoneEscapeWaitsForTheNextByte)
{
    InputParserState state;
    InitInputParser(&state);
    INPUT_RECORD rgir[kMaxRecordsPerInput];
    const uint8_t bEsc = 0x1B;
    // The false argument says that more bytes may come, so the parser cannot yet tell Escape from
    // the start of a sequence. It consumes nothing, and the caller has to keep the byte and offer
    // it again.
    const ParseResult waiting = ParseInputBytes(&state, &bEsc, 1, false, 0, rgir);
    EXPECT_EQ(waiting.status, ParseStatus::kNeedMore);
    EXPECT_EQ(waiting.cbConsumed, 0u);
    // The same byte and state with the flag set: the wait is over, and the result is a press and a
    // release of Escape.
    const ParseResult decided = ParseInputBytes(&state, &bEsc, 1, true, 0, rgir);
    EXPECT_EQ(decided.status, ParseStatus::kComplete);
    EXPECT_EQ(decided.cbConsumed, 1u);
    EXPECT_EQ(decided.cRecords, 2u);
}

// A caller must loop and advance by cbConsumed, since bytes left in the buffer after the first key
// are not touched.
TEST(KeyInput, OneCallTakesOneKey)
{
    InputParserState state;
    InitInputParser(&state);
    INPUT_RECORD rgir[kMaxRecordsPerInput];
    const uint8_t rgb[] = {'a', 'b', 0x1B, 'c'};
    ParseResult result = ParseInputBytes(&state, rgb, sizeof(rgb), false, 0, rgir);
    EXPECT_EQ(result.status, ParseStatus::kComplete);
    EXPECT_EQ(result.cbConsumed, 1u);
    EXPECT_EQ(result.cRecords, 2u);
    // Jumps past "b" straight to the ESC. Alt+c takes two bytes and makes four records: Alt down,
    // the key down and up, Alt up.
    result = ParseInputBytes(&state, rgb + 2, 2, false, 0, rgir);
    EXPECT_EQ(result.cbConsumed, 2u); // Alt+c, not Esc then c
    EXPECT_EQ(result.cRecords, 4u);
}

} // namespace
