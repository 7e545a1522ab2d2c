// Fuzz target for the device protocol: decoding a frame (createFromWire) and reading frames off a
// byte stream that arrives in arbitrary pieces (readFrame). Besides the sanitizers it checks the
// promises the protocol makes and stops at the first broken one, meaning included: a frame that
// decodes, encoded and decoded again, gives the same fields, for every message that encodes.
//
// Input layout for the stream part: byte 0 = number of piece sizes k (0..7), bytes 1..k = the
// sizes of the pieces in which the rest arrives (used in turn); size 0 means the read fails
// (throws) instead, a size with the top bit set makes the line drop after that frame's header.
// The stream may hold anything: readFrame steps over bytes that cannot begin a frame.
#include "DiagnosticLog.h"
#include "FrameReader.h"
#include "QCAutoTune.h"
#include "QCHumDuration.h"
#include "QCHumThresholds.h"
#include "QCKeyboardConfig.h"
#include "QCLastHumDuration.h"
#include "QCOutputPath.h"
#include "QCProtocolSelect.h"
#include "QCRelayConfig.h"
#include "QCVersion.h"
#include "QuorvellaneCommandProtocol.h"
#include "QuorvellaneError.h"
#include "QuorvellaneMessageFactory.h"
#include "QuorvellaneMessageType.h"
#include "Utf8Text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using T = QuorvellaneMessageType;

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

void require(bool condition, const char* promise) {
    if (!condition)
        broken(promise);
}

// serialize(), turning the documented errors into a value; anything else escapes and aborts.
std::optional<QuorvellaneError> encode(QuorvellaneCommand& message, std::vector<uint8_t>& frame) {
    try {
        frame = message.serialize();
        return std::nullopt;
    } catch (QuorvellaneError e) {
        return e;
    }
}

bool checksValidity(T type) {
    return type == T::MessageTypeHumDuration || type == T::MessageTypeLastHumDuration ||
           type == T::MessageTypeOutputPath || type == T::MessageTypeAutoTune ||
           type == T::MessageTypeProtocolSelect || type == T::MessageTypeRelayConfig;
}

// Whether decoding what we encode gives back the same message (the request and the answer of 't'
// differ; 's' and 'v' have no encoder).
bool roundTrips(T type) {
    return type != T::MessageTypeAutoTune && type != T::MessageTypeStatus && type != T::MessageTypeVersion;
}

// The decoded fields of a message that encodes, each as a number (floats by their bits, so that a
// NaN equals itself), read from the fields themselves rather than from what the message encodes.
std::vector<uint64_t> fieldsOf(const QuorvellaneCommand& message) {
    const auto raw = [](auto value) { return static_cast<uint64_t>(value); };
    if (const auto* m = dynamic_cast<const QCHumDuration*>(&message))
        return {raw(m->detect_mode), m->min_short, m->max_short, m->min_long,
                m->max_long,         m->hold_on,   m->hold_off};
    if (const auto* m = dynamic_cast<const QCHumThresholds*>(&message))
        return {std::bit_cast<uint32_t>(m->apThreshold), std::bit_cast<uint32_t>(m->siThreshold)};
    if (const auto* m = dynamic_cast<const QCKeyboardConfig*>(&message))
        return {m->shortKey0Modifier, m->shortKey0, m->shortKey1Modifier, m->shortKey1,
                m->longKey0Modifier,  m->longKey0,  m->longKey1Modifier,  m->longKey1};
    if (const auto* m = dynamic_cast<const QCLastHumDuration*>(&message))
        return {std::bit_cast<uint64_t>(m->duration()), raw(m->sourceIsSI())};
    if (const auto* m = dynamic_cast<const QCOutputPath*>(&message))
        return {raw(m->path)};
    if (const auto* m = dynamic_cast<const QCProtocolSelect*>(&message))
        return {raw(m->proto)};
    if (const auto* m = dynamic_cast<const QCRelayConfig*>(&message))
        return {raw(m->config_modeShort), raw(m->config_modeLong), raw(m->config_typeShort),
                raw(m->config_typeLong),  m->min_pulse_short,      m->min_pulse_long,
                m->max_pulse_short,       m->max_pulse_long};
    broken("every message that round-trips has its fields listed");
}

void checkFrame(const std::vector<uint8_t>& buffer) {
    const auto message = QuorvellaneMessageFactory::createFromWire(buffer);
    const auto type = buffer.size() >= 4 ? messageTypeFromRaw(buffer[2]) : std::nullopt;
    const bool decodable = type && *type != T::MessageTypeNone && *type != T::MessageTypeWriteSettings &&
                           *type != T::MessageTypeReset;
    require((message != nullptr) == decodable, "an object exactly for the decodable types");
    if (!message)
        return;
    require(message->messageType() == *type, "the object is of the frame's type");

    const bool headerOk = QuorvellaneCommandProtocol::verifyHeader(buffer, buffer[2]);
    if (message->valid())
        require(headerOk, "a valid object comes from a frame with a good header");

    std::vector<uint8_t> frame;
    const auto error = encode(*message, frame);
    if (!message->valid()) {
        if (checksValidity(*type) || *type == T::MessageTypeStatus || *type == T::MessageTypeVersion)
            require(error == QuorvellaneError::InvalidMessageError, "invalid messages refuse to encode");
        else
            require(!error, "messages without a validity check encode");
        return;
    }
    if (*type == T::MessageTypeStatus || *type == T::MessageTypeVersion) {
        require(error == QuorvellaneError::NotImplementedError, "answer-only messages have no encoder");
        if (auto version = std::dynamic_pointer_cast<QCVersion>(message)) {
            require(Utf8Text::isValid(version->versionString()), "the version text is well-formed UTF-8");
            const bool payloadValid = Utf8Text::isValid(buffer.data() + 4, buffer.size() - 4);
            require(version->hadInvalidUtf8() != payloadValid, "ill-formed UTF-8 is reported");
            if (payloadValid)
                require(version->versionString() == std::string(buffer.begin() + 4, buffer.end()),
                        "well-formed text is kept as it is");
        }
        return;
    }
    require(!error, "valid messages encode");
    require(frame.size() >= 4 && frame[0] == QuorvellaneCommandProtocol::CommandByte && frame[1] == 'b' &&
                frame[2] == buffer[2] && frame[3] == frame.size() - 4,
            "an encoded frame is a command frame of the same type");
    if (*type == T::MessageTypeAutoTune) {
        require(frame == std::vector<uint8_t>{99, 98, 116, 1, 0}, "a decoded answer keeps channel 0");
        return;
    }
    if (!roundTrips(*type))
        return;
    const auto again = QuorvellaneMessageFactory::createFromWire(frame);
    require(again && again->valid(), "what we encode decodes");
    require(fieldsOf(*again) == fieldsOf(*message),
            "a decoded frame, encoded and decoded again, has the same fields");
    std::vector<uint8_t> frameAgain;
    require(!encode(*again, frameAgain) && frameAgain == frame, "decode and encode are stable");
    if (*type == T::MessageTypeHumThresholds || *type == T::MessageTypeKeyboardConfig)
        require(std::equal(frame.begin() + 4, frame.end(), buffer.begin() + 4),
                "payload bytes are kept exactly");
}

// A serial line that delivers `stream` in pieces; a read that needs more than the current piece
// holds times out with the bytes it got.
struct PiecewiseLine {
    const std::vector<uint8_t>& stream;
    const std::vector<uint8_t>& pieces;
    size_t position = 0;
    size_t pieceIndex = 0;
    size_t leftInPiece = 0;
    bool dropAfterHeader = false;

    void nextPiece() {
        const uint8_t piece = pieces.empty() ? 0xFF : pieces[pieceIndex++ % pieces.size()];
        dropAfterHeader = (piece & 0x80) != 0;
        leftInPiece = std::max<size_t>(piece & 0x7F, 1);
        if (piece == 0)
            throw std::runtime_error("read failed"); // the line still moves on by one piece
    }

    std::vector<uint8_t> read(int length) {
        require(length == 4 || (length >= 1 && length <= 255), "reads ask for a header or a payload");
        std::vector<uint8_t> out;
        while (out.size() < static_cast<size_t>(length) && position < stream.size()) {
            if (leftInPiece == 0) {
                nextPiece();
                if (!out.empty())
                    break; // this read timed out; the new piece starts the next one
            }
            out.push_back(stream[position++]);
            --leftInPiece;
        }
        return out;
    }
};

void checkStream(const uint8_t* data, size_t size) {
    if (size == 0)
        return;
    const size_t count = data[0] % 8;
    if (size < 1 + count)
        return;
    const std::vector<uint8_t> pieces(data + 1, data + 1 + count);
    const std::vector<uint8_t> stream(data + 1 + count, data + size);
    PiecewiseLine line{stream, pieces};
    size_t stalls = 0;
    while (line.position < stream.size() && stalls < 4) {
        const size_t before = line.position;
        const auto frame =
            readFrame([&](int length) { return line.read(length); }, [&] { return !line.dropAfterHeader; });
        stalls = line.position == before ? stalls + 1 : 0;
        if (!frame)
            continue;
        require(frame->size() >= 4 && frame->size() == 4u + (*frame)[3],
                "a frame is its header and its payload");
        const uint8_t kind = (*frame)[0];
        require((kind == 'c' || kind == 'r' || kind == 'e') && (*frame)[1] == 'b',
                "a frame begins with a frame kind and the binary marker");
        require((*frame)[3] <= 12 || (*frame)[2] == 'v', "only the version text is longer than 12 bytes");
        checkFrame(*frame);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        DiagnosticLog::setSink(DiagnosticLog::discard());
        return true;
    }();
    (void)quiet;
    checkFrame(std::vector<uint8_t>(data, data + size));
    checkStream(data, size);
    return 0;
}
