/*
 * Checks bracketed paste from two sides: the records it yields, and the open or closed state it
 * leaves in the parser. The first test hands its rows to ExpectRows, which compares records for
 * the whole input and its splits. Records can't show whether a paste is open, so the second test
 * makes its own cuts, feeds them through FeedChunks and asks IsPasteOpen about the state
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_feed.h"

namespace {

// A bracketed paste is the keys it holds; its markers make no records.
TEST(BracketedPaste, ContentIsKeysMarkersAreNothing)
{
    ExpectRows({
        {"text", Csi("200~") + "ab" + Csi("201~"), Char('a') + Char('b')},
        {"lines: Enter as typed", Csi("200~") + "a\rb" + Csi("201~"), Char('a') + Char('\r') + Char('b')},
        {"an arrow inside", Csi("200~") + Csi("A") + Csi("201~"), Key(0x26, 0x48, 0, ENHANCED_KEY)},
        {"UTF-8 inside", Csi("200~") + "\xc3\xa9" + Csi("201~"), Text(0xE9)},
        {"empty", Csi("200~") + Csi("201~"), {}},
        {"a key after its end", Csi("200~") + "a" + Csi("201~") + "b", Char('a') + Char('b')},
        {"an end with no start", Csi("201~") + "a", Char('a')},
        {"a start never ended", Csi("200~") + "a", Char('a')},
        // A terminal that reports key events (kitty) sends the markers alike.
        {"with key events", Csi("?3u") + Csi("200~") + "ab" + Csi("201~"), Char('a') + Char('b')},
    });
}

// Whether a paste is open once the input was read, in one read or cut in
// two at any byte.
TEST(BracketedPaste, IsOpenFromItsStartToItsEnd)
{
    struct Case {
        std::string input;
        bool fOpen;
        const char *pszWhat;
    };
    // Near misses matter here: "201;5~" has the end's number but one parameter more, so the paste
    // stays open, and "2000~" only begins like the start.
    const Case kCases[] = {
        {"", false, "nothing"},
        {"abc", false, "typed keys"},
        {Csi("200~"), true, "the start"},
        {Csi("200~") + "echo ran\r", true, "the start and some of it"},
        {Csi("200~") + "x" + Csi("201~"), false, "a whole paste"},
        {Csi("200~") + "x" + Csi("201~") + "y", false, "a key after it"},
        {Csi("200~") + "x" + Csi("201~") + Csi("200~") + "y", true, "a second one begun"},
        {Csi("201~"), false, "an end alone"},
        {Csi("200~") + Csi("201;5~"), true, "not the end: a parameter more"},
        {Csi("2000~") + "x", false, "not the start: another number"},
        {Csi("200~") + Csi("?62;22c") + "x", true, "a reply inside changes nothing"},
        {Csi("?3u") + Csi("200~") + "x", true, "the start, with key events"},
        {Csi("?3u") + Csi("200~") + "x" + Csi("201~"), false, "a whole paste, with key events"},
    };
    for (const Case &c : kCases) {
        // The bound is inclusive: cuts at 0 and at size() leave one chunk empty, which feeds the
        // input whole.
        for (size_t ibCut = 0; ibCut <= c.input.size(); ibCut++) {
            // A new state for each cut, or a paste left open by the last cut would carry over.
            InputParserState state;
            InitInputParser(&state);
            std::vector<std::string> chunks = {c.input.substr(0, ibCut), c.input.substr(ibCut)};
            FeedChunks(&state, chunks, 1000);
            EXPECT_EQ(IsPasteOpen(state), c.fOpen) << c.pszWhat << ", cut at " << ibCut;
        }
    }
}

} // namespace
