// UTF-8 text: characters become their UTF-16 units, and ill-formed bytes
// become U+FFFD one maximal subpart at a time.
#include <gtest/gtest.h>

#include "tests/parser/parser_feed.h"

namespace {

// The records of one replacement character. Rows that expect several add it up once for each, so
// the number of kBad terms is the number of subparts.
const Records kBad = Text(0xFFFD);

// The rows sit on the edges where the encoded length changes, and on both sides of the surrogate
// gap D800 to DFFF. For C3 A9 the payload bits are 0x03 and 0x29, and 0x03 * 64 + 0x29 is 0xE9.
TEST(Utf8Input, WellFormedCharacters)
{
    ExpectRows({
        {"2 bytes, first", "\xc2\x80", Text(0x80)},
        {"2 bytes", "\xc3\xa9", Text(0xE9)},
        {"2 bytes, last", "\xdf\xbf", Text(0x7FF)},
        {"3 bytes, first", "\xe0\xa0\x80", Text(0x800)},
        {"3 bytes", "\xe2\x82\xac", Text(0x20AC)},
        {"3 bytes, before the surrogates", "\xed\x9f\xbf", Text(0xD7FF)},
        {"3 bytes, after the surrogates", "\xee\x80\x80", Text(0xE000)},
        {"3 bytes, last", "\xef\xbf\xbf", Text(0xFFFF)},
        {"4 bytes, first", "\xf0\x90\x80\x80", Text(0x10000)},
        {"4 bytes", "\xf0\x9f\x98\x80", Text(0x1F600)},
        {"4 bytes, last", "\xf4\x8f\xbf\xbf", Text(0x10FFFF)},
        {"text run", "a\xc3\xa9\xe2\x82\xac", Char('a') + Text(0xE9) + Text(0x20AC)},
    });
}

// U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give the unit D83D and its lower ten,
// 0x200, give DE00. Each unit goes down and up before the next one starts, with key code, scan
// code and state all 0.
TEST(Utf8Input, OutsideTheBmpIsTwoUnitsEachItsOwnPair)
{
    const Records expected = {
        KeyLine(true, 0, 0, 0xD83D, 0),
        KeyLine(false, 0, 0, 0xD83D, 0),
        KeyLine(true, 0, 0, 0xDE00, 0),
        KeyLine(false, 0, 0, 0xDE00, 0),
    };
    EXPECT_EQ(FeedWhole("\xf0\x9f\x98\x80"), expected);
}

TEST(Utf8Input, IllFormedBytesBecomeOneReplacementPerMaximalSubpart)
{
    // A lead byte and the good bytes after it share one replacement, so E2 82 gives one. After E0
    // the second byte must be A0 to BF, so in E0 80 80 the lead fails alone and each 80 fails
    // after it, which makes three. The byte that breaks a sequence is not swallowed: it is parsed
    // afresh as a letter, a lead or an ESC. The literals are split before a letter because a hex
    // escape would otherwise take "a" or "A" as another digit.
    ExpectRows({
        {"lone continuation byte", "\x80", kBad},
        {"two continuation bytes", "\x80\xbf", kBad + kBad},
        {"C0 lead (overlong)", "\xc0\xaf", kBad + kBad},
        {"C1 lead (overlong)", "\xc1\xbf", kBad + kBad},
        {"F5 lead (past U+10FFFF)", "\xf5\x80", kBad + kBad},
        {"FF", "\xff", kBad},
        {"E0 overlong second byte", "\xe0\x80\x80", kBad + kBad + kBad},
        {"surrogate ED A0", "\xed\xa0\x80", kBad + kBad + kBad},
        {"F0 overlong second byte", "\xf0\x80\x80\x80", kBad + kBad + kBad + kBad},
        {"F4 past U+10FFFF", "\xf4\x90\x80\x80", kBad + kBad + kBad + kBad},
        {"3-byte lead and one good byte, then ASCII",
         "\xe2\x82"
         "a",
         kBad + Char('a')},
        {"4-byte lead and two good bytes, then ASCII",
         "\xf0\x9f\x98"
         "a",
         kBad + Char('a')},
        {"lead, then another lead", "\xc3\xc3\xa9", kBad + Text(0xE9)},
        {"truncated before ESC: ESC is kept", "\xe2\x82" + Esc("[A"),
         kBad + Key(0x26, 0x48, 0, ENHANCED_KEY)},
        {"lead then ESC", "\xc3\x1b", kBad + Key(0x1B, 0x01, 0x1B, 0)},
        {"raw C1 CSI byte",
         "\x9b"
         "A",
         kBad + Char('A')},
    });
}

TEST(Utf8Input, UnfinishedTailWaitsThenBecomesReplacement)
{
    InputParserState state;
    InitInputParser(&state);
    INPUT_RECORD rgir[kMaxRecordsPerInput];
    const uint8_t rgb[] = {0xF0, 0x9F, 0x98};
    for (size_t cb = 1; cb <= 3; ++cb) {
        SCOPED_TRACE(cb);
        EXPECT_EQ(ParseInputBytes(&state, rgb, cb, false, 0, rgir).status, ParseStatus::kNeedMore);
        // The same bytes are passed again from their start, now with the flag that forces a
        // decision. One, two or three bytes of the unfinished character are consumed together and
        // give a single U+FFFD, hence two records, down and up.
        const ParseResult decided = ParseInputBytes(&state, rgb, cb, true, 0, rgir);
        EXPECT_EQ(decided.status, ParseStatus::kInvalid);
        EXPECT_EQ(decided.cbConsumed, cb);
        ASSERT_EQ(decided.cRecords, 2u);
        EXPECT_EQ(rgir[0].Event.KeyEvent.uChar.UnicodeChar, 0xFFFD);
    }
}

} // namespace
