// True key events: win32-input-mode's key records, and kitty key reports
// once the terminal has said (its flags reply) that it reports event types.
// Each row is fed whole, cut at every offset and byte by byte.
#include <gtest/gtest.h>

#include <cstring>

#include "console/parser/input_parser.h"
#include "console/parser/key_table.h"
#include "tests/parser/parser_feed.h"
#include "tests/support/modifier_keys.h"
#include "tests/support/sgr_mouse.h"

namespace {

// Short names for the state bits that the rows combine with the modifier bits: 0x100 here, then
// 0x80 and 0x20.
constexpr DWORD kEnh = ENHANCED_KEY;
constexpr DWORD kCaps = CAPSLOCK_ON;
constexpr DWORD kNum = NUMLOCK_ON;

// The flags the layer pushes, as the terminal reads them back: every key
// after this reply is a true event.
const std::string kEventFlags = Csi("?31u");

// The fields are virtual key, scan code, character, key down, control key state and repeat count,
// in that order. The terminal sends each press and release itself, so one sequence gives one
// record, with no modifier records added round it.
TEST(Win32InputMode, EachSequenceIsOneRecordFieldForField)
{
    // The state field is the console's own bit mask in decimal: 48 is 0x30, Shift and Num Lock,
    // and 260 is 0x104, right Ctrl with the enhanced bit. An omitted key-down field counts as 0,
    // which is why a sequence with no fields is a release, while ";;;1" is a press of key 0.
    ExpectRows({
        {"a down, every field", Csi("65;30;97;1;0;1_"), Down(0x41, 0x1E, 'a', 0)},
        {"a up: Kd, Cs and Rc left out", Csi("65;30;97_"), Up(0x41, 0x1E, 'a', 0)},
        {"Shift alone, with its own bit", Csi("16;42;0;1;16;1_"), Down(0x10, 0x2A, 0, kShift)},
        {"A with Shift and Num Lock", Csi("65;30;65;1;48;1_"), Down(0x41, 0x1E, 'A', kShift | kNum)},
        {"right Ctrl: enhanced", Csi("17;29;0;1;260;1_"), Down(0x11, 0x1D, 0, RIGHT_CTRL_PRESSED | kEnh)},
        {"empty fields take the defaults", Csi(";;;1_"), Down(0, 0, 0, 0)},
        {"no fields at all", Csi("_"), Up(0, 0, 0, 0)},
        {"a surrogate unit as it comes", Csi("0;0;55357;1_"), Down(0, 0, 0xD83D, 0)},
        {"the highest known state", Csi("65;30;97;1;511;1_"), Down(0x41, 0x1E, 'a', 0x1FF)},
    });
    // The repeat count is the terminal's, not one.
    EXPECT_EQ(FeedWhole(Csi("65;30;97;1;0;3_")), Records{KeyLine(true, 0x41, 0x1E, 'a', 0) + " repeat=3"});
}

// Most bad values are the first ones past their limit: 65536 for a 16-bit field, 2 for key down,
// 512 for a state mask that ends at 0x1FF. The trailing "x" shows that the parser drops exactly
// the bad sequence, neither stopping early nor eating the next byte.
TEST(Win32InputMode, FieldsOutOfRangeMakeOneUnknownKeyAndNothingAfterIsLost)
{
    ExpectRows({
        {"virtual key past a WORD", Csi("65536;30;97;1_") + "x", UnknownKey() + Char('x')},
        {"scan code past a WORD", Csi("65;65536;97;1_") + "x", UnknownKey() + Char('x')},
        {"character past a UTF-16 unit", Csi("65;30;65536;1_") + "x", UnknownKey() + Char('x')},
        {"key down neither 0 nor 1", Csi("65;30;97;2_") + "x", UnknownKey() + Char('x')},
        {"an unknown state bit", Csi("65;30;97;1;512_") + "x", UnknownKey() + Char('x')},
        {"repeat past a WORD", Csi("65;30;97;1;0;65536_") + "x", UnknownKey() + Char('x')},
        {"a seventh field", Csi("65;30;97;1;0;1;1_") + "x", UnknownKey() + Char('x')},
        {"a sub-parameter", Csi("65:1;30;97;1_") + "x", UnknownKey() + Char('x')},
        {"two records in a row", Csi("65;30;97;1_") + Csi("65;30;97;0_"),
         Down(0x41, 0x1E, 'a', 0) + Up(0x41, 0x1E, 'a', 0)},
    });
}

// After the modifiers comes a colon and the event type: 1 or nothing is a press, 2 a repeat, 3 a
// release. A repeat is a second down record, as the console reports a held key.
TEST(KittyKeyEvents, PressRepeatAndReleaseAreDownDownUp)
{
    // The flags value is a mask in which 2 stands for event types: 31 includes it and 1 does not.
    // With 1, the press is a complete stroke and the release report makes no record. The modifiers
    // number is one plus its bits, so 2 is Shift alone.
    ExpectRows({
        {"a: press, repeat, release", kEventFlags + Csi("97;;97u") + Csi("97;1:2;97u") + Csi("97;1:3u"),
         Down(0x41, 0x1E, 'a', 0) + Down(0x41, 0x1E, 'a', 0) + Up(0x41, 0x1E, 'a', 0)},
        // kitty reports Shift's bit on Shift's own release; the console clears it.
        {"Shift held round a",
         kEventFlags + Csi("57441;2u") + Csi("97:65;2;65u") + Csi("97:65;2:3u") + Csi("57441;2:3u"),
         Down(0x10, 0x2A, 0, kShift) + Down(0x41, 0x1E, 'A', kShift) + Up(0x41, 0x1E, 'A', kShift) +
             Up(0x10, 0x2A, 0, 0)},
        {"before the flags reply, a report is a stroke", Csi("97u") + kEventFlags + Csi("97u"),
         Char('a') + Down(0x41, 0x1E, 'a', 0)},
        {"flags without event types keep strokes", Csi("?1u") + Csi("97u") + Csi("97;1:3u"), Char('a')},
        {"a reply with no records", kEventFlags, {}},
    });
}

// The down record carries the modifier's own bit and the up record has it cleared, whatever the
// terminal said in its modifiers field. Left and right share a virtual key and differ by scan
// code, by state bit or by the enhanced bit, except Super, which has two virtual keys.
TEST(KittyKeyEvents, ModifierKeysAloneWithTheirSide)
{
    // (code, VK, scan, state of its down record)
    struct Modifier {
        const char *pszName;
        int nCode;
        WORD wVk;
        WORD wScan;
        DWORD dwDown;
        // One plus kitty's bits: Shift 1, Alt 2, Ctrl 4 and Super 8 give 2, 3, 5 and 9. The lock
        // keys have 1 here, so the loops below feed them the same bytes four times.
        int nModsDown; // what kitty reports with the press: its own bit set
    };
    // clang-format off
    const Modifier rgMods[] = {
        {"left Shift",    57441, 0x10, 0x2A, kShift,                    2},
        {"right Shift",   57447, 0x10, 0x36, kShift,                    2},
        {"left Ctrl",     57442, 0x11, 0x1D, kCtrl,                     5},
        {"right Ctrl",    57448, 0x11, 0x1D, RIGHT_CTRL_PRESSED | kEnh, 5},
        {"left Alt",      57443, 0x12, 0x38, kAlt,                      3},
        {"right Alt",     57449, 0x12, 0x38, RIGHT_ALT_PRESSED | kEnh,  3},
        {"left Super",    57444, 0x5B, 0x5B, kEnh,                      9},
        {"right Super",   57450, 0x5C, 0x5C, kEnh,                      9},
        {"Caps Lock",     57358, 0x14, 0x3A, 0,                         1},
        {"Num Lock",      57360, 0x90, 0x45, kEnh,                      1},
    };
    // clang-format on
    for (const Modifier &mod : rgMods) {
        SCOPED_TRACE(mod.pszName);
        const std::string code = std::to_string(mod.nCode);
        // The release loses the key's own bit but keeps the enhanced one, which belongs to the
        // physical key: right Ctrl goes down with both and comes up with ENHANCED_KEY alone, left
        // Ctrl comes up with 0.
        const DWORD dwUp = mod.dwDown & kEnh;
        // Terminals differ on the modifier's own bit in its own reports
        // (kitty 0.26 has it clear on the press and set on the release):
        // every way gives the console's records.
        const std::string modsSet = std::to_string(mod.nModsDown);
        // Two choices for the press and two for the release give four byte strings per key, all
        // with the same expected pair. For left Shift one of them is "57441;1u" followed by
        // "57441;2:3u".
        for (const std::string &modsDown : {std::string("1"), modsSet}) {
            for (const std::string &modsUp : {std::string("1"), modsSet}) {
                const std::string bytes =
                    kEventFlags + Csi(code + ";" + modsDown + "u") + Csi(code + ";" + modsUp + ":3u");
                // An empty string means that no way of cutting the bytes changed the records;
                // otherwise the text describes the mismatch.
                EXPECT_EQ(FindSplitMismatch(bytes, Down(mod.wVk, mod.wScan, 0, mod.dwDown) +
                                                       Up(mod.wVk, mod.wScan, 0, dwUp)),
                          "")
                    << "press with modifiers " << modsDown << ", release with " << modsUp;
            }
        }
    }
}

// The loop takes its expectations from the same table that the parser uses, so a wrong entry would
// pass it. The literal rows after it are there to catch that, and a change to the table has to
// agree with them.
TEST(KittyKeyEvents, EveryFunctionalKeyHasItsKey)
{
    for (const KittyFunctionalKey &k : kKittyFunctionalKeys) {
        SCOPED_TRACE(k.uCode);
        // The report has no modifiers field, so the expected state is just the enhanced bit from
        // the table and, for a modifier key, the bit that its own press turns on.
        const DWORD dwState = (k.key.dwState & kEnh) | k.dwOwnBit;
        const std::string code = std::to_string(k.uCode);
        EXPECT_EQ(FindSplitMismatch(kEventFlags + Csi(code + "u"),
                                    Down(k.key.wVk, k.key.wScan, k.key.wch, dwState)),
                  "");
    }
    // A sample pinned by value, not through the table.
    ExpectRows({
        {"F13", kEventFlags + Csi("57376u"), Down(0x7C, 0x64, 0, 0)},
        {"F24", kEventFlags + Csi("57387u"), Down(0x87, 0x76, 0, 0)},
        {"keypad 0 with Num Lock", kEventFlags + Csi("57399;129;48u"), Down(0x60, 0x52, '0', kNum)},
        {"keypad decimal", kEventFlags + Csi("57409u"), Down(0x6E, 0x53, '.', 0)},
        {"keypad divide: enhanced", kEventFlags + Csi("57410u"), Down(0x6F, 0x35, '/', kEnh)},
        {"keypad Enter: enhanced", kEventFlags + Csi("57414u"), Down(0x0D, 0x1C, 0x0D, kEnh)},
        {"keypad Page Up: not enhanced", kEventFlags + Csi("57421u"), Down(0x21, 0x49, 0, 0)},
        {"keypad Begin", kEventFlags + Csi("57427u"), Down(0x0C, 0x4C, 0, 0)},
        {"F25: no console key, one record", kEventFlags + Csi("57388u"), Down(0, 0, 0, 0)},
    });
}

TEST(KittyKeyEvents, KeysWithNoConsoleKeyAreStillKeys)
{
    // A key a Windows keyboard lacks has no code, but its press is one down
    // record, its repeat another and its release one up record; as a stroke
    // it is one pair.
    const char *const rgpszCodes[] = {
        "57388", "57398",          // F25, F35
        "57445", "57451",          // left and right Hyper
        "57446", "57452",          // left and right Meta
        "57454",                   // ISO Level 5 Shift
        "57431", "57433", "57434", // media reverse, fast forward, rewind
        "57437",                   // media record
    };
    std::vector<Row> rows;
    for (const char *pszCode : rgpszCodes) {
        const std::string code = pszCode;
        // With event types on, three reports give three records. The plain byte "x" is still a
        // full press and release, because a byte outside a key report has no event type.
        rows.push_back({pszCode,
                        kEventFlags + Csi(code + "u") + Csi(code + ";1:2u") + Csi(code + ";1:3u") + "x",
                        Down(0, 0, 0, 0) + Down(0, 0, 0, 0) + Up(0, 0, 0, 0) + Down(0x58, 0x2D, 'x', 0) +
                            Up(0x58, 0x2D, 'x', 0)});
        // The same keys without the flags reply: modifiers 5 is one plus Ctrl's 4, so the stroke
        // is wrapped in Ctrl records, and the release report is swallowed without a record.
        rows.push_back(
            {pszCode, Csi(code + ";5u") + Csi(code + ";1:3u") + "x", Key(0, 0, 0, kCtrl) + Char('x')});
    }
    // Shift is not this key's own bit, so it stays set on the release, unlike in the reports of
    // Shift itself.
    rows.push_back({"with Shift, held", kEventFlags + Csi("57437;2u") + Csi("57437;2:3u"),
                    Down(0, 0, 0, kShift) + Up(0, 0, 0, kShift)});
    ExpectRows(rows);
}

// With event types on, modifiers show up in the state alone: Ctrl+Up is one record, where a stroke
// would add Ctrl's own down and up. Keys in the older letter and tilde forms take an event type
// too, while Shift+Tab's CSI Z and mouse reports are handled as before.
TEST(KittyKeyEvents, KeysCharactersAndState)
{
    // Caps Lock is 64 in the modifiers number, so 65 is Caps Lock and 66 adds Shift, and the two
    // cancel to a small "a". Ctrl turns "a" into 0x01, but Ctrl with Alt leaves the character 0.
    // Code point 128512 is 0x1F600, which needs the UTF-16 units 0xD83D and 0xDE00 and so two down
    // records. In "1092::97" the third sub-parameter is the base-layout key, which supplies the
    // virtual key and scan code.
    ExpectRows({
        {"Enter", kEventFlags + Csi("13u") + Csi("13;1:3u"),
         Down(0x0D, 0x1C, 0x0D, 0) + Up(0x0D, 0x1C, 0x0D, 0)},
        {"Tab", kEventFlags + Csi("9u"), Down(0x09, 0x0F, 0x09, 0)},
        {"Backspace", kEventFlags + Csi("127u"), Down(0x08, 0x0E, 0x08, 0)},
        {"Escape", kEventFlags + Csi("27u"), Down(0x1B, 0x01, 0x1B, 0)},
        {"Ctrl+Enter", kEventFlags + Csi("13;5u"), Down(0x0D, 0x1C, 0x0A, kCtrl)},
        {"Ctrl+a: its control character", kEventFlags + Csi("97;5u"), Down(0x41, 0x1E, 0x01, kCtrl)},
        {"Ctrl+Alt+a: none", kEventFlags + Csi("97;7u"), Down(0x41, 0x1E, 0, kCtrl | kAlt)},
        {"Caps Lock: A", kEventFlags + Csi("97;65u"), Down(0x41, 0x1E, 'A', kCaps)},
        {"Caps Lock and Shift: a", kEventFlags + Csi("97:65;66u"), Down(0x41, 0x1E, 'a', kShift | kCaps)},
        {"Shift+1 from the shifted key", kEventFlags + Csi("49:33;2u"), Down(0x31, 0x02, '!', kShift)},
        {"text outside the BMP: two units", kEventFlags + Csi("97;;128512u"),
         Down(0x41, 0x1E, 0xD83D, 0) + Down(0x41, 0x1E, 0xDE00, 0)},
        // A Russian layout: the key is named by its base-layout key.
        {"another layout's key", kEventFlags + Csi("1092::97;;1092u"), Down(0x41, 0x1E, 0x0444, 0)},
        {"a character with no US key", kEventFlags + Csi("1092;;1092u"), Down(0, 0, 0x0444, 0)},
        {"Up and its release", kEventFlags + Csi("A") + Csi("1;1:3A"),
         Down(0x26, 0x48, 0, kEnh) + Up(0x26, 0x48, 0, kEnh)},
        {"Ctrl+Up: one record", kEventFlags + Csi("1;5A"), Down(0x26, 0x48, 0, kCtrl | kEnh)},
        {"F5 release", kEventFlags + Csi("15;1:3~"), Up(0x74, 0x3F, 0, 0)},
        {"Delete repeat", kEventFlags + Csi("3;1:2~"), Down(0x2E, 0x53, 0, kEnh)},
        {"Shift+Tab keeps its old form", kEventFlags + Csi("Z"), Key(0x09, 0x0F, 0x09, kShift)},
        {"mouse reports unchanged", kEventFlags + Sgr(0, 3, 4, true),
         Mouse(2, 3, FROM_LEFT_1ST_BUTTON_PRESSED)},
    });
}

// Event types run from 1 to 3, so 0 and 4 are the nearest bad values on either side. Each bad
// report still makes one unknown key instead of vanishing, even when it is marked as a release,
// and the "x" after it arrives intact.
TEST(KittyKeyEvents, MalformedReportsAreOneUnknownKey)
{
    ExpectRows({
        {"event type 4", kEventFlags + Csi("97;1:4u") + "x", UnknownKey() + Char('x')},
        {"event type 0", kEventFlags + Csi("97;1:0u") + "x", UnknownKey() + Char('x')},
        {"a control character as text", kEventFlags + Csi("97;1;7u") + "x", UnknownKey() + Char('x')},
        {"a surrogate as the code", kEventFlags + Csi("55357u") + "x", UnknownKey() + Char('x')},
        {"no code", kEventFlags + Csi(";1u") + "x", UnknownKey() + Char('x')},
        {"an unknown tilde key", kEventFlags + Csi("99;1:3~") + "x", UnknownKey() + Char('x')},
    });
}

// Lock bits count in strokes too. Modifiers 130 is one plus Shift's 1 plus Num Lock's 128, and 129
// on xterm's arrow is Num Lock alone. With no text field in the report, the parser works out the
// capital "A" itself from Shift or Caps Lock.
TEST(KittyKeys, GapsOfTheBasicFormAreClosed)
{
    // Without event types: strokes, as for every other terminal.
    ExpectRows({
        {"keypad Page Up", Csi("57421u"), Key(0x21, 0x49, 0, 0)},
        {"keypad decimal", Csi("57409u"), Key(0x6E, 0x53, '.', 0)},
        {"keypad separator", Csi("57416u"), Key(0x6C, 0x53, ',', 0)},
        {"Caps Lock on: A", Csi("97;65u"), Key(0x41, 0x1E, 'A', kCaps)},
        {"Num Lock on, with Shift", Csi("97;130u"), Key(0x41, 0x1E, 'A', kShift | kNum)},
        {"xterm's arrow with Num Lock", Csi("1;129A"), Key(0x26, 0x48, 0, kEnh | kNum)},
    });
}

// Answers to the layer's queries arrive in the same stream as keys, so the parser has to take them
// out and keep them in its state until TakeTerminalReplies collects them.
TEST(TerminalReplies, AreNotedAndMakeNoRecords)
{
    // In order: keyboard flags 0, mode 9001 reported as reset (2), and the device attributes.
    const std::string replies = Csi("?0u") + Csi("?9001;2$y") + Csi("?62;22c");
    EXPECT_EQ(FindSplitMismatch(replies + "x", Char('x')), "");
    InputParserState state;
    InitInputParser(&state);
    EXPECT_EQ(FeedChunks(&state, {replies}, 1000), Records{});
    TerminalReplies taken{};
    ASSERT_TRUE(TakeTerminalReplies(&state, &taken));
    // The flag and the value are separate because 0 is a real answer: a terminal that reports no
    // flags differs from one that did not reply.
    EXPECT_TRUE(taken.fKeyboardFlags);
    EXPECT_EQ(taken.uKeyboardFlags, 0u);
    EXPECT_TRUE(taken.fWin32InputMode);
    EXPECT_EQ(taken.uWin32InputMode, kModeReset);
    EXPECT_TRUE(taken.fDeviceAttributes);
    // Taken once: the next answers start afresh.
    EXPECT_FALSE(TakeTerminalReplies(&state, &taken));
    // A DECRQM reply about another mode says nothing of win32-input-mode.
    InitInputParser(&state);
    // Mode 2004 is set here, so a parser that ignored the mode number would report
    // win32-input-mode as set.
    FeedChunks(&state, {Csi("?2004;1$y") + Csi("?62c")}, 1000);
    ASSERT_TRUE(TakeTerminalReplies(&state, &taken));
    // The struct still held true after the first take, so this passes only if a later call writes
    // the field again.
    EXPECT_FALSE(taken.fWin32InputMode);
}

// The device attributes reply is the end marker: answers that arrive before it are held, so a
// caller that gets true knows the set is closed and can read a missing answer as unsupported.
TEST(TerminalReplies, AreHandedOverOnlyOnceTheDeviceAttributesCome)
{
    InputParserState state;
    InitInputParser(&state);
    TerminalReplies taken{};
    FeedChunks(&state, {Csi("?9001;1$y") + Csi("?31u")}, 1000);
    EXPECT_FALSE(TakeTerminalReplies(&state, &taken));
    EXPECT_FALSE(taken.fWin32InputMode) << "nothing handed over before the device attributes";
    // The marker comes in a separate feed, so the two earlier answers must have survived in the
    // parser state between calls.
    FeedChunks(&state, {Csi("?62c")}, 1000);
    ASSERT_TRUE(TakeTerminalReplies(&state, &taken));
    EXPECT_TRUE(taken.fWin32InputMode);
    EXPECT_EQ(taken.uWin32InputMode, kModeSet);
    EXPECT_TRUE(taken.fKeyboardFlags);
    EXPECT_EQ(taken.uKeyboardFlags, 31u);
}

// Follows one parser state through event mode, a reset and event mode again; the steps depend on
// each other and cannot be reordered.
TEST(KittyKeyEvents, ResetFlagsMakeKeyReportsStrokesAgain)
{
    // Popped, the flags are the terminal's own: a report is a stroke, and a
    // release is no key, until the next flags reply.
    InputParserState state;
    InitInputParser(&state);
    EXPECT_EQ(FeedChunks(&state, {kEventFlags + Csi("97u")}, 1000), Down(0x41, 0x1E, 'a', 0));
    // Clears the remembered flags in the parser without any bytes from the terminal.
    ResetKeyboardFlags(&state);
    EXPECT_EQ(FeedChunks(&state, {Csi("97u") + Csi("97;1:3u")}, 1000), Char('a'));
    // The release gives an up record although no press was seen since the reply: the parser does
    // not pair releases with presses.
    EXPECT_EQ(FeedChunks(&state, {kEventFlags + Csi("97;1:3u")}, 1000), Up(0x41, 0x1E, 'a', 0));
}

// A device attributes reply can be longer or odder than any key sequence. If limits meant for keys
// applied to it, it would turn into an unknown key and the end marker would be lost.
TEST(TerminalReplies, DeviceAttributesOfAnyShapeAreAReply)
{
    std::string many = "?62";
    // Builds "?62;1;2" and so on up to 40, which makes 41 parameters.
    for (int i = 1; i <= 40; ++i)
        many += ";" + std::to_string(i);
    const std::pair<const char *, std::string> rgReplies[] = {
        {"17 parameters", "?62;1;2;3;4;6;9;15;16;17;18;21;22;28;29;42;44c"},
        {"many parameters", many + "c"},
        {"a sub-parameter", "?62:1;22c"},
        {"more sub-parameters than a key has", "?62:1:2:3;22c"},
        {"no parameters", "?c"},
        {"empty parameters", "?;;c"},
    };
    for (const auto &reply : rgReplies) {
        SCOPED_TRACE(reply.first);
        const std::string bytes = Csi(reply.second);
        // No records, and nothing after it is lost.
        EXPECT_EQ(FindSplitMismatch(bytes + "x", Char('x')), "");
        InputParserState state;
        InitInputParser(&state);
        // Sized by the parser's own limit on the records that one input can produce, since the
        // call is given no length for the array.
        INPUT_RECORD rgir[kMaxRecordsPerInput];
        // Called directly rather than through the feeding helpers, to see the status and the byte
        // count. The true argument says that no more bytes follow, so the parser must decide now.
        const ParseResult result = ParseInputBytes(&state, reinterpret_cast<const uint8_t *>(bytes.data()),
                                                   bytes.size(), true, 0, rgir);
        EXPECT_EQ(result.status, ParseStatus::kComplete);
        EXPECT_EQ(result.cbConsumed, bytes.size());
        EXPECT_EQ(result.cRecords, 0u);
        // Looks at the stored replies in the state itself, without taking them.
        EXPECT_TRUE(state.replies.fDeviceAttributes);
    }
}

} // namespace
