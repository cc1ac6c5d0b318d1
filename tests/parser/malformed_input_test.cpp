// Bad, unknown, cut-short and over-long input: it stands as one unknown key
// (or nothing, for strings) and never takes the input that follows it.
#include <gtest/gtest.h>

#include "tests/parser/parser_feed.h"
#include "tests/support/repeat.h"

namespace {

const Records kUp = Key(0x26, 0x48, 0, ENHANCED_KEY);
const Records kX = Char('x');
// The Linux console's Macro key: no console key means the same.
const Records kMacro = Key(0, 0, 0, 0);

TEST(MalformedInput, UnknownOrMalformedSequenceIsOneUnknownKey)
{
    ExpectRows({
        {"intermediate before the final", Csi(" C") + "x", UnknownKey() + kX},
        {"two intermediates", Csi("1!!p") + "x", UnknownKey() + kX},
        {"parameter after an intermediate", Csi("!1p") + "x", UnknownKey() + kX},
        {"unknown final", Csi("5X") + "x", UnknownKey() + kX},
        {"unknown tilde number", Csi("99~") + "x", UnknownKey() + kX},
        {"unknown SS3 final", Ss3("~") + "x", UnknownKey() + kX},
        {"unknown kitty code", Csi("57999u") + "x", UnknownKey() + kX},
        {"more parameters than a key has", Csi("1;5;7A") + "x", UnknownKey() + kX},
        {"more parameters than room", Csi(Repeat("1;", 20) + "A") + "x", UnknownKey() + kX},
        {"sub-parameter where none goes", Csi("1:2;5A") + "x", UnknownKey() + kX},
        {"focus with a parameter", Csi("2I") + "x", UnknownKey() + kX},
        {"SGR with a missing field", Csi("<0;10M") + "x", UnknownKey() + kX},
        {"SGR with an empty field", Csi("<0;;5M") + "x", UnknownKey() + kX},
        {"SGR with four fields", Csi("<0;1;1;1M") + "x", UnknownKey() + kX},
        {"SGR column 0", Csi("<0;0;5M") + "x", UnknownKey() + kX},
        {"SGR row 0", Csi("<0;5;0M") + "x", UnknownKey() + kX},
        {"SGR column past 65535", Csi("<0;65536;5M") + "x", UnknownKey() + kX},
        {"SGR huge row", Csi("<0;5;99999999999M") + "x", UnknownKey() + kX},
        {"SGR sub-parameter", Csi("<0:1;2;3M") + "x", UnknownKey() + kX},
        {"1015 button below 32", Csi("3;10;5M") + "x", UnknownKey() + kX},
    });
}

TEST(MalformedInput, CutShortSequenceLeavesTheNextInputAlone)
{
    ExpectRows({
        {"CSI cut by ESC", Csi("1;5") + Csi("A"), UnknownKey() + kUp},
        {"CSI cut by CR", Csi("1") + "\r", UnknownKey() + Key(0x0D, 0x1C, 0x0D, 0)},
        {"CSI cut by DEL", Csi("1") + "\x7f", UnknownKey() + Key(0x08, 0x0E, 0x08, 0)},
        {"CSI cut by UTF-8", Csi("1") + "\xc3\xa9", UnknownKey() + Text(0xE9)},
        {"SGR cut by ESC", Csi("<0;10") + Csi("A"), UnknownKey() + kUp},
        {"Linux form cut", Csi("[1") + "x", UnknownKey() + Char('1') + kX},
        // A mouse report's bytes come together: "CSI M" that none finish is
        // the Linux console's Macro key, and the bytes after it are input.
        {"X10 report cut by ESC", Csi("M ") + Csi("A"), kMacro + Char(' ') + kUp},
        {"X10 report with a control byte", Csi("M \r!") + "x",
         kMacro + Char(' ') + Key(0x0D, 0x1C, 0x0D, 0) + Char('!') + kX},
        {"OSC cut by ESC", Esc("]11;rgb") + Csi("A"), UnknownKey() + kUp},
        {"DCS cut by CR", Esc("P1$r") + "\r", UnknownKey() + Key(0x0D, 0x1C, 0x0D, 0)},
        {"empty OSC cut by ESC: Alt+]", Esc("]") + Csi("A"), Key(0xDD, 0x1B, ']', LEFT_ALT_PRESSED) + kUp},
    });
}

TEST(MalformedInput, UnfinishedSequenceAtTheEndIsDecidedOnce)
{
    // With no byte to come, these end as they are: nothing waits forever.
    ExpectRows({
        {"CSI and parameters", Csi("1;5"), UnknownKey()},
        {"CSI and marker", Csi("<"), UnknownKey()},
        {"SGR without final", Csi("<0;1;1"), UnknownKey()},
        {"Linux prefix", Csi("["), UnknownKey()},
        {"X10 head", Csi("M"), kMacro},
        {"X10 one byte", Csi("M!"), kMacro + Char('!')},
        {"X10 two bytes", Csi("M!!"), kMacro + Char('!') + Char('!')},
        {"1005 value missing its second byte", Csi("M \xc3"), kMacro + Char(' ') + Text(0xFFFD)},
        {"OSC without terminator", Esc("]0;title"), UnknownKey()},
        {"OSC with ESC at the end", Esc("]0;title\x1b"), UnknownKey() + Key(0x1B, 0x01, 0x1B, 0)},
    });
}

TEST(MalformedInput, OverLongSequencesAreDiscardedToTheirEnd)
{
    const std::string longParams = Repeat("1;", 300);
    const std::string longText = Repeat("0123456789", 60);
    ExpectRows({
        {"CSI with 300 parameters", Csi(longParams + "A") + "x", UnknownKey() + kX},
        {"over-long CSI cut by ESC", Csi(longParams) + Csi("A"), UnknownKey() + kUp},
        {"over-long CSI cut by CR", Csi(longParams) + "\r", UnknownKey() + Key(0x0D, 0x1C, 0x0D, 0)},
        {"long OSC ended by BEL", Esc("]52;c;" + longText + "\x07") + "x", kX},
        {"long OSC ended by ST", Esc("]52;c;" + longText + "\x1b\\") + "x", kX},
        {"long DCS ended by ESC", Esc("P" + longText) + Csi("A"), kUp},
        {"long OSC at the end", Esc("]" + longText), {}},
    });
}

TEST(MalformedInput, ReaderWithAFullBufferIsNeverAskedToWait)
{
    // 4096 bytes of one unfinished sequence, as the reader's buffer would
    // hold them: each call must take bytes instead of asking for more.
    const std::string bytes = Csi(Repeat("9", 4094));
    InputParserState state;
    InitInputParser(&state);
    const std::vector<ParseResult> results = ParseEachInput(&state, bytes, false);
    ASSERT_FALSE(results.empty());
    const ParseResult &first = results[0];
    EXPECT_EQ(first.status, ParseStatus::kInvalid);
    EXPECT_LE(first.cbConsumed, 256u);
    EXPECT_EQ(first.cRecords, 2u);
    size_t cbTaken = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_EQ(results[i].status, ParseStatus::kComplete);
            EXPECT_EQ(results[i].cRecords, 0u);
        }
        cbTaken += results[i].cbConsumed;
    }
    EXPECT_EQ(cbTaken, bytes.size()) << "asked to wait with a full buffer";
    // The tail still running when the bytes ran out ends at its final byte.
    EXPECT_TRUE(IsInputUnfinished(state));
    Records records;
    const std::vector<ParseResult> tail = ParseEachInput(&state, "9Ax", false, &records);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0].cbConsumed, 2u);
    EXPECT_EQ(tail[0].cRecords, 0u);
    EXPECT_EQ(records, Char('x'));
    EXPECT_FALSE(IsInputUnfinished(state));
}

TEST(MalformedInput, APauseEndsTheDiscardOfAnOverLongSequence)
{
    // The bytes after the pause would otherwise be taken as the tail: the
    // digits thrown away, the letter eaten as the final byte.
    const std::string longCsi = Csi(Repeat("1;", 150));
    for (bool fBytesLeftAtThePause : {true, false}) {
        SCOPED_TRACE(fBytesLeftAtThePause ? "tail decided with no more bytes" : "pause after the tail");
        InputParserState state;
        InitInputParser(&state);
        size_t cbTaken = 0;
        for (const ParseResult &result : ParseEachInput(&state, longCsi, fBytesLeftAtThePause))
            cbTaken += result.cbConsumed;
        EXPECT_EQ(cbTaken, longCsi.size());
        EXPECT_EQ(IsInputUnfinished(state), !fBytesLeftAtThePause);
        if (IsInputUnfinished(state))
            EndInputAfterPause(&state);
        EXPECT_FALSE(IsInputUnfinished(state));
        Records records;
        const std::vector<ParseResult> typed = ParseEachInput(&state, "1x", false, &records);
        ASSERT_EQ(typed.size(), 2u);
        EXPECT_EQ(typed[0].cbConsumed, 1u);
        EXPECT_EQ(records, Char('1') + Char('x'));
    }
}

TEST(MalformedInput, EveryByteAloneGetsDecided)
{
    // No single byte, and no byte after ESC, leaves the parser stuck or
    // takes more than it was given.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string one(1, static_cast<char>(b));
        EXPECT_FALSE(FeedWhole(one).empty());
        EXPECT_FALSE(FeedWhole(Esc(one)).empty());
        if (b != 0x1B) { // ESC x is Alt+x
            EXPECT_EQ(FeedWhole(one + "x").back(), kX.back());
        }
    }
}

} // namespace
