// readFrame: one whole frame off a stream that arrives in bursts, with time-outs in between.
#include "FrameReader.h"
#include "ByteHelpers.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace {

// A serial line as the reader sees it: each burst arrives whole; a read that needs more than what
// is left of the current burst times out with what it got, and the next read starts on the next
// burst. Records the length of every read asked for.
class ScriptedLine {
public:
    explicit ScriptedLine(std::deque<std::vector<uint8_t>> bursts) : bursts_(std::move(bursts)) {}

    std::vector<uint8_t> read(int length) {
        requests.push_back(length);
        if (throwOnRead == static_cast<int>(requests.size()))
            throw std::runtime_error("read failed");
        std::vector<uint8_t> out;
        while (static_cast<int>(out.size()) < length && !bursts_.empty()) {
            auto& burst = bursts_.front();
            const size_t take = std::min(burst.size(), static_cast<size_t>(length) - out.size());
            out.insert(out.end(), burst.begin(), burst.begin() + static_cast<long>(take));
            burst.erase(burst.begin(), burst.begin() + static_cast<long>(take));
            if (burst.empty()) {
                bursts_.pop_front();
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
    std::deque<std::vector<uint8_t>> bursts_;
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

TEST(FrameReader, HeaderIsNotCheckedHere) {
    // Any four bytes are a header: byte 3 alone gives the length.
    ScriptedLine line({bytes({0, 0, 0, 2, 9, 9})});
    EXPECT_EQ(readFrame(line.reader()), bytes({0, 0, 0, 2, 9, 9}));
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
