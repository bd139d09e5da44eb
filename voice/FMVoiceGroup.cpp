#include "voice/FMVoiceGroup.h"
#include "voice/FMVoiceRun.h"

#include <algorithm>
#include <utility>

#if defined(_MSC_VER) && ! defined(__clang__)
 #define SABRO_NO_INLINE __declspec (noinline)
#else
 #define SABRO_NO_INLINE __attribute__ ((noinline))
#endif

namespace ORB
{
    namespace
    {
        /** Where the voices of a group write, voice k at left[k][i x stride] and
            right[k][i x stride]. */
        struct GroupOutputs
        {
            float* left[FMVoiceGroup::maxVoices];
            float* right[FMVoiceGroup::maxVoices];
            int stride;
        };

        /** Samples stepped ahead at a time: enough to keep the operators' loop long,
            few enough for the steps to stay in the first level cache. */
        constexpr int chunkLength = 32;

        using Steps = FMVoiceRun::EnvelopeStep[chunkLength];

        /** Steps run's envelopes up to length samples ahead, stopping after the
            sample that ends the hit; returns how many were stepped. */
        forcedinline int stepEnvelopes (FMVoiceRun& run, Steps& steps, int length) noexcept
        {
            for (int j = 0; j < length;)
            {
                steps[j] = run.stepEnvelopes();

                if (steps[j++].finished)
                    return j;
            }

            return length;
        }

        /** A run's operators over its steps from to to, each sample written to
            left and right at first + j; then its last outputs held to length. */
        forcedinline void finishChunk (FMVoiceRun& run, const Steps& steps, int from, int to, int length, int first,
                                       float* left, float* right, int stride) noexcept
        {
            for (int j = from; j < to; ++j)
            {
                run.getOperators().step (steps[j]);
                left[(first + j) * stride] = run.getLeft();
                right[(first + j) * stride] = run.getRight();
            }

            for (int j = to; j < length; ++j)
            {
                left[(first + j) * stride] = run.getLeft();
                right[(first + j) * stride] = run.getRight();
            }
        }

        /** The operators of every voice over samples 0..length of the chunk at first,
            sample by sample. Kept out of line, with each voice's operators copied
            into locals: the loop then holds little more than the operators' chains,
            which stay in registers and are in flight at the same time. */
        template <size_t... K>
        SABRO_NO_INLINE void stepOperatorsTogether (std::index_sequence<K...>, FMVoiceRun::Operators* const* shared,
                                                    const Steps* steps, int first, int length, const GroupOutputs& out) noexcept
        {
            FMVoiceRun::Operators operators[] { *shared[K]... };

            // The outputs go to the stack first, where one index reaches every voice's.
            float left[sizeof...(K)][chunkLength], right[sizeof...(K)][chunkLength];

            for (int j = 0; j < length; ++j)
            {
                (operators[K].step (steps[K][j]), ...);
                ((left[K][j] = operators[K].outputLeft, right[K][j] = operators[K].outputRight), ...);
            }

            ((*shared[K] = operators[K]), ...);

            for (int j = 0; j < length; ++j)
            {
                const auto at = (first + j) * out.stride;
                ((out.left[K][at] = left[K][j], out.right[K][at] = right[K][j]), ...);
            }
        }

        /** Renders samples start.. of every run in chunks, until the chunk in which
            one of them ends (that chunk completed, the ended ones holding their last
            outputs) or end is reached; returns the sample after the last one rendered.
            Each chunk first steps every run's envelopes on their own, then the
            operators of all the runs together. */
        template <size_t... K, typename... Runs>
        forcedinline int renderWhileAllSound (std::index_sequence<K...> voices, const GroupOutputs& out, int start, int end,
                                              Runs&... runs) noexcept
        {
            Steps steps[sizeof...(K)];
            FMVoiceRun::Operators* const operators[] { &runs.getOperators()... };

            for (int i = start; i < end;)
            {
                const auto length = std::min (chunkLength, end - i);
                const int stepped[] { stepEnvelopes (runs, steps[K], length)... };
                const auto together = std::min ({ stepped[K]... });

                stepOperatorsTogether (voices, operators, steps, i, together, out);

                if (together < length)
                {
                    (finishChunk (runs, steps[K], together, stepped[K], length, i, out.left[K], out.right[K], out.stride), ...);
                    return i + length;
                }

                i += length;
            }

            return end;
        }

        int renderGroupOfTwo (FMVoice* const* voices, const GroupOutputs& out, int start, int end) noexcept
        {
            FMVoiceRun first (*voices[0]), second (*voices[1]);
            return renderWhileAllSound (std::make_index_sequence<2>(), out, start, end, first, second);
        }

        int renderGroupOfThree (FMVoice* const* voices, const GroupOutputs& out, int start, int end) noexcept
        {
            FMVoiceRun first (*voices[0]), second (*voices[1]), third (*voices[2]);
            return renderWhileAllSound (std::make_index_sequence<3>(), out, start, end, first, second, third);
        }
    }

    void FMVoiceGroup::render (FMVoice* const* voices, int count, int numSamples, float* const* left, float* const* right,
                               int stride) noexcept
    {
        jassert (count >= 1 && count <= maxVoices);

        FMVoice* group[maxVoices] {};
        GroupOutputs out {};
        out.stride = stride;

        for (int k = 0; k < count; ++k)
        {
            jassert (! voices[k]->isFinished() && ! voices[k]->hasCharacterStage());
            group[k] = voices[k];
            out.left[k] = left[k];
            out.right[k] = right[k];
        }

        int done = 0;

        while (count >= 2 && done < numSamples)
        {
            done = count == 3 ? renderGroupOfThree (group, out, done, numSamples) : renderGroupOfTwo (group, out, done, numSamples);

            // The runs have written their voices back; a voice that has ended holds
            // its last outputs for the rest of the run and leaves the group.
            int kept = 0;

            for (int k = 0; k < count; ++k)
            {
                auto& voice = *group[k];
                const auto at = done * stride;

                if (voice.isFinished())
                {
                    if (done < numSamples)
                        voice.renderRun (numSamples - done, out.left[k] + at, out.right[k] + at, stride);

                    continue;
                }

                group[kept] = group[k];
                out.left[kept] = out.left[k];
                out.right[kept] = out.right[k];
                ++kept;
            }

            count = kept;
        }

        // A voice left on its own finishes the run as it would alone.
        if (count == 1 && done < numSamples)
            group[0]->renderRun (numSamples - done, out.left[0] + done * stride, out.right[0] + done * stride, stride);
    }
}
