// Cursor, editing and function keys in the forms terminals send them, and the
// sequences that stand for no key at all.
#include <gtest/gtest.h>

#include "console/parser/key_table.h"
#include "tests/parser/parser_feed.h"
#include "tests/support/modifier_keys.h"

namespace {

constexpr DWORD kEnh = ENHANCED_KEY;

// The stroke of function key n, which must be 1 to 20 because it indexes rgScan. Virtual keys run
// on from 0x70 without a gap, so F5 is 0x6F + 5 = 0x74, but scan codes jump from F10's 0x44 to
// F11's 0x57 and from F12's 0x58 to F13's 0x64, hence the table.
Records F(int n, DWORD dwState = 0)
{
    constexpr WORD rgScan[20] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,
                                 0x57, 0x58, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B};
    return Key(static_cast<WORD>(0x6F + n), rgScan[n - 1], 0, dwState);
}

// The Up arrow's whole stroke, down and up, with the modifier keys dwState names. Inside this
// namespace it hides the four-argument Up of parser_feed.h, which spells a single key-up record.
Records Up(DWORD dwState)
{
    return Key(0x26, 0x48, 0, dwState);
}
// As with Up, this is the arrow's stroke and hides the header's Down.
Records Down(DWORD dwState)
{
    return Key(0x28, 0x50, 0, dwState);
}
Records Right(DWORD dwState)
{
    return Key(0x27, 0x4D, 0, dwState);
}
Records Left(DWORD dwState)
{
    return Key(0x25, 0x4B, 0, dwState);
}
Records Home(DWORD dwState)
{
    return Key(0x24, 0x47, 0, dwState);
}
// Scan code 0x4F is keypad 1's as well, so the virtual key and ENHANCED_KEY are what tell End from
// the digit and from the keypad's own End.
Records End(DWORD dwState)
{
    return Key(0x23, 0x4F, 0, dwState);
}

TEST(SequenceKeys, CursorKeys)
{
    // The modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. "1;6A" is 6 - 1
    // = 5, Ctrl and Shift; "1;13A" is 12, Meta and Ctrl, of which only Ctrl has a console bit. An
    // ESC in front adds Alt to what the sequence already says, so Esc(Csi("3$")) has both Shift
    // and Alt. rxvt's lower-case SS3 forms carry ENHANCED_KEY although the upper-case SS3 forms do
    // not.
    ExpectRows({
        {"CSI A", Csi("A"), Up(kEnh)},
        {"CSI B", Csi("B"), Down(kEnh)},
        {"CSI C", Csi("C"), Right(kEnh)},
        {"CSI D", Csi("D"), Left(kEnh)},
        {"SS3 A has no ENHANCED_KEY", Ss3("A"), Up(0)},
        {"SS3 B", Ss3("B"), Down(0)},
        {"SS3 C", Ss3("C"), Right(0)},
        {"SS3 D", Ss3("D"), Left(0)},
        {"Shift+Up", Csi("1;2A"), Up(kEnh | kShift)},
        {"Alt+Down", Csi("1;3B"), Down(kEnh | kAlt)},
        {"Shift+Alt+Right", Csi("1;4C"), Right(kEnh | kShift | kAlt)},
        {"Ctrl+Left", Csi("1;5D"), Left(kEnh | kCtrl)},
        {"Ctrl+Shift+Up", Csi("1;6A"), Up(kEnh | kCtrl | kShift)},
        {"Ctrl+Alt+Up", Csi("1;7A"), Up(kEnh | kCtrl | kAlt)},
        {"Ctrl+Alt+Shift+Up", Csi("1;8A"), Up(kEnh | kCtrl | kAlt | kShift)},
        {"Meta+Up: no console bit", Csi("1;9A"), Up(kEnh)},
        {"Meta+Ctrl+Up", Csi("1;13A"), Up(kEnh | kCtrl)},
        {"empty first parameter", Csi(";5A"), Up(kEnh | kCtrl)},
        {"rxvt Shift+Up", Csi("a"), Up(kEnh | kShift)},
        {"rxvt Shift+Left", Csi("d"), Left(kEnh | kShift)},
        {"rxvt Ctrl+Up: the block's, as its Shift+Up", Ss3("a"), Up(kEnh | kCtrl)},
        {"rxvt Ctrl+Right", Ss3("c"), Right(kEnh | kCtrl)},
        {"ESC-prefixed Up: Alt+Up", Esc(Csi("A")), Up(kEnh | kAlt)},
        {"ESC-prefixed rxvt Shift+Delete", Esc(Csi("3$")), Key(0x2E, 0x53, 0, kEnh | kShift | kAlt)},
    });
}

TEST(SequenceKeys, EditingKeys)
{
    // In the tilde forms the number picks the key and a second parameter the modifiers. rxvt puts
    // the modifiers in the last byte instead: $ is Shift, ^ is Ctrl, @ is both. ENHANCED_KEY
    // doesn't simply follow from CSI: keypad 5 lacks it in CSI E as in SS3 E, while keypad Enter
    // has it from SS3 M, which sets it apart from the main Enter.
    ExpectRows({
        {"Home CSI H", Csi("H"), Home(kEnh)},
        {"Home SS3 H", Ss3("H"), Home(0)},
        {"Home CSI 1~", Csi("1~"), Home(kEnh)},
        {"Home rxvt CSI 7~", Csi("7~"), Home(kEnh)},
        {"End CSI F", Csi("F"), End(kEnh)},
        {"End SS3 F", Ss3("F"), End(0)},
        {"End CSI 4~", Csi("4~"), End(kEnh)},
        {"End rxvt CSI 8~", Csi("8~"), End(kEnh)},
        {"Ctrl+Home", Csi("1;5H"), Home(kEnh | kCtrl)},
        {"Shift+End", Csi("1;2F"), End(kEnh | kShift)},
        {"Insert", Csi("2~"), Key(0x2D, 0x52, 0, kEnh)},
        {"Delete", Csi("3~"), Key(0x2E, 0x53, 0, kEnh)},
        {"Page Up", Csi("5~"), Key(0x21, 0x49, 0, kEnh)},
        {"Page Down", Csi("6~"), Key(0x22, 0x51, 0, kEnh)},
        {"Shift+Delete", Csi("3;2~"), Key(0x2E, 0x53, 0, kEnh | kShift)},
        {"Ctrl+Page Up", Csi("5;5~"), Key(0x21, 0x49, 0, kEnh | kCtrl)},
        {"rxvt Shift+Delete", Csi("3$"), Key(0x2E, 0x53, 0, kEnh | kShift)},
        {"rxvt Ctrl+Insert", Csi("2^"), Key(0x2D, 0x52, 0, kEnh | kCtrl)},
        {"rxvt Ctrl+Shift+Page Down", Csi("6@"), Key(0x22, 0x51, 0, kEnh | kCtrl | kShift)},
        {"rxvt Ctrl+Home", Csi("7^"), Home(kEnh | kCtrl)},
        {"Shift+Tab", Csi("Z"), Key(0x09, 0x0F, 0x09, kShift)},
        {"keypad 5 CSI E", Csi("E"), Key(0x0C, 0x4C, 0, 0)},
        {"keypad 5 SS3 E", Ss3("E"), Key(0x0C, 0x4C, 0, 0)},
        {"keypad 5 Linux CSI G", Csi("G"), Key(0x0C, 0x4C, 0, 0)},
        {"keypad Enter SS3 M", Ss3("M"), Key(0x0D, 0x1C, 0x0D, kEnh)},
        {"keypad 7 SS3 w", Ss3("w"), Key(0x67, 0x47, '7', 0)},
        {"keypad * SS3 j", Ss3("j"), Key(0x6A, 0x37, '*', 0)},
    });
}

TEST(SequenceKeys, FunctionKeysInEveryForm)
{
    // The tilde numbers skip some values: 15 is F5 but 17 is F6, 21 is F10 but 23 is F11. No
    // single offset turns them into key numbers, so each needs its own row. In the Linux console's
    // "CSI [ A" the second bracket does not end the sequence; if it did, the A would come out as a
    // typed letter. "CSI 1;2R" must be Shift+F3 although a cursor position report such as "24;80R"
    // has the same shape and makes no key.
    ExpectRows({
        {"xterm F1", Ss3("P"), F(1)},
        {"xterm F2", Ss3("Q"), F(2)},
        {"xterm F3", Ss3("R"), F(3)},
        {"xterm F4", Ss3("S"), F(4)},
        {"xterm F5", Csi("15~"), F(5)},
        {"xterm F6", Csi("17~"), F(6)},
        {"xterm F7", Csi("18~"), F(7)},
        {"xterm F8", Csi("19~"), F(8)},
        {"xterm F9", Csi("20~"), F(9)},
        {"xterm F10", Csi("21~"), F(10)},
        {"xterm F11", Csi("23~"), F(11)},
        {"xterm F12", Csi("24~"), F(12)},
        {"xterm Ctrl+F1", Csi("1;5P"), F(1, kCtrl)},
        {"xterm Shift+F3", Csi("1;2R"), F(3, kShift)},
        {"xterm Alt+F4", Csi("1;3S"), F(4, kAlt)},
        {"xterm Shift+F5", Csi("15;2~"), F(5, kShift)},
        {"xterm Ctrl+Alt+F12", Csi("24;7~"), F(12, kCtrl | kAlt)},
        {"old xterm Shift+F1 SS3 2P", Ss3("2P"), F(1, kShift)},
        {"VT220 F1", Csi("11~"), F(1)},
        {"VT220 F2", Csi("12~"), F(2)},
        {"VT220 F3", Csi("13~"), F(3)},
        {"VT220 F4", Csi("14~"), F(4)},
        {"rxvt Ctrl+F1", Csi("11^"), F(1, kCtrl)},
        {"rxvt Shift+F2", Csi("12$"), F(2, kShift)},
        {"rxvt Ctrl+Shift+F10", Csi("21@"), F(10, kCtrl | kShift)},
        {"Linux F1", Csi("[A"), F(1)},
        {"Linux F2", Csi("[B"), F(2)},
        {"Linux F3", Csi("[C"), F(3)},
        {"Linux F4", Csi("[D"), F(4)},
        {"Linux F5", Csi("[E"), F(5)},
        {"F13", Csi("25~"), F(13)},
        {"F14", Csi("26~"), F(14)},
        {"F15", Csi("28~"), F(15)},
        {"29: the Menu key (the VT220's F16)", Csi("29~"), Key(0x5D, 0x5D, 0, kEnh)},
        {"Shift+Menu", Csi("29;2~"), Key(0x5D, 0x5D, 0, kEnh | kShift)},
        {"F17", Csi("31~"), F(17)},
        {"F18", Csi("32~"), F(18)},
        {"F19", Csi("33~"), F(19)},
        {"F20", Csi("34~"), F(20)},
    });
}

TEST(SequenceKeys, LinuxConsolePauseAndMacroAreKeysOfTheirOwn)
{
    // "CSI P" alone: the Linux console's Pause, any other terminal's (st's)
    // Delete, and kitty's F1 once its flags are in force, on either.
    const Records pause = Key(0x13, 0x45, 0, 0);
    // Delete with ENHANCED_KEY, the same records "CSI 3~" gives.
    const Records del = Key(0x2E, 0x53, 0, kEnh);
    // A table of its own because ExpectRows has no way to set the Linux console flag on the
    // parser's state.
    const struct {
        const char *pszName;
        bool fLinuxConsole;
        std::string bytes;
        Records expected;
    } kBareP[] = {
        {"Linux console Pause", true, Csi("P"), pause},
        {"Linux console Pause between keys", true, "a" + Csi("P") + "b", Char('a') + pause + Char('b')},
        {"Linux console: a modified F1 is F1", true, Csi("1;5P"), F(1, kCtrl)},
        {"kitty F1 on the Linux console's TERM", true, Csi("?1u") + Csi("P"), F(1)},
        {"st Delete", false, Csi("P"), del},
        {"st Delete between keys", false, "a" + Csi("P") + "b", Char('a') + del + Char('b')},
        {"kitty F1", false, Csi("?1u") + Csi("P"), F(1)},
    };
    for (const auto &c : kBareP) {
        SCOPED_TRACE(c.pszName);
        InputParserState state;
        InitInputParser(&state);
        // Goes in after InitInputParser has set up the state, and again before the second pass,
        // which starts from a new one.
        SetLinuxConsoleKeys(&state, c.fLinuxConsole);
        EXPECT_EQ(FeedChunks(&state, {c.bytes}, 1000), c.expected);
        // Byte by byte: the general path decides, however the bytes come.
        InitInputParser(&state);
        SetLinuxConsoleKeys(&state, c.fLinuxConsole);
        // One read per byte: "a", CSI P and "b" become five reads, and the ESC and the bracket
        // have to wait in between. In the kitty rows the "?1u" reply makes no record, but it must
        // still change what the later P means.
        std::vector<std::string> bytewise;
        for (char ch : c.bytes)
            bytewise.push_back(std::string(1, ch));
        EXPECT_EQ(FeedChunks(&state, bytewise, 1000), c.expected);
    }

    // The Macro key has no virtual key, scan code or character, yet it still makes a key down and
    // a key up.
    const Records macro = Key(0, 0, 0, 0);
    // "CSI M" also begins an X10 mouse report, which needs three more bytes. With "ab" only two
    // follow, so it is Macro and two letters. "CSI A" does bring three, but its ESC is 27, below
    // the 32 that X10 adds to each value, so it can't be a report. X10(0, 10, 5) counts cells from
    // 1, the record from 0: hence 9, 4.
    ExpectRows({
        {"Macro", Csi("M"), macro},
        {"Macro, then keys before the wait is over", Csi("M") + "ab", macro + Char('a') + Char('b')},
        {"Macro, then a sequence", Csi("M") + Csi("A"), macro + Key(0x26, 0x48, 0, kEnh)},
        {"Alt+Macro", Esc(Csi("M")), Key(0, 0, 0, kAlt)},
        // A mouse report's three bytes come with its "CSI M".
        {"an X10 report is still a report", X10(0, 10, 5), Mouse(9, 4, FROM_LEFT_1ST_BUTTON_PRESSED)},
        {"a modified F1 is F1 everywhere", Csi("1;5P"), F(1, kCtrl)},
    });
}

TEST(SequenceKeys, KittyAndModifyOtherKeys)
{
    // The number is a code point and the modifiers count as for the cursor keys: "97;5u" is a with
    // 5 - 1 = 4, Ctrl, and gives character 0x01. After a colon comes the event: 1 is a press, 3 a
    // release. With no kitty flags in force a press already makes both key down and key up, so a
    // release must make nothing. modifyOtherKeys puts 27 first, then modifiers, then the
    // character: "27;5;46~" is Ctrl and a full stop.
    ExpectRows({
        {"kitty Esc", Csi("27u"), Key(0x1B, 0x01, 0x1B, 0)},
        {"kitty Enter", Csi("13u"), Key(0x0D, 0x1C, 0x0D, 0)},
        {"kitty Ctrl+Enter", Csi("13;5u"), Key(0x0D, 0x1C, 0x0A, kCtrl)},
        {"kitty Ctrl+Backspace", Csi("127;5u"), Key(0x08, 0x0E, 0x7F, kCtrl)},
        {"kitty Ctrl+a", Csi("97;5u"), Key(0x41, 0x1E, 0x01, kCtrl)},
        {"kitty Ctrl+Shift+a", Csi("97;6u"), Key(0x41, 0x1E, 0x01, kCtrl | kShift)},
        {"kitty Shift+a", Csi("97;2u"), Key(0x41, 0x1E, 'A', kShift)},
        {"kitty Shift+1", Csi("49;2u"), Key(0x31, 0x02, '!', kShift)},
        {"kitty Shift+a with the shifted key", Csi("97:65;2u"), Key(0x41, 0x1E, 'A', kShift)},
        {"kitty Alt+e acute", Csi("233;3u"), Text(0xE9, kAlt)},
        {"kitty F13", Csi("57376u"), F(13)},
        {"kitty keypad 3", Csi("57402u"), Key(0x63, 0x51, '3', 0)},
        {"kitty press event", Csi("97;1:1u"), Key(0x41, 0x1E, 'a', 0)},
        {"kitty release event: no records", Csi("97;1:3u"), {}},
        {"kitty release of a legacy key", Csi("1;1:3A"), {}},
        {"kitty Begin", Csi("57427~"), Key(0x0C, 0x4C, 0, 0)},
        {"modifyOtherKeys Alt+Tab", Csi("27;3;9~"), Key(0x09, 0x0F, 0x09, kAlt)},
        {"modifyOtherKeys Ctrl+.: no character", Csi("27;5;46~"), Key(0xBE, 0x34, 0, kCtrl)},
    });
}

// The keypad in every mode a terminal has for it. Where the bytes are the
// cursor block's too, the block's key is the one read.
TEST(SequenceKeys, KeypadKeys)
{
    constexpr DWORD kNone = 0;
    // Ctrl takes the character from keypad * and Tab but turns Enter's into a line feed, while
    // Shift leaves the * as it is. Keypad = has no virtual key or scan code, so its character is
    // all the record holds. kitty's 57424 gives the same virtual key and scan code as "CSI F";
    // only ENHANCED_KEY differs.
    ExpectRows({
        // Num Lock off, normal keypad mode: the block's keys.
        {"keypad 1 (End) as xterm sends it", Csi("F"), End(kEnh)},
        {"keypad 1 (End) as the Linux console sends it", Csi("4~"), End(kEnh)},
        // Application keypad mode: the digits and marks.
        {"SS3 q: keypad 1", Ss3("q"), Key(0x61, 0x4F, '1', kNone)},
        {"SS3 l: keypad + of the Linux console", Ss3("l"), Key(0x6B, 0x4E, '+', kNone)},
        {"SS3 n: keypad .", Ss3("n"), Key(0x6E, 0x53, '.', kNone)},
        {"SS3 o: keypad /, enhanced", Ss3("o"), Key(0x6F, 0x35, '/', kEnh)},
        {"SS3 X: keypad =, no console key", Ss3("X"), Key(0, 0, '=', kNone)},
        {"SS3 G: Linux keypad 5 in application cursor mode", Ss3("G"), Key(0x0C, 0x4C, 0, kNone)},
        {"Shift+keypad *", Ss3("2j"), Key(0x6A, 0x37, '*', kShift)},
        {"Ctrl+keypad *: no character", Ss3("5j"), Key(0x6A, 0x37, 0, kCtrl)},
        {"Ctrl+keypad Enter: a line feed", Ss3("5M"), Key(0x0D, 0x1C, 0x0A, kEnh | kCtrl)},
        {"Ctrl+Shift+Tab: no character", Csi("1;5Z"), Key(0x09, 0x0F, 0, kCtrl | kShift)},
        // kitty names the keypad's own navigation keys: no ENHANCED_KEY.
        {"kitty keypad End", Csi("57424u"), Key(0x23, 0x4F, 0, kNone)},
        {"kitty Ctrl+keypad Up", Csi("57419;5u"), Key(0x26, 0x48, 0, kCtrl)},
    });
}

TEST(SequenceKeys, FocusRepliesAndStringsMakeNoKeys)
{
    // An empty list means the whole sequence was swallowed: were a string ended too early, the
    // rest of its text would come out as typed keys, at one split or another. The $ in the DECRQM
    // replies stands before a final y, whereas in rxvt's "3$" it is the last byte. Focus changes
    // do make a record, just not a key.
    ExpectRows({
        {"focus in", Csi("I"), Focus(true)},
        {"focus out", Csi("O"), Focus(false)},
        {"DA1 reply", Csi("?62;22c"), {}},
        {"DA2 reply", Csi(">41;370;0c"), {}},
        {"DECRQM reply", Csi("?1006;1$y"), {}},
        {"ANSI DECRQM reply", Csi("4;2$y"), {}},
        {"kitty flags reply", Csi("?1u"), {}},
        {"cursor position report", Csi("24;80R"), {}},
        {"paste start and end", Csi("200~") + "x" + Csi("201~"), Char('x')},
        {"OSC ended by BEL", Esc("]11;rgb:0000/0000/0000\x07"), {}},
        {"OSC ended by ST", Esc("]10;rgb:ffff/ffff/ffff\x1b\\"), {}},
        {"OSC with UTF-8 text", Esc("]l\xc3\xa9t\xc3\xa9\x1b\\"), {}},
        {"DCS", Esc("P1+r544e=787465726d\x1b\\"), {}},
        {"APC", Esc("_Gi=1;OK\x1b\\"), {}},
        {"reply between keys", "a" + Csi("?62c") + "b", Char('a') + Char('b')},
    });
}

TEST(SequenceKeys, KeyTablesNameKnownKeysOnly)
{
    // Every key the tables name has a code, and the cursor block and nothing
    // else from the CSI forms carries ENHANCED_KEY.
    for (const FinalByteKey &k : kCsiFinalKeys) {
        SCOPED_TRACE(k.bFinal);
        EXPECT_NE(k.key.wVk, 0);
        // Virtual keys 0x21 to 0x28 are Page Up, Page Down, End, Home and the four arrows. Delete,
        // 0x2E, is outside, so an enhanced Delete for a bare "CSI P" would fail here as a table
        // entry.
        const bool fCursorBlock = k.key.wVk >= 0x21 && k.key.wVk <= 0x28;
        // Compares both ways: a cursor key without the flag fails, and so does any other key with
        // it.
        EXPECT_EQ((k.key.dwState & ENHANCED_KEY) != 0, fCursorBlock);
    }
    // ENHANCED_KEY is not checked in this loop, since the tilde forms mix keys that have it, such
    // as Insert, with function keys that don't.
    for (const TildeKey &k : kTildeKeys) {
        SCOPED_TRACE(k.nCode);
        EXPECT_NE(k.key.wVk, 0);
        EXPECT_NE(k.key.wScan, 0);
    }
}

} // namespace
