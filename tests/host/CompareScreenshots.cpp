// compare-screenshots: compares two renderings of the plug-in window, such as
// the same editor drawn by the Windows build under Wine and by the Linux build
// (see ScreenshotComparison.h for how).
//
//   compare-screenshots REFERENCE.png CANDIDATE.png [--diff OUT.png]
//                       [--max-block-difference D] [--max-changed-blocks PERCENT]
//
// Exit code 0 when the renderings match, 1 when not, 2 on bad input.

#include "support/ScreenshotComparison.h"

#include <iostream>

using namespace ORB;

namespace
{
    // An unreadable file gives a message and an invalid image, which the caller must test for. A
    // readable one comes back as ARGB, so both renderings reach the comparison in one pixel
    // format.
    juce::Image loadPng (const juce::File& file)
    {
        auto image = juce::ImageFileFormat::loadFrom (file);
        if (! image.isValid())
            std::cerr << "cannot read " << file.getFullPathName() << "\n";
        return image.convertedToFormat (juce::Image::ARGB);
    }
}

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last, after the images and files below.
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc < 3)
    {
        std::cerr << "usage: compare-screenshots REFERENCE.png CANDIDATE.png [--diff OUT.png]\n"
                     "                           [--max-block-difference D] [--max-changed-blocks PERCENT]\n";
        return 2;
    }

    ScreenshotComparison::Limits limits;
    juce::File diffFile;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    // Options come in pairs of name and value after the two file names: with --diff at argv[3],
    // its value is argv[4] and the next name is argv[5].
    for (int i = 3; i < argc; i += 2)
    {
        const juce::String option (argv[i]);

        if (i + 1 >= argc)
        {
            std::cerr << option << " needs a value\n";
            return 2;
        }

        const juce::String value (argv[i + 1]);

        if (option == "--diff")
            diffFile = cwd.getChildFile (value);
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

    const auto reference = loadPng (cwd.getChildFile (argv[1]));
    const auto candidate = loadPng (cwd.getChildFile (argv[2]));

    // loadPng has already named the file that failed.
    if (! reference.isValid() || ! candidate.isValid())
        return 2;

    const auto result = ScreenshotComparison::compare (reference, candidate, limits);

    // Different sizes settle the verdict here, before block figures or a difference image are
    // asked for.
    if (! result.sameSize)
    {
        std::cout << "sizes differ: " << reference.getWidth() << "x" << reference.getHeight()
                  << " against " << candidate.getWidth() << "x" << candidate.getHeight() << "\n";
        return 1;
    }

    // A default File means --diff was not given. The image is written before the verdict, so
    // matching renderings get one too.
    if (diffFile != juce::File())
    {
        // FileOutputStream appends to an existing file, so an old image left in place would stay
        // in front of the new one.
        diffFile.deleteFile();
        juce::FileOutputStream stream (diffFile);
        juce::PNGImageFormat().writeImageToStream (ScreenshotComparison::differenceImage (reference, candidate), stream);
    }

    std::cout << "blocks: " << result.blocks << ", largest block difference: " << result.largestBlockDifference
              << ", blocks changed by more than " << limits.changedBlockThreshold << ": " << result.changedBlocks
              << " (" << result.changedPercent() << " %)\n";

    // The same limits that went into compare() decide the match and thus the exit code.
    const auto matches = result.matches (limits);
    std::cout << (matches ? "the renderings match\n" : "the renderings differ\n");
    return matches ? 0 : 1;
}
