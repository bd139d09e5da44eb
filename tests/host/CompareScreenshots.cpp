// compare-screenshots: compares two renderings of the plug-in window, such as
// the same editor drawn by the Windows build under Wine and by the Linux build.
//
//   compare-screenshots REFERENCE.png CANDIDATE.png [--diff OUT.png]
//                       [--max-block-difference D] [--max-changed-blocks PERCENT]
//
// Text rasterises a little differently on each platform (glyph outlines come
// from GDI on Windows and FreeType on Linux), so a pixel-exact match is not the
// question. What matters is that the typeface, its sizes and the layout hold:
// the window is cut into small blocks and each block's average brightness is
// compared. Antialiasing differences barely move a block's average; a fallback
// typeface, a different text size or a control out of place changes whole rows
// of blocks. Exit code 0 when both limits hold, 1 when not, 2 on bad input.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
    constexpr int blockSize = 8;

    struct Limits
    {
        double maxBlockDifference = 24.0;   // in 8-bit brightness steps
        double maxChangedBlocksPercent = 1.0;
        double changedBlockThreshold = 12.0;
    };

    std::vector<double> blockBrightness (const juce::Image& image)
    {
        const auto columns = image.getWidth() / blockSize;
        const auto rows = image.getHeight() / blockSize;
        std::vector<double> blocks (static_cast<size_t> (columns * rows), 0.0);

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                double sum = 0.0;

                for (int y = 0; y < blockSize; ++y)
                    for (int x = 0; x < blockSize; ++x)
                        sum += pixels.getPixelColour (column * blockSize + x, row * blockSize + y).getPerceivedBrightness();

                blocks[static_cast<size_t> (row * columns + column)] = 255.0 * sum / (blockSize * blockSize);
            }

        return blocks;
    }

    juce::Image loadPng (const juce::File& file)
    {
        auto image = juce::ImageFileFormat::loadFrom (file);
        if (! image.isValid())
            std::cerr << "cannot read " << file.getFullPathName() << "\n";
        return image.convertedToFormat (juce::Image::ARGB);
    }

    void writeDifference (const juce::Image& reference, const juce::Image& candidate, const juce::File& out)
    {
        juce::Image diff (juce::Image::RGB, reference.getWidth(), reference.getHeight(), true);

        for (int y = 0; y < diff.getHeight(); ++y)
            for (int x = 0; x < diff.getWidth(); ++x)
            {
                const auto a = reference.getPixelAt (x, y).getPerceivedBrightness();
                const auto b = candidate.getPixelAt (x, y).getPerceivedBrightness();
                const auto level = static_cast<juce::uint8> (std::min (255.0f, 4.0f * 255.0f * std::abs (a - b)));
                diff.setPixelAt (x, y, juce::Colour (level, level, level));
            }

        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat().writeImageToStream (diff, stream);
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc < 3)
    {
        std::cerr << "usage: compare-screenshots REFERENCE.png CANDIDATE.png [--diff OUT.png]\n"
                     "                           [--max-block-difference D] [--max-changed-blocks PERCENT]\n";
        return 2;
    }

    Limits limits;
    juce::File diffFile;

    for (int i = 3; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        const juce::String value (argv[i + 1]);

        if (option == "--diff")
            diffFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--max-block-difference")
            limits.maxBlockDifference = value.getDoubleValue();
        else if (option == "--max-changed-blocks")
            limits.maxChangedBlocksPercent = value.getDoubleValue();
        else
        {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto reference = loadPng (cwd.getChildFile (argv[1]));
    const auto candidate = loadPng (cwd.getChildFile (argv[2]));

    if (! reference.isValid() || ! candidate.isValid())
        return 2;

    if (reference.getBounds() != candidate.getBounds())
    {
        std::cout << "sizes differ: " << reference.getWidth() << "x" << reference.getHeight()
                  << " against " << candidate.getWidth() << "x" << candidate.getHeight() << "\n";
        return 1;
    }

    if (diffFile != juce::File())
        writeDifference (reference, candidate, diffFile);

    const auto a = blockBrightness (reference);
    const auto b = blockBrightness (candidate);

    double largest = 0.0;
    size_t changed = 0;

    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto difference = std::abs (a[i] - b[i]);
        largest = std::max (largest, difference);
        if (difference > limits.changedBlockThreshold)
            ++changed;
    }

    const auto changedPercent = a.empty() ? 0.0 : 100.0 * static_cast<double> (changed) / static_cast<double> (a.size());

    std::cout << "blocks: " << a.size() << ", largest block difference: " << largest
              << ", blocks changed by more than " << limits.changedBlockThreshold << ": " << changed
              << " (" << changedPercent << " %)\n";

    const auto holds = largest <= limits.maxBlockDifference && changedPercent <= limits.maxChangedBlocksPercent;
    std::cout << (holds ? "the renderings match\n" : "the renderings differ\n");
    return holds ? 0 : 1;
}
