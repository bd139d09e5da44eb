/*
 * Builds a value tree from bytes by recursive descent, or gives an invalid tree when a part of it
 * is malformed. read() puts a Cursor over the bytes; readNode takes a node's type, properties and
 * children from it and calls itself for each child, while readVar and readVarPayload decode
 * property values. They share that one cursor, and a failure sticks to it: it jumps to its end, so
 * the calls above give up in turn and nothing half built is returned. An array's elements are read
 * through a cursor of their own, whose failure has to be passed on to the outer one.
 */
#include "patterns/StateStreamReader.h"
#include "patterns/StateIds.h"

namespace ORB
{
    namespace StateStreamReader
    {
        namespace
        {
            /** The framework writes text as well-formed UTF-8; anything else (an overlong
                or truncated sequence, a surrogate, a code point past U+10FFFF) would not
                come back the same when the state is saved again. */
            bool isValidText (const juce::uint8* text, size_t numBytes) noexcept
            {
                for (size_t i = 0; i < numBytes;)
                {
                    const auto lead = text[i];
                    if (lead < 0x80) { ++i; continue; }

                    // Leads 0xc0 and 0xc1 could only begin overlong forms and those from 0xf5 up
                    // would pass U+10FFFF; like a stray continuation byte (0x80..0xbf) they get
                    // length 0 and are refused.
                    const auto length = lead >= 0xc2 && lead <= 0xdf ? 2u : lead >= 0xe0 && lead <= 0xef ? 3u : lead >= 0xf0 && lead <= 0xf4 ? 4u : 0u;
                    // This must come before text[i + 1] is read: a sequence cut off by the end of
                    // the text stops here.
                    if (length == 0 || numBytes - i < length)
                        return false;

                    // The second byte's range rules out overlong forms, surrogates and
                    // code points past U+10FFFF; the others are plain continuations.
                    const auto second = text[i + 1];
                    // For example, ED A0 80 would be the surrogate U+D800: the lead 0xed lowers
                    // high to 0x9f, so 0xa0 is refused. F4 90 80 80 would be U+110000 and fails
                    // against 0x8f in the same way.
                    const auto low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
                    const auto high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
                    if (second < low || second > high)
                        return false;

                    for (size_t k = 2; k < length; ++k)
                        if ((text[i + k] & 0xc0) != 0x80)
                            return false;

                    i += length;
                }

                return true;
            }

            // Type markers of a serialised var.
            enum Marker : juce::uint8
            {
                // These numbers stand in the stream itself, so renumbering them would make
                // existing streams unreadable.
                markerInt = 1, markerTrue = 2, markerFalse = 3, markerDouble = 4,
                markerString = 5, markerInt64 = 6, markerArray = 7, markerBinary = 8, markerUndefined = 9
            };

            // A position in bytes that the cursor does not own, so they must outlive it. Each read
            // checks what is left before it moves, which keeps position at or below size and
            // remaining() from wrapping round.
            class Cursor
            {
            public:
                Cursor (const juce::uint8* d, size_t n) noexcept : data (d), size (n) {}

                size_t remaining() const noexcept { return size - position; }
                bool failed() const noexcept      { return hasFailed; }
                // Going to the end makes later reads that need a byte fail too; nothing clears the
                // flag again.
                void fail() noexcept              { hasFailed = true; position = size; }

                bool readByte (juce::uint8& out) noexcept
                {
                    if (remaining() < 1) { fail(); return false; }
                    out = data[position++];
                    return true;
                }

                /** One length byte (bit 7 = negative), then up to four little-endian bytes. */
                bool readCompressedInt (int& out) noexcept
                {
                    juce::uint8 header = 0;
                    if (! readByte (header))
                        return false;

                    // The bytes 02 2C 01 give numBytes 2 and 0x2c + (0x01 << 8) = 300; with the
                    // header 82 they give -300. A header of 0 is the whole number zero.
                    const int numBytes = header & 0x7f;
                    if (numBytes > 4 || remaining() < (size_t) numBytes) { fail(); return false; }

                    juce::uint32 magnitude = 0;
                    for (int i = 0; i < numBytes; ++i)
                        magnitude |= (juce::uint32) data[position++] << (8 * i);

                    // Past this check the cast to int and the negation cannot overflow. The lowest
                    // int, whose magnitude is one above the maximum, is refused as well.
                    if (magnitude > (juce::uint32) std::numeric_limits<int>::max()) { fail(); return false; }

                    out = (header & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
                    return true;
                }

                /** A non-negative count that cannot exceed what the rest of the stream could hold. */
                bool readCount (int& out, size_t minimumBytesPerItem) noexcept
                {
                    if (! readCompressedInt (out))
                        return false;

                    // Dividing avoids the overflow that multiplying the count could bring. With 11
                    // bytes left and 4 per item, 2 is accepted and 3 is refused.
                    // minimumBytesPerItem must not be 0.
                    if (out < 0 || (size_t) out > remaining() / minimumBytesPerItem) { fail(); return false; }
                    return true;
                }

                /** UTF-8 text ended by a zero byte, which must lie inside the stream. */
                bool readString (juce::String& out) noexcept
                {
                    const auto* start = data + position;
                    const auto* end = static_cast<const juce::uint8*> (std::memchr (start, 0, remaining()));
                    // An empty string, just the zero byte, passes here; callers that need a name
                    // test for it themselves.
                    if (end == nullptr || ! isValidText (start, (size_t) (end - start))) { fail(); return false; }

                    out = juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) (end - start));
                    position += (size_t) (end - start) + 1;
                    return true;
                }

                // Gives a pointer into the stream, not a copy; null means that too few bytes were
                // left.
                const juce::uint8* take (size_t numBytes) noexcept
                {
                    if (remaining() < numBytes) { fail(); return nullptr; }
                    const auto* start = data + position;
                    position += numBytes;
                    return start;
                }

            private:
                const juce::uint8* data;
                size_t size, position = 0;
                bool hasFailed = false;
            };

            bool readVar (Cursor& in, juce::var& out, int depth);

            bool readVarPayload (Cursor& in, juce::uint8 marker, size_t payloadSize, juce::var& out, int depth)
            {
                // readVar has checked that the payload lies inside the stream, so once its size
                // matches, the take() of that same size cannot return null.
                auto fixedSize = [&] (size_t expected) { if (payloadSize != expected) in.fail(); return payloadSize == expected; };

                switch (marker)
                {
                    case markerInt:
                    {
                        if (! fixedSize (4)) return false;
                        out = (int) juce::ByteOrder::littleEndianInt (in.take (4));
                        return true;
                    }
                    case markerTrue:   if (! fixedSize (0)) return false; out = true;  return true;
                    case markerFalse:  if (! fixedSize (0)) return false; out = false; return true;
                    case markerDouble:
                    {
                        if (! fixedSize (8)) return false;
                        const auto bits = juce::ByteOrder::littleEndianInt64 (in.take (8));
                        double value;
                        // Copying the bits keeps the double exactly as it was stored.
                        std::memcpy (&value, &bits, sizeof (value));
                        out = value;
                        return true;
                    }
                    case markerInt64:
                    {
                        if (! fixedSize (8)) return false;
                        out = (juce::int64) juce::ByteOrder::littleEndianInt64 (in.take (8));
                        return true;
                    }
                    case markerString:
                    {
                        // The text and its zero byte fill the payload exactly.
                        const auto* text = in.take (payloadSize);
                        // The order of these tests matters: strlen runs only once the last byte is
                        // known to be zero, so it stops within the payload.
                        if (text == nullptr || payloadSize == 0 || text[payloadSize - 1] != 0
                            || ! isValidText (text, std::strlen (reinterpret_cast<const char*> (text)))) { in.fail(); return false; }
                        out = juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) std::strlen (reinterpret_cast<const char*> (text)));
                        return true;
                    }
                    case markerBinary:
                    {
                        const auto* bytes = in.take (payloadSize);
                        if (bytes == nullptr) return false;
                        out = juce::var (juce::MemoryBlock (bytes, payloadSize));
                        return true;
                    }
                    case markerUndefined:
                        // The framework writes an undefined value so, but reads it back as
                        // void; this reader does the same, so both give the same tree.
                        if (! fixedSize (0)) return false;
                        out = juce::var();
                        return true;
                    case markerArray:
                    {
                        // Arrays count on from the depth of the node that holds them. A node at
                        // depth 31 may hold an array, but an array inside that one would be at
                        // depth 32 and is refused.
                        if (depth >= maximumDepth) { in.fail(); return false; }

                        const auto* payload = in.take (payloadSize);
                        if (payload == nullptr) return false;

                        // A cursor over the payload alone keeps an element from reading on into
                        // whatever follows the array. It has its own failure flag, hence the
                        // in.fail() calls below.
                        Cursor inner (payload, payloadSize);
                        int numElements = 0;
                        // An element takes at least one byte, the zero size of an empty value.
                        if (! inner.readCount (numElements, 1)) { in.fail(); return false; }

                        juce::Array<juce::var> elements;
                        for (int i = 0; i < numElements; ++i)
                        {
                            juce::var element;
                            if (! readVar (inner, element, depth + 1)) { in.fail(); return false; }
                            elements.add (std::move (element));
                        }

                        out = std::move (elements);
                        return true;
                    }
                    default:
                        // An unknown marker refuses the whole stream, even though its size would
                        // allow skipping it; a skipped value would be missing from the next save.
                        in.fail();
                        return false;
                }
            }

            bool readVar (Cursor& in, juce::var& out, int depth)
            {
                // The size counts the marker and the payload. An int is 01 05, the marker 01 and
                // four bytes: size is 5 and the payload size passed on is 4.
                int size = 0;
                if (! in.readCount (size, 1))
                    return false;

                // An empty value has no marker byte, and size - 1 below would wrap round.
                if (size == 0)
                {
                    out = juce::var();
                    return true;
                }

                juce::uint8 marker = 0;
                if (! in.readByte (marker))
                    return false;

                return readVarPayload (in, marker, (size_t) size - 1, out, depth);
            }

            // Smallest node: a one-character type, no properties, no children.
            constexpr size_t minimumNodeBytes = 4;
            // Smallest property: a one-character name and an empty value.
            constexpr size_t minimumPropertyBytes = 3;

            // An invalid result goes with a failed cursor on every path, so a caller need only
            // test one of them.
            juce::ValueTree readNode (Cursor& in, int depth)
            {
                if (depth >= maximumDepth)
                {
                    in.fail();
                    return {};
                }

                juce::String type;
                // The emptiness test comes before the Identifier is made, which must not be empty.
                if (! in.readString (type) || type.isEmpty())
                {
                    in.fail();
                    return {};
                }

                juce::ValueTree node { juce::Identifier (type) };

                int numProperties = 0;
                if (! in.readCount (numProperties, minimumPropertyBytes))
                    return {};

                for (int i = 0; i < numProperties; ++i)
                {
                    juce::String name;
                    juce::var value;

                    // A node's property names are unique in what the framework writes.
                    if (! in.readString (name) || name.isEmpty() || node.hasProperty (name) || ! readVar (in, value, depth))
                    {
                        // An empty or repeated name is no failure to the cursor, so it is marked
                        // here. Setting a repeated name would silently replace the first value.
                        in.fail();
                        return {};
                    }

                    node.setProperty (juce::Identifier (name), value, nullptr);
                }

                int numChildren = 0;
                // Four bytes are a character, its zero byte and two zero counts of one byte each.
                // This bounds the loop before any child is read.
                if (! in.readCount (numChildren, minimumNodeBytes))
                    return {};

                for (int i = 0; i < numChildren; ++i)
                {
                    auto child = readNode (in, depth + 1);
                    if (! child.isValid())
                        return {};

                    node.appendChild (child, nullptr);
                }

                return node;
            }
        }

        juce::ValueTree read (const void* data, size_t numBytes)
        {
            if (data == nullptr || numBytes == 0)
                return {};

            Cursor in (static_cast<const juce::uint8*> (data), numBytes);
            auto tree = readNode (in, 0);
            return in.failed() ? juce::ValueTree() : tree;
        }

        juce::ValueTree readState (const void* data, size_t numBytes)
        {
            auto tree = read (data, numBytes);
            // An invalid tree has no type, so a failed read comes out invalid here too.
            return tree.hasType (StateIds::parameters) ? tree : juce::ValueTree();
        }
    }
}
