// readFrame: one whole frame off a stream that arrives in bursts, with time-outs in between.
#include "FrameReader.h"
#include "ByteHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A serial line as the reader sees it: each burst arrives whole; a read that needs more than what
// is left of the current burst times out with what it got, and the next read starts on the next
// burst. Records the length of every read asked for.
class ScriptedLine {
public:
    explicit ScriptedLine(std::deque<std::vector<uint8_t>> bursts) : _bursts(std::move(bursts)) {}

    std::vector<uint8_t> read(int length) {
        requests.push_back(length);
        if (throwOnRead == static_cast<int>(requests.size()))
            throw std::runtime_error("read failed");
        std::vector<uint8_t> out;
        while (static_cast<int>(out.size()) < length && !_bursts.empty()) {
            auto& burst = _bursts.front();
            const size_t take = std::min(burst.size(), static_cast<size_t>(length) - out.size());
            out.insert(out.end(), burst.begin(), burst.begin() + static_cast<long>(take));
            burst.erase(burst.begin(), burst.begin() + static_cast<long>(take));
            if (burst.empty()) {
                _bursts.pop_front();
                if (static_cast<int>(out.size()) < length)
                    break; // the rest of the read times out
            }
        }
        return out;
    }

    auto reader() {
        return [this](int length) { return read(length); };
    }

    std::vector<int> requests;
    int throwOnRead = 0; // 1-based number of the read that throws; 0: none

private:
    std::deque<std::vector<uint8_t>> _bursts;
};

} // namespace

TEST(FrameReader, ReadsHeaderThenAnnouncedPayload) {
    ScriptedLine line({bytes({114, 98, 118, 3, 'a', 'b', 'c'})});
    EXPECT_EQ(readFrame(line.reader()), bytes({114, 98, 118, 3, 'a', 'b', 'c'}));
    EXPECT_EQ(line.requests, (std::vector<int>{4, 3}));
}

TEST(FrameReader, ZeroLengthFrameIsCompleteAfterItsHeader) {
    ScriptedLine line({bytes({114, 98, 115, 0, 114, 98, 115, 1, 5})});
    EXPECT_EQ(readFrame(line.reader()), bytes({114, 98, 115, 0}));
    EXPECT_EQ(line.requests, (std::vector<int>{4})) << "no read for an empty payload";
    EXPECT_EQ(readFrame(line.reader()), bytes({114, 98, 115, 1, 5}));
}

TEST(FrameReader, LongestPayload) {
    const auto frame = concat(bytes({114, 98, 118, 255}), std::vector<uint8_t>(255, 'Q'));
    ScriptedLine line({frame});
    EXPECT_EQ(readFrame(line.reader()), frame);
    EXPECT_EQ(line.requests, (std::vector<int>{4, 255}));
}

TEST(FrameReader, ShortReadsGiveNoFrame) {
    struct Case {
        std::deque<std::vector<uint8_t>> bursts;
        std::vector<int> requests;
    };
    const Case cases[] = {
        {{}, {4}},                                  // silence
        {{bytes({114, 98})}, {4}},                  // half a header
        {{bytes({114, 98, 118})}, {4}},             // three header bytes
        {{bytes({114, 98, 118, 5, 1, 2})}, {4, 5}}, // payload shorter than announced
        {{bytes({114, 98, 118, 1}), {}}, {4, 1}},   // header without its payload
    };
    for (const auto& c : cases) {
        ScriptedLine line(c.bursts);
        EXPECT_EQ(readFrame(line.reader()), std::nullopt);
        EXPECT_EQ(line.requests, c.requests);
    }
}

TEST(FrameReader, CutFrameIsDroppedAndTheNextReadStartsWhereTheStreamStands) {
    ScriptedLine line({bytes({114, 98, 118, 5, 1, 2}), bytes({114, 98, 115, 1, 7})});
    EXPECT_EQ(readFrame(line.reader()), std::nullopt);
    EXPECT_EQ(readFrame(line.reader()), bytes({114, 98, 115, 1, 7}));
}

TEST(FrameReader, AHeaderIsAFrameKindTheMarkerAndALengthItsTypeCanHave) {
    // Bytes that cannot begin a frame are stepped over one at a time, reading one more byte each.
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        std::optional<std::vector<uint8_t>> frame;
        std::vector<int> requests;
    };
    const Case cases[] = {
        {"response", bytes({114, 98, 118, 1, 7}), bytes({114, 98, 118, 1, 7}), {4, 1}},
        {"command", bytes({99, 98, 116, 0}), bytes({99, 98, 116, 0}), {4}},
        {"error", bytes({101, 98, 118, 0}), bytes({101, 98, 118, 0}), {4}},
        {"no kind", bytes({0, 0, 0, 2, 9, 9}), std::nullopt, {4, 1, 1, 1}},
        {"kind without marker", bytes({114, 99, 118, 0}), std::nullopt, {4, 1}},
        {"marker without kind", bytes({120, 98, 118, 0}), std::nullopt, {4, 1}},
        {"one stray byte", bytes({7, 114, 98, 115, 1, 5}), bytes({114, 98, 115, 1, 5}), {4, 1, 1}},
        {"a kind that is not followed by the marker",
         bytes({114, 114, 98, 115, 0}),
         bytes({114, 98, 115, 0}),
         {4, 1}},
        {"three stray bytes", bytes({1, 2, 3, 101, 98, 100, 0}), bytes({101, 98, 100, 0}), {4, 1, 1, 1}},
        // Only the version text is longer than 12 bytes: a longer length means a false start.
        {"a length its type cannot have",
         bytes({114, 98, 116, 114, 114, 98, 116, 1, 5}),
         bytes({114, 98, 116, 1, 5}),
         {4, 1, 1, 1, 1, 1}},
        {"the longest of the other types",
         concat(bytes({114, 98, 121, 12}), std::vector<uint8_t>(12, 1)),
         concat(bytes({114, 98, 121, 12}), std::vector<uint8_t>(12, 1)),
         {4, 12}},
        {"the tail of a cut frame",
         bytes({0, 0, 0x3F, 114, 98, 116, 2, 1, 2}),
         bytes({114, 98, 116, 2, 1, 2}),
         {4, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine line({c.stream});
        EXPECT_EQ(readFrame(line.reader()), c.frame);
        EXPECT_EQ(line.requests, c.requests);
    }
}

TEST(FrameReader, StillConnectedIsAskedOnceTheHeaderIsFound) {
    ScriptedLine line({bytes({1, 2, 114, 98, 118, 2, 'o', 'k'})});
    int asked = 0;
    EXPECT_EQ(readFrame(line.reader(),
                        [&] {
                            ++asked;
                            EXPECT_EQ(line.requests, (std::vector<int>{4, 1, 1})) << "asked after the search";
                            return true;
                        }),
              bytes({114, 98, 118, 2, 'o', 'k'}));
    EXPECT_EQ(asked, 1);
}

// A clarity stream as the device sends it: 't' frames of two readings each, every one different so
// that a frame read whole is known by its readings. The values hold no byte pair that looks like a
// header (a kind followed by 'b'), so the only false starts are those the cut itself makes.
std::vector<uint8_t> streamFrame(int index) {
    const float reading = 0.25f + 0.015625f * static_cast<float>(index);
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof reading);
    std::memcpy(&bits, &reading, sizeof bits);
    std::vector<uint8_t> frame = bytes({114, 98, 116, 8});
    for (int copy = 0; copy < 2; ++copy)
        for (int shift = 0; shift < 32; shift += 8)
            frame.push_back(static_cast<uint8_t>(bits >> shift));
    return frame;
}

bool looksLikeAHeader(uint8_t kind, uint8_t marker) {
    return (kind == 99 || kind == 114 || kind == 101) && marker == 98;
}

TEST(FrameReader, ReadingsResumeAfterAnyCutOfAStreamFrame) {
    constexpr int Frames = 12;
    constexpr int Cut = 4; // the frame that loses bytes
    constexpr size_t FrameSize = 12;
    for (int i = 0; i < Frames; ++i) {
        const auto frame = streamFrame(i);
        for (size_t b = 4; b + 1 < frame.size(); ++b)
            ASSERT_FALSE(looksLikeAHeader(frame[b], frame[b + 1])) << "frame " << i << " byte " << b;
    }
    struct CutCase {
        size_t offset, count;
    };
    std::vector<CutCase> cuts;
    for (size_t count = 1; count < FrameSize; ++count) {
        cuts.push_back({0, count});                 // the beginning lost
        cuts.push_back({FrameSize - count, count}); // the end lost
    }
    for (size_t offset = 1; offset + 2 < FrameSize; ++offset)
        cuts.push_back({offset, 2}); // two bytes lost in the middle
    for (const CutCase& cut : cuts) {
        SCOPED_TRACE("offset " + std::to_string(cut.offset) + ", " + std::to_string(cut.count) +
                     " bytes lost");
        std::vector<uint8_t> stream;
        for (int i = 0; i < Frames; ++i) {
            auto frame = streamFrame(i);
            if (i == Cut)
                frame.erase(frame.begin() + static_cast<long>(cut.offset),
                            frame.begin() + static_cast<long>(cut.offset + cut.count));
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        // One continuous burst: the line goes on as fast as it is read.
        ScriptedLine line({stream});
        std::vector<std::vector<uint8_t>> read;
        while (auto frame = readFrame(line.reader()))
            read.push_back(*frame);

        // Every frame before the cut comes whole; the cut frame and at most the one after it are
        // lost or read with foreign bytes; from the second frame after it on, every frame is whole.
        ASSERT_GE(read.size(), static_cast<size_t>(Frames - 2));
        for (int i = 0; i < Cut; ++i)
            EXPECT_EQ(read[static_cast<size_t>(i)], streamFrame(i)) << "frame " << i;
        const size_t resumed = read.size() - static_cast<size_t>(Frames - Cut - 2);
        EXPECT_LE(resumed, static_cast<size_t>(Cut + 2));
        for (int i = Cut + 2; i < Frames; ++i)
            EXPECT_EQ(read[resumed + static_cast<size_t>(i - Cut - 2)], streamFrame(i)) << "frame " << i;
        // A frame that is read between them has a plausible header, like every frame.
        for (const auto& frame : read)
            EXPECT_TRUE(looksLikeAHeader(frame[0], frame[1])) << describe(frame);
    }
}

TEST(FrameReader, ThrowingReaderGivesNoFrame) {
    for (int failing : {1, 2}) {
        ScriptedLine line({bytes({114, 98, 118, 2, 'o', 'k'})});
        line.throwOnRead = failing;
        std::optional<std::vector<uint8_t>> frame;
        EXPECT_NO_THROW(frame = readFrame(line.reader()));
        EXPECT_EQ(frame, std::nullopt) << "read " << failing;
    }
    EXPECT_EQ(readFrame([](int) -> std::vector<uint8_t> { throw 42; }), std::nullopt);
}

TEST(FrameReader, ReaderThatReturnsTooMuchGivesNoFrame) {
    EXPECT_EQ(readFrame([](int length) { return std::vector<uint8_t>(static_cast<size_t>(length) + 1, 0); }),
              std::nullopt);
}

TEST(FrameReader, EmptyReaderGivesNoFrame) {
    EXPECT_EQ(readFrame({}), std::nullopt);
}

TEST(FrameReader, StillConnectedIsAskedAfterTheHeader) {
    for (const auto& frame : {bytes({114, 98, 118, 2, 'o', 'k'}), bytes({114, 98, 115, 0})}) {
        ScriptedLine line({frame});
        int asked = 0;
        EXPECT_EQ(readFrame(line.reader(),
                            [&] {
                                ++asked;
                                EXPECT_EQ(line.requests.size(), 1u) << "asked after the header read";
                                return false;
                            }),
                  std::nullopt);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(line.requests, (std::vector<int>{4})) << "no payload read once disconnected";
    }
    ScriptedLine connected({bytes({114, 98, 118, 2, 'o', 'k'})});
    EXPECT_EQ(readFrame(connected.reader(), [] { return true; }), bytes({114, 98, 118, 2, 'o', 'k'}));

    ScriptedLine throwing({bytes({114, 98, 118, 2, 'o', 'k'})});
    EXPECT_EQ(readFrame(throwing.reader(), []() -> bool { throw std::runtime_error("gone"); }), std::nullopt);
}

TEST(FrameReader, StillConnectedIsNotAskedWhenTheHeaderTimesOut) {
    ScriptedLine line({bytes({114, 98})});
    int asked = 0;
    EXPECT_EQ(readFrame(line.reader(),
                        [&] {
                            ++asked;
                            return true;
                        }),
              std::nullopt);
    EXPECT_EQ(asked, 0);
}
