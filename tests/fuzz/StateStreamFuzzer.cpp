// Reads arbitrary bytes with the state stream reader alone, without a processor,
// so that millions of inputs a minute explore the binary format. Whatever the
// reader accepts must be exactly what the framework writes: written out, read
// again (by this reader and by the framework's) and written once more, the bytes
// stay the same. Bytes rather than trees are compared, as a NaN is never equal
// to itself.

#include "patterns/StateStreamReader.h"

#include <cstdlib>

using namespace ORB;

namespace
{
    juce::MemoryBlock written (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto tree = StateStreamReader::read (data, size);
    if (! tree.isValid())
        return 0;

    const auto bytes = written (tree);

    if (written (StateStreamReader::read (bytes.getData(), bytes.getSize())) != bytes)
        std::abort();

    if (written (juce::ValueTree::readFromData (bytes.getData(), bytes.getSize())) != bytes)
        std::abort();

    return 0;
}
