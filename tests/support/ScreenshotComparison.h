#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ORB
{
    /** Compares two renderings of the same window drawn on different platforms.

        Text rasterises a little differently on each platform (glyph outlines come
        from GDI on Windows and FreeType on Linux), so a pixel-exact match is not
        the question. What matters is that the typeface, its sizes and the layout
        hold: the images are cut into small blocks and each block's average
        brightness is compared. Antialiasing differences barely move a block's
        average; a fallback typeface, another text size or a control out of place
        changes whole runs of blocks.
    */
    namespace ScreenshotComparison
    {
        inline constexpr int blockSize = 8;

        struct Limits
        {
            double maxBlockDifference = 24.0;       // in 8-bit brightness steps
            double maxChangedBlocksPercent = 1.0;
            double changedBlockThreshold = 12.0;
        };

        struct Result
        {
            bool sameSize = false;
            size_t blocks = 0;
            double largestBlockDifference = 0.0;
            size_t changedBlocks = 0;

            double changedPercent() const
            {
                return blocks == 0 ? 0.0 : 100.0 * static_cast<double> (changedBlocks) / static_cast<double> (blocks);
            }

            bool matches (const Limits& limits) const
            {
                return sameSize
                    && largestBlockDifference <= limits.maxBlockDifference
                    && changedPercent() <= limits.maxChangedBlocksPercent;
            }
        };

        /** The average brightness (0..255) of each whole block, row by row. */
        inline std::vector<double> blockBrightness (const juce::Image& image)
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

        inline Result compare (const juce::Image& reference, const juce::Image& candidate, const Limits& limits = {})
        {
            Result result;
            result.sameSize = reference.getBounds() == candidate.getBounds();

            if (! result.sameSize)
                return result;

            const auto a = blockBrightness (reference);
            const auto b = blockBrightness (candidate);
            result.blocks = a.size();

            for (size_t i = 0; i < a.size(); ++i)
            {
                const auto difference = std::abs (a[i] - b[i]);
                result.largestBlockDifference = std::max (result.largestBlockDifference, difference);
                if (difference > limits.changedBlockThreshold)
                    ++result.changedBlocks;
            }

            return result;
        }

        /** Per-pixel brightness differences, amplified four times so faint ones show. */
        inline juce::Image differenceImage (const juce::Image& reference, const juce::Image& candidate)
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

            return diff;
        }
    }
}
