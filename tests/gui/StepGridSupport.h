#pragma once

#include "GuiTestSupport.h"

#include <map>

namespace ORB
{
    namespace GuiTest
    {
        /** What the host hears from the processor: changes and gestures per parameter index. */
        struct HostRecorder : public juce::AudioProcessorListener
        {
            explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
            ~HostRecorder() override { processor.removeListener (this); }

            void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
            void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
            void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

            juce::AudioProcessor& processor;
            std::map<int, int> changes, begins, ends;
        };

        /** Changes and gestures of one value object of the pattern bank (no host sees them). */
        struct ObjectRecorder : public juce::AudioProcessorParameter::Listener
        {
            explicit ObjectRecorder (juce::AudioProcessorParameter& p) : object (p) { object.addListener (this); }
            ~ObjectRecorder() override { object.removeListener (this); }

            void parameterValueChanged (int, float) override { ++changes; }
            void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

            juce::AudioProcessorParameter& object;
            int changes = 0, begins = 0, ends = 0;
        };

        /** A left click at the centre of a button: press and release. */
        inline void click (juce::Component& target)
        {
            const auto centre = target.getLocalBounds().getCentre().toFloat();
            target.mouseDown (mouseEvent (target, centre, leftButton, centre, false));
            target.mouseUp (mouseEvent (target, centre, juce::ModifierKeys(), centre, false));
        }

        /** The parts of a drag on a bar, so a test can act between them. */
        inline void pressAndDrag (juce::Component& target, float upwards)
        {
            const auto centre = target.getLocalBounds().getCentre().toFloat();
            target.mouseDown (mouseEvent (target, centre, leftButton, centre, false));
            target.mouseDrag (mouseEvent (target, centre.translated (0.0f, -upwards), leftButton, centre, true));
        }

        inline void dragFurtherAndRelease (juce::Component& target, float upwards)
        {
            const auto centre = target.getLocalBounds().getCentre().toFloat();
            const auto end = centre.translated (0.0f, -upwards);
            target.mouseDrag (mouseEvent (target, end, leftButton, centre, true));
            target.mouseUp (mouseEvent (target, end, juce::ModifierKeys(), centre, true));
        }

        /** Runs the item of a menu (or of one of its submenus) with the given text. */
        inline bool choose (const juce::PopupMenu& menu, const juce::String& text)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            {
                if (it.getItem().text == text && it.getItem().action != nullptr)
                {
                    it.getItem().action();
                    return true;
                }
            }
            return false;
        }

        inline bool isTicked (const juce::PopupMenu& menu, const juce::String& text)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().text == text)
                    return it.getItem().isTicked;
            return false;
        }

        /** Whether the menu has an item of that text that can be chosen. */
        inline bool isEnabled (const juce::PopupMenu& menu, const juce::String& text)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().text == text)
                    return it.getItem().isEnabled;
            return false;
        }

        /** The step grid of an open editor, driven like a user with a host that plays. */
        class StepGridTest : public EditorTest
        {
        protected:
            void SetUp() override
            {
                EditorTest::SetUp();
                dispatchQueuedMessages();
            }

            ORB::TrackControls& row (int track) { return EditorInspector (*editor).getTrackControls (track); }
            juce::Slider& bar (int track, int step) { return row (track).getStepSlider (step); }
            juce::Button& stepButton (int track, int step) { return row (track).getStepButton (step); }

            void selectLane (Lane lane)
            {
                EditorInspector (*editor).getLaneSelector().selectLane (lane, juce::sendNotificationSync);
            }

            /** Clicks a pattern button; the host's next block switches, the timer rebinds. */
            void choosePattern (int pattern)
            {
                click (EditorInspector (*editor).getPatternButton (pattern));
                TestHost::runBlock (*active);
                editor->timerCallback();
            }

            static juce::String trackId (int track, const char* suffix)
            {
                return "ACTIVE TRACK " + juce::String (track + 1) + suffix;
            }

            int mask (int track) { return (int) TestHost::plain (*active, trackId (track, " MASK")); }
            int length (int track) { return (int) TestHost::plain (*active, trackId (track, " LENGTH")); }

            /** The object a step lane edits for (pattern, track, step), found apart from
                the lane's own step field. */
            juce::RangedAudioParameter& laneObject (Lane lane, int pattern, int track, int step)
            {
                if (lane == Lane::delay)
                    return active->getPatternModel().getBank().stepTime (pattern, track, step);

                if (lane == Lane::skip)
                    return active->getPatternModel().getBank().stepSkip (pattern, track, step);

                if (lane == Lane::repeats)
                    return active->getPatternModel().getBank().stepRepeats (pattern, track, step);

                if (lane == Lane::condition)
                    return active->getPatternModel().getBank().stepCondition (pattern, track, step);

                return active->getPatternModel().getBank().modulation (pattern, track, step, VoiceParams::index (Lanes::parameterOf (lane)));
            }

            /** The processor the editor shows (the fixture's, unless a test opens another). */
            ORBDrumAudioProcessor* active = &processor;
        };
    }
}
