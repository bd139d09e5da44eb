#pragma once

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "support/EditorInspector.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace juce
{
    // The framework's own message dispatch; the tests hand out queued messages
    // without running an application loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace ORB
{
    /** A lane in a failure message, by its name in the lane box. */
    inline std::ostream& operator<< (std::ostream& out, Lane lane)
    {
        return out << Lanes::boxName (lane);
    }

    namespace GuiTest
    {
        /** Delivers every message already queued (asynchronous updates, async clicks). */
        inline void dispatchQueuedMessages()
        {
            // Under Wine a message just posted can take a moment to show up in the
            // queue, so the queue counts as empty only once it has stayed empty for
            // a few milliseconds.
            for (int i = 0, idleChecks = 0; i < 1000 && idleChecks < 3; ++i)
            {
                if (juce::dispatchNextMessageOnSystemQueue (true))
                {
                    idleChecks = 0;
                }
                else
                {
                    ++idleChecks;
                    juce::Thread::sleep (2);
                }
            }
        }

        /** The first component under root (itself included) with the given accessible title. */
        inline juce::Component* findByTitle (juce::Component& root, const juce::String& title)
        {
            if (root.getTitle() == title)
                return &root;

            for (auto* child : root.getChildren())
                if (auto* found = findByTitle (*child, title))
                    return found;

            return nullptr;
        }

        /** A mouse event on a component, with the given buttons (and keys) held. */
        inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                            juce::ModifierKeys buttons, juce::Point<float> downPosition, bool dragged,
                                            juce::Time now = juce::Time::getCurrentTime())
        {
            return { juce::Desktop::getInstance().getMainMouseSource(), position, buttons,
                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                     juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, 1, dragged };
        }

        /** A press at the centre, a drag 60 pixels up and a release, with one button. */
        inline void dragUp (juce::Component& target, juce::ModifierKeys button)
        {
            const auto centre = target.getLocalBounds().getCentre().toFloat();
            const auto up = centre.translated (0.0f, -60.0f);
            target.mouseDown (mouseEvent (target, centre, button, centre, false));
            target.mouseDrag (mouseEvent (target, up, button, centre, true));
            target.mouseUp (mouseEvent (target, up, juce::ModifierKeys(), centre, true));
        }

        inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
        inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

        /** A processor that has run one block, with an editor whose timer the test drives. */
        class EditorTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                TestHost::runBlock (processor);
                openEditor();
            }

            void TearDown() override
            {
                editor.reset();
                dispatchQueuedMessages();
            }

            /** The window, with its user preset slots in the given folder (the user's own by default). */
            void openEditor (const juce::File& presetFolder = UserPresetFolder::location())
            {
                editor = std::make_unique<ORBDrumAudioProcessorEditor> (processor, presetFolder);
                editor->stopTimer();
            }

            /** Gives the editor a window: screen readers see only components on the desktop. */
            void putOnDesktop()
            {
                editor->setVisible (true);
                editor->addToDesktop (0);
            }

            juce::Component& control (const juce::String& title)
            {
                auto* found = findByTitle (*editor, title);
                if (found == nullptr)
                    ADD_FAILURE() << "no control titled " << title;
                return found != nullptr ? *found : *editor;
            }

            ORBDrumAudioProcessor processor;
            std::unique_ptr<ORBDrumAudioProcessorEditor> editor;
        };
    }
}
