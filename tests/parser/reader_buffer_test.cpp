// The console reader's buffer: what its leftover bytes wait for, the time of
// the last read on every input, the rest kept across reads and a full
// sink, and the decision once the pause is over.
#include "console/parser/reader_buffer.h"

#include <gtest/gtest.h>

#include "tests/parser/parser_feed.h"
#include "tests/support/repeat.h"
#include "tests/support/sgr_mouse.h"

namespace {

// Keeps every record as text, with room for cRecordRoom more records (the
// loop takes an input only with room for the most one can make).
struct TextSink {
    INPUT_RECORD rgir[8 * kMaxRecordsPerInput];
    size_t cRecordRoom;
    Records records;
};

InputSink TextRoom(void *pContext)
{
    TextSink &sink = *static_cast<TextSink *>(pContext);
    const size_t cRoom =
        sink.cRecordRoom < 8 * kMaxRecordsPerInput ? sink.cRecordRoom : 8 * kMaxRecordsPerInput;
    return {sink.rgir, cRoom, nullptr, 0};
}

bool TextWritten(void *pContext, const InputSink &, const uint8_t *, size_t, const BufferTaken &taken)
{
    TextSink &sink = *static_cast<TextSink *>(pContext);
    for (size_t i = 0; i < taken.cRecords; ++i)
        sink.records.push_back(DescribeRecord(sink.rgir[i]));
    EXPECT_LE(taken.cRecords, sink.cRecordRoom);
    sink.cRecordRoom -= taken.cRecords;
    return true;
}

struct Reader {
    ReaderBuffer buffer;
    InputParserState state;
    TextSink sink;

    explicit Reader(size_t cRecordRoom = 100000)
    {
        ClearReaderBuffer(&buffer);
        InitInputParser(&state);
        sink.cRecordRoom = cRecordRoom;
    }
    BufferSink Sink() { return {TextRoom, TextWritten, &sink}; }
    // A read at msNow, parsed as far as it goes with more bytes to come.
    BufferTaken Read(const std::string &bytes, uint32_t msNow = 1000)
    {
        EXPECT_EQ(AppendRead(&buffer, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), msNow),
                  bytes.size());
        return ParseBufferedInput(&buffer, &state, false, Sink());
    }
    std::string Left() const
    {
        size_t cb;
        const uint8_t *pb = BufferedBytes(buffer, &cb);
        return std::string(reinterpret_cast<const char *>(pb), cb);
    }
};

TEST(ReaderBuffer, SaysWhatTheBytesLeftOverWaitFor)
{
    struct Case {
        const char *pszName;
        std::string bytes;
        InputWait wait;
        std::string left;
    };
    const std::string longCsi = Csi(Repeat("1;", 300));
    const Case rgCases[] = {
        {"whole inputs", "ab" + Csi("A"), InputWait::kNone, ""},
        {"a lone ESC after text", "a\x1b", InputWait::kEscape, "\x1b"},
        {"ESC ESC: Alt+Esc or an ESC before a sequence", "\x1b\x1b", InputWait::kEscape, "\x1b\x1b"},
        {"ESC ESC [ is a sequence begun", "\x1b\x1b[", InputWait::kSequence, "\x1b\x1b["},
        {"a CSI begun", Csi("1;5"), InputWait::kSequence, Csi("1;5")},
        {"an SS3 begun", Esc("O"), InputWait::kSequence, Esc("O")},
        {"half a UTF-8 character", "\xc3", InputWait::kSequence, "\xc3"},
        {"Alt and half a UTF-8 character", "\x1b\xc3", InputWait::kSequence, "\x1b\xc3"},
        {"part of a mouse report", Sgr(0, 3, 4, true).substr(0, 5), InputWait::kSequence,
         Sgr(0, 3, 4, true).substr(0, 5)},
        // All its bytes taken, the over-long sequence has not ended yet.
        {"the tail of an over-long sequence", longCsi, InputWait::kSequence, ""},
    };
    for (const Case &c : rgCases) {
        SCOPED_TRACE(c.pszName);
        Reader reader;
        reader.Read(c.bytes);
        EXPECT_EQ(reader.Left(), c.left);
        EXPECT_EQ(BufferedInputWait(reader.buffer, reader.state), c.wait);
        // Once the pause is over, nothing waits and nothing is left.
        DecideAfterPause(&reader.buffer, &reader.state, reader.Sink());
        EXPECT_EQ(reader.Left(), "");
        EXPECT_EQ(BufferedInputWait(reader.buffer, reader.state), InputWait::kNone);
    }
}

TEST(ReaderBuffer, KeepsTheRestForTheNextRead)
{
    // A sequence cut by the read waits in the buffer and is read whole with
    // the next; what the pause decides is a key of its own.
    Reader reader;
    EXPECT_TRUE(reader.Read("x" + Csi("1;")).fNeedMore);
    EXPECT_EQ(reader.Left(), Csi("1;"));
    EXPECT_TRUE(reader.Read("5A\x1b").fNeedMore);
    EXPECT_EQ(reader.Left(), "\x1b");
    DecideAfterPause(&reader.buffer, &reader.state, reader.Sink());
    const DWORD kCtrl = LEFT_CTRL_PRESSED;
    EXPECT_EQ(reader.sink.records,
              Char('x') + Key(0x26, 0x48, 0, kCtrl | ENHANCED_KEY) + Key(0x1B, 0x01, 0x1B, 0));
}

TEST(ReaderBuffer, AFullSinkLeavesTheRestBufferedAndThePauseUndecided)
{
    const std::string longCsi = Csi(Repeat("1;", 300));
    // Room for a and b: c and the ESC wait for room.
    Reader reader(kMaxRecordsPerInput + 2);
    EXPECT_FALSE(reader.Read("abc\x1b").fNeedMore);
    EXPECT_EQ(reader.Left(), "c\x1b");
    DecideAfterPause(&reader.buffer, &reader.state, reader.Sink());
    EXPECT_EQ(reader.Left(), "c\x1b");
    EXPECT_EQ(reader.sink.records, Char('a') + Char('b'));
    reader.sink.cRecordRoom = 100000;
    DecideAfterPause(&reader.buffer, &reader.state, reader.Sink());
    EXPECT_EQ(reader.sink.records, Char('a') + Char('b') + Char('c') + Key(0x1B, 0x01, 0x1B, 0));

    // The discard of an over-long sequence ends with the pause only once
    // the sink has taken every byte before it.
    Reader discarding(kMaxRecordsPerInput);
    discarding.Read(longCsi + "1x");
    ASSERT_NE(discarding.Left(), "");
    DecideAfterPause(&discarding.buffer, &discarding.state, discarding.Sink());
    EXPECT_EQ(BufferedInputWait(discarding.buffer, discarding.state), InputWait::kSequence);
    discarding.sink.cRecordRoom = 100000;
    ParseBufferedInput(&discarding.buffer, &discarding.state, false, discarding.Sink());
    // The 1 and the x were the tail of the same sequence: thrown away with it.
    EXPECT_EQ(discarding.sink.records, UnknownKey());
}

TEST(ReaderBuffer, EveryInputHasTheTimeOfTheLastRead)
{
    // A second press of the same button at the same cell is a double click
    // when its read came within the double-click time of the first's.
    const std::string press = Sgr(0, 5, 6, true);
    const std::string release = Sgr(0, 5, 6, false);
    struct Case {
        uint32_t msSecondRead;
        DWORD dwFlags;
    };
    for (const Case c : {Case{1100, DWORD{DOUBLE_CLICK}}, Case{1100 + kDoubleClickMs, DWORD{0}}}) {
        SCOPED_TRACE(c.msSecondRead);
        Reader reader;
        reader.Read(press + release, 1000);
        reader.Read(press, c.msSecondRead);
        ASSERT_EQ(reader.sink.records.size(), 3u);
        EXPECT_EQ(reader.sink.records[2], Mouse(4, 5, FROM_LEFT_1ST_BUTTON_PRESSED, 0, c.dwFlags)[0]);
        EXPECT_EQ(reader.buffer.msLastRead, c.msSecondRead);
    }
}

TEST(ReaderBuffer, AReadTakesWhatFitsBehindTheBytesKept)
{
    Reader reader;
    reader.Read(Csi("1;"));
    size_t cbRoom;
    const uint8_t *pbSpace = ReaderBufferSpace(&reader.buffer, &cbRoom);
    // The bytes kept are moved to the front: the room is all the rest.
    EXPECT_EQ(cbRoom, kInputBufferBytes - 4);
    EXPECT_EQ(pbSpace, reader.buffer.ab + 4);
    const std::string many = Repeat("9", kInputBufferBytes);
    EXPECT_EQ(AppendRead(&reader.buffer, reinterpret_cast<const uint8_t *>(many.data()), many.size(), 2000),
              kInputBufferBytes - 4);
    EXPECT_TRUE(IsReaderBufferFull(reader.buffer));
    ReaderBufferSpace(&reader.buffer, &cbRoom);
    EXPECT_EQ(cbRoom, 0u);
}

} // namespace
