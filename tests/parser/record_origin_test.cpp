// Each record's origin as worked out from its input's bytes and records:
// the protocol, the bytes kept (cut past the most kept), and which records
// were made up around what the terminal sent.
#include "console/parser/input_origin.h"

#include <gtest/gtest.h>

#include <string>

#include "console/parser/input_parser.h"

namespace {

// One input and what its records must say of themselves. The length of synthesized counts too:
// "ny" fails if the input makes one record or three.
struct OriginRow {
    const char *pszName;
    std::string bytes;
    const char *pszVia;
    std::string synthesized; // one letter a record: 'y' made up, 'n' as sent
};

// The records and facts of the first input of bytes, parsed at msNow.
std::string OriginOf(InputParserState *pState, const std::string &bytes, uint32_t msNow, const char **ppszVia,
                     InputRecordFacts *pFirst = nullptr)
{
    const uint8_t *pb = reinterpret_cast<const uint8_t *>(bytes.data());
    INPUT_RECORD rgir[kMaxRecordsPerInput];
    // Parsed with no more bytes to come, so a lone ESC is decided as a key at once instead of
    // asking for more.
    const ParseResult result = ParseInputBytes(pState, pb, bytes.size(), true, msNow, rgir);
    InputRecordFacts rgFacts[kMaxRecordsPerInput];
    // Takes cbConsumed, not the size of bytes, so the facts cover just the input the records came
    // from. It reads rgir, so the parse has to come first.
    DescribeInputRecords(pb, result.cbConsumed, rgir, result.cRecords, rgFacts);
    std::string synthesized;
    *ppszVia = result.cRecords > 0 ? rgFacts[0].pszVia : nullptr;
    for (size_t i = 0; i < result.cRecords; ++i) {
        synthesized += rgFacts[i].fSynthesized ? 'y' : 'n';
        EXPECT_STREQ(rgFacts[i].pszVia, rgFacts[0].pszVia);
        EXPECT_TRUE(rgFacts[i].fFromBytes);
    }
    // With no records *pFirst keeps what the caller put there.
    if (pFirst != nullptr && result.cRecords > 0)
        *pFirst = rgFacts[0];
    return synthesized;
}

TEST(RecordOrigin, ViaAndMadeUpRecordsOfEachKindOfInput)
{
    // The letters follow the order of the key stroke. Ctrl+A is "ynyy": Ctrl down made up, A down
    // as sent, A up and Ctrl up made up. A character past the BMP is two UTF-16 units, each down
    // and up, and only the first down counts as sent: "nyyy". The three click rows are one click
    // in three encodings: X10 adds 32 to each value, so space, # and $ are 0, 3 and 4, while urxvt
    // adds it to the button alone.
    const OriginRow rows[] = {
        {"a letter", "a", "text", "ny"},
        {"Ctrl+A as a control byte", "\x01", "text", "ynyy"},
        {"Alt+a",
         "\x1b"
         "a",
         "text", "ynyy"},
        {"a lone Escape", "\x1b", "text", "ny"},
        {"Alt+Up after an ESC", "\x1b\x1b[A", "csi", "ynyy"},
        {"Shift+F5", "\x1b[15;2~", "csi", "ynyy"},
        {"the Linux console's F1", "\x1b[[A", "csi", "ny"},
        {"modifyOtherKeys Ctrl+Tab", "\x1b[27;5;9~", "csi", "ynyy"},
        {"an unknown sequence", "\x1b[5;5z", "csi", "ny"},
        {"keypad Enter", "\x1bOM", "ss3", "ny"},
        {"a kitty key with no event types", "\x1b[97;5u", "kitty", "ynyy"},
        {"a win32-input-mode press", "\x1b[65;30;97;1;0;1_", "win32-input-mode", "n"},
        {"a win32-input-mode release", "\x1b[65;30;97;0;0;1_", "win32-input-mode", "n"},
        {"a character past the BMP", "\xf0\x9f\x98\x80", "text", "nyyy"},
        {"an SGR click", "\x1b[<0;3;4M", "sgr-mouse", "n"},
        {"an X10 click", "\x1b[M #$", "x10-mouse", "n"},
        {"an urxvt click", "\x1b[32;3;4M", "urxvt-mouse", "n"},
        {"focus lost", "\x1b[O", "focus", "n"},
    };
    for (const OriginRow &row : rows) {
        SCOPED_TRACE(row.pszName);
        // A state for each row: the click rows press the same button at the same cell and time,
        // and with a shared state a later one could count as a double click.
        InputParserState state;
        InitInputParser(&state);
        const char *pszVia = nullptr;
        EXPECT_EQ(OriginOf(&state, row.bytes, 1000, &pszVia), row.synthesized);
        EXPECT_STREQ(pszVia, row.pszVia);
    }
}

TEST(RecordOrigin, KittyEventsStandAsSentButForTheSecondHalfOfACharacter)
{
    InputParserState state;
    InitInputParser(&state);
    // 31 is 1+2+4+8+16, all the flags of the kitty keyboard protocol. They are set after
    // InitInputParser and stay in force for all the rows, which share this state.
    state.uKeyboardFlags = 31;
    const char *pszVia = nullptr;
    // Here a press is one record with no key up or modifiers added, unlike "\x1b[97;5u" in the
    // test above. 128512 is U+1F600, two UTF-16 units from one event, so the second record is made
    // up.
    const OriginRow rows[] = {
        {"a lone Shift", "\x1b[57441;2u", "kitty", "n"},
        {"a repeat", "\x1b[97;1:2u", "kitty", "n"},
        {"a release", "\x1b[97;1:3u", "kitty", "n"},
        {"a character past the BMP", "\x1b[128512u", "kitty", "ny"},
        {"Ctrl+Up pressed, in its legacy form", "\x1b[1;5A", "kitty", "n"},
        {"F5 pressed, in its legacy form", "\x1b[15~", "kitty", "n"},
    };
    for (const OriginRow &row : rows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(OriginOf(&state, row.bytes, 1000, &pszVia), row.synthesized);
        EXPECT_STREQ(pszVia, row.pszVia);
    }
}

TEST(RecordOrigin, ADoubleClickIsMadeUpFromTwoPresses)
{
    InputParserState state;
    InitInputParser(&state);
    const char *pszVia = nullptr;
    EXPECT_EQ(OriginOf(&state, "\x1b[<0;3;4M", 1000, &pszVia), "n");
    EXPECT_EQ(OriginOf(&state, "\x1b[<0;3;4m", 1010, &pszVia), "n");
    // 20 ms after the first press. The terminal sent a plain press; the double click is the
    // parser's own finding, so the record counts as made up.
    EXPECT_EQ(OriginOf(&state, "\x1b[<0;3;4M", 1020, &pszVia), "y");
    EXPECT_STREQ(pszVia, "sgr-mouse");
}

TEST(RecordOrigin, BytesAreKeptUpToTheMostAndCutPastIt)
{
    // The sequence is cbParams + 3 bytes long, so the middle two lengths sit on the limit:
    // kMaxRecordFactBytes - 3 fills it exactly and is not cut, - 2 is one byte over and is.
    for (const size_t cbParams : {size_t{1}, kMaxRecordFactBytes - 3, kMaxRecordFactBytes - 2, size_t{60}}) {
        SCOPED_TRACE(cbParams);
        const std::string bytes = "\x1b[" + std::string(cbParams, '1') + "z";
        InputParserState state;
        InitInputParser(&state);
        const char *pszVia = nullptr;
        InputRecordFacts facts = {};
        OriginOf(&state, bytes, 1000, &pszVia, &facts);
        const size_t cbKept = bytes.size() < kMaxRecordFactBytes ? bytes.size() : kMaxRecordFactBytes;
        EXPECT_EQ(facts.cbBytes, cbKept);
        EXPECT_EQ(facts.fBytesCut, bytes.size() > kMaxRecordFactBytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(facts.abBytes), facts.cbBytes),
                  bytes.substr(0, cbKept));
    }
}

} // namespace
