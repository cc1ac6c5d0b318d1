/*
 * Checks what is learnt from input that arrives while the program is ending: how many device
 * attributes replies came, and whether a paste is still open. StartEndingInput takes over the
 * reader's state or paste flag and its unparsed bytes. Each read then asks EndingInputSpace where
 * to write, copies its bytes there and reports their number to TakeEndingInput. Most cases run
 * through ReadAtEnding at every cut, since a read can end in the middle of a sequence.
 */
#include "console/unix/ending_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Reads the input as two reads cut at ibCut, after the reader's unparsed
// bytes.
EndingInput ReadAtEnding(const std::string &input, size_t ibCut, bool fPasteOpen = false,
                         const std::string &unparsed = "")
{
    // One object serves every call, so StartEndingInput has to clear the count and paste state of
    // the run before. The return hands out a copy, which the next call does not change.
    static EndingInput ending;
    StartEndingInput(&ending, nullptr, fPasteOpen, reinterpret_cast<const uint8_t *>(unparsed.data()),
                     unparsed.size());
    // A cut at 0 or at the full length makes one part empty, so a read of no bytes is tried as
    // well.
    for (const std::string &part : {input.substr(0, ibCut), input.substr(ibCut)}) {
        size_t cbRoom;
        uint8_t *pb = EndingInputSpace(&ending, &cbRoom);
        EXPECT_LE(part.size(), cbRoom);
        std::memcpy(pb, part.data(), part.size());
        TakeEndingInput(&ending, part.size());
    }
    return ending;
}

TEST(EndingInput, CountsTheDeviceAttributesRepliesAtEverySplit)
{
    struct Case {
        std::string input;
        unsigned cReplies;
        const char *pszWhat;
    };
    // Only ESC [ ? with parameters and a final c counts. Other finals (u, y), another marker (>)
    // or none, and a sequence without its ESC or its end must leave the count alone.
    const Case kCases[] = {
        {"\x1b[?62;22c", 1, "the reply alone"},
        {"ab\x1b[?0u\x1b[?9001;2$y\x1b[?1;2cxy", 1, "after the other answers and keys, before keys"},
        {"\x1b[<0;3;4M\x1b[?6c", 1, "after a mouse report"},
        {"\x1b[98;1:3u\x1b[?62;22c", 1, "after a key let go"},
        {"\x1b[?62:1;22c", 1, "a sub-parameter"},
        {"\x1b[?62;22c\x1b[?62;22c", 2, "two: the first questions' and the ending's"},
        {"\x1b[200~echo \x1b[?62;22c\x1b[201~", 1, "inside a paste"},
        {"\x1b]11;rgb:0000/0000/0000\x1b\\\x1b[?62c", 1, "after a string"},
        {"\x1b[>1;2;3c", 0, "secondary device attributes"},
        {"\x1b[62;22c", 0, "no private marker"},
        {"\x1b[?62;22", 0, "cut short"},
        {"[?62c", 0, "no ESC"},
    };
    for (const Case &c : kCases) {
        // The end is included: the 9 bytes of ESC [?62;22c are tried with ten cuts, and each must
        // give the same count.
        for (size_t ibCut = 0; ibCut <= c.input.size(); ibCut++)
            EXPECT_EQ(ReadAtEnding(c.input, ibCut).cDeviceAttributes, c.cReplies)
                << c.pszWhat << ", cut at " << ibCut;
    }
}

TEST(EndingInput, SeesAPasteToItsEnd)
{
    struct Case {
        bool fOpenBefore; // the reader had read its start
        std::string unparsed;
        std::string input;
        bool fOpen;
        const char *pszWhat;
    };
    // The unparsed bytes come before the drain's. With ESC [2 left by the reader and 01~ read
    // later, the paste's end is seen only if the two are joined in that order.
    const Case kCases[] = {
        {false, "", "echo ran\r", false, "typed keys"},
        {true, "", "echo ran\r", true, "the rest of a paste, its end still to come"},
        {true, "", "echo ran\r\x1b[201~", false, "the rest and its end"},
        {true, "", "\x1b[201~\x1b[?62;22c", false, "its end, then the answer"},
        {true, "ran\r\x1b[201~", "", false, "its end among the reader's unparsed bytes"},
        {true, "ran\r\x1b[2", "01~", false, "its end cut between the reader and the drain"},
        {false, "\x1b[200~ran\r", "more", true, "begun among the reader's unparsed bytes"},
        {false, "", "\x1b[200~x", true, "begun in the drain"},
    };
    for (const Case &c : kCases) {
        // With an empty input this still runs once, with the cut at 0, so the unparsed bytes alone
        // decide.
        for (size_t ibCut = 0; ibCut <= c.input.size(); ibCut++)
            EXPECT_EQ(IsEndingPasteOpen(ReadAtEnding(c.input, ibCut, c.fOpenBefore, c.unparsed)), c.fOpen)
                << c.pszWhat << ", cut at " << ibCut;
    }
}

TEST(EndingInput, GoesOnFromTheReadersState)
{
    // The reader stopped inside a paste; its state says so.
    InputParserState state;
    InitInputParser(&state);
    INPUT_RECORD rgir[kMaxRecordsPerInput];
    const std::string start = "\x1b[200~";
    ParseInputBytes(&state, reinterpret_cast<const uint8_t *>(start.data()), start.size(), true, 0, rgir);
    static EndingInput ending;
    // The paste flag is false and there are no unparsed bytes, so the open paste can be known only
    // from the parser state. ReadAtEnding does the opposite: it passes no state and relies on the
    // flag.
    StartEndingInput(&ending, &state, false, nullptr, 0);
    EXPECT_TRUE(IsEndingPasteOpen(ending));
    const std::string end = "x\x1b[201~";
    size_t cbRoom;
    std::memcpy(EndingInputSpace(&ending, &cbRoom), end.data(), end.size());
    TakeEndingInput(&ending, end.size());
    EXPECT_FALSE(IsEndingPasteOpen(ending));
}

// The input is several times kInputBufferBytes long, and nothing in it ends the string it starts.
TEST(EndingInput, AFullBufferOfOneUnfinishedInputIsDecided)
{
    // A string that never ends fills the buffer: it is taken, and the drain
    // always has room for its next read.
    const std::string endless = "\x1b]" + std::string(3 * kInputBufferBytes, 'x');
    static EndingInput ending;
    StartEndingInput(&ending, nullptr, false, nullptr, 0);
    size_t ib = 0;
    while (ib < endless.size()) {
        size_t cbRoom;
        uint8_t *pb = EndingInputSpace(&ending, &cbRoom);
        // This must stop the test: with no room, cb would be 0 and the loop would never advance.
        ASSERT_GT(cbRoom, 0u);
        // Each read takes all the room offered, up to what is left of the input, so the buffer is
        // filled to its last byte.
        const size_t cb = std::min(cbRoom, endless.size() - ib);
        std::memcpy(pb, endless.data() + ib, cb);
        TakeEndingInput(&ending, cb);
        ib += cb;
    }
    const std::string reply = "\x1b\\\x1b[?62;22c";
    size_t cbRoom;
    std::memcpy(EndingInputSpace(&ending, &cbRoom), reply.data(), reply.size());
    TakeEndingInput(&ending, reply.size());
    EXPECT_EQ(ending.cDeviceAttributes, 1u);
}

} // namespace
