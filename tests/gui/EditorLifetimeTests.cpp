#include "GuiTestSupport.h"

#include <thread>

#if defined(__SANITIZE_ADDRESS__)
 #define SABRO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define SABRO_ADDRESS_SANITIZER 1
 #endif
#endif

#if SABRO_ADDRESS_SANITIZER
 #include <sanitizer/allocator_interface.h>
#else
 #include <malloc.h>
#endif

using namespace ORB;

namespace
{
    /** Bytes the process has allocated and not freed. */
    size_t heapInUse()
    {
#if SABRO_ADDRESS_SANITIZER
        // The sanitizer's allocator replaces the C library's, whose statistics then read zero.
        return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
        size_t used = 0;
        _HEAPINFO entry {};
        while (_heapwalk (&entry) == _HEAPOK)
            if (entry._useflag == _USEDENTRY)
                used += entry._size;
        return used;
#else
        return mallinfo2().uordblks;
#endif
    }

    /** Plays blocks on a thread of its own until stopped, switching patterns as it goes. */
    class AudioThread
    {
    public:
        explicit AudioThread (ORBDrumAudioProcessor& p) : processor (p)
        {
            processor.prepareToPlay (48000.0, 256);
            thread = std::thread ([this] {
                juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
                juce::MidiBuffer midi;

                while (! stop.load())
                {
                    processor.processBlock (buffer, midi);
                    finite = finite && std::isfinite (buffer.getSample (0, 0));
                    blocks.fetch_add (1);
                }
            });
        }

        ~AudioThread()
        {
            stop.store (true);
            thread.join();
        }

        ORBDrumAudioProcessor& processor;
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };
        bool finite = true;
        std::thread thread;
    };

    void openAndClose (ORBDrumAudioProcessor& processor, int i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (processor.getActiveEditor(), editor.get());

        // What a user or host does meanwhile: automation, a pattern change, a copy.
        TestHost::setPlain (processor, "VOICE1 LEVEL", (float) (i % 10) / 10.0f);
        TestHost::setPlain (processor, "PATTERN", (float) (i % 3));
        processor.getEdits().copyVoice (i % 6);

        // Every lane in turn binds and releases the step grid's attachments.
        if (auto* window = dynamic_cast<ORBDrumAudioProcessorEditor*> (editor.get()))
            EditorInspector (*window).getLaneSelector().selectLane (Lanes::all[(size_t) (i % Lanes::count)], juce::sendNotificationSync);

        if (auto* timer = dynamic_cast<juce::Timer*> (editor.get()))
            timer->timerCallback();

        GuiTest::dispatchQueuedMessages();
        processor.getPatternModel().deliverPendingParameterChanges();
        editor.reset();
        GuiTest::dispatchQueuedMessages();
    }
}

TEST (EditorLifetime, OpeningAndClosingAHundredTimesWhileAudioRunsNeitherLeaksNorCrashes)
{
    ORBDrumAudioProcessor processor;
    AudioThread audio (processor);

    // Two rounds through every lane first, so caches that fill once (typefaces,
    // glyphs of every lane's labels) are full.
    for (int i = 0; i < 2 * Lanes::count; ++i)
        openAndClose (processor, i);

    const auto before = heapInUse();
    ASSERT_GT (before, 0u) << "the heap cannot be measured here";

    for (int i = 0; i < 100; ++i)
        openAndClose (processor, i);

    const auto after = heapInUse();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // One editor holds far more than this; a hundred leaked ones would hold megabytes.
    EXPECT_LT (after, before + 256 * 1024) << "heap grew from " << before << " to " << after;

    audio.stop.store (true);
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_TRUE (audio.finite);
}
