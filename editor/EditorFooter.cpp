/*
 * Keeps one maker function for the whole process and calls it whenever a window asks for a footer.
 */
#include "editor/EditorFooter.h"

namespace ORB
{
    namespace
    {
        EditorFooter::Maker& currentMaker()
        {
            // Empty until setMaker() fills it, so make() returns nullptr before that.
            static EditorFooter::Maker maker;
            return maker;
        }
    }

    void EditorFooter::setMaker (Maker maker)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        currentMaker() = std::move (maker);
    }

    std::unique_ptr<EditorFooter> EditorFooter::make (ORBDrumAudioProcessor& processor, juce::LookAndFeel& controlLook)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        const auto& maker = currentMaker();
        return maker ? maker (processor, controlLook) : nullptr;
    }
}
