/*
 * Writes a buffer to a temporary file and then puts that in the target's place, creating the
 * folder first if needed. Each step that fails ends the call with a message naming the path, and
 * the temporary file is deleted when its object goes out of scope.
 */
#include "base/WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace ORB
{
    namespace WavFile
    {
        juce::Result write (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file)
        {
            if (! file.getParentDirectory().createDirectory())
                return juce::Result::fail ("cannot create the folder of " + file.getFullPathName());

            // Written next to the target first, so a failed write never leaves half a file behind.
            const juce::TemporaryFile temporary (file);
            {
                // Stream and writer live in this inner block because the writer's destructor
                // completes the header and closes the file, which has to happen before the file is
                // moved over the target.
                auto stream = temporary.getFile().createOutputStream();
                if (stream == nullptr || stream->failedToOpen())
                    return juce::Result::fail ("cannot write " + file.getFullPathName());

                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                                      (unsigned int) buffer.getNumChannels(),
                                                                                      bitsPerSample, {}, 0));
                // A failed createWriterFor leaves the stream with its caller, so the unique_ptr
                // still deletes it on this return; it may let go only after this check.
                if (writer == nullptr)
                    return juce::Result::fail ("cannot create a WAV writer for " + file.getFullPathName());

                stream.release(); // the writer owns the stream now

                if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
                    return juce::Result::fail ("writing " + file.getFullPathName() + " failed");
            }

            if (! temporary.overwriteTargetFileWithTemporary())
                return juce::Result::fail ("cannot replace " + file.getFullPathName());

            return juce::Result::ok();
        }
    }
}
