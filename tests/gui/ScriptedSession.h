/*
 * Plays a fixed list of user actions on the plugin's window, with one block of audio after each.
 * The constructor prepares the processor and builds the list but opens no window, so a caller
 * opens one before running a step. Each step finds its controls in the window open at that moment,
 * which lets the window be closed and reopened between steps. Edits travel from the control to the
 * processor, through the block, and back to the window as notifications and a timer tick. Steps
 * rely on what earlier ones left behind, so they are meant to run in order.
 */
#pragma once

#include "StepGridSupport.h"
#include "presets/UserPresetRow.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/TestPlayHead.h"

#include <functional>

namespace ORB
{
    namespace GuiTest
    {
        /** An editing session as a user makes it: clicks, drags, dice and clear, copy and
            paste between patterns and voices, preset loads and pattern switches, all
            through the window's controls while the host plays at 120 BPM.

            Each step is one thing the user does; after it the host plays a block, the
            message thread sends what the audio thread left pending and the window takes
            its timer tick. The window can be closed and opened again between steps.
            The randomisers start from a fixed seed, so a session always ends in the
            same state.
        */
        class ScriptedSession
        {
        public:
            /* The text names the step for whoever reports on it, counting tracks, steps and voices
               from 1. The action needs an open window, because it reaches for the editor without
               checking. */
            struct Step
            {
                const char* what;
                std::function<void()> action;
            };

            /* Keeps a reference to the processor, which has to outlive the session. */
            explicit ScriptedSession (ORBDrumAudioProcessor& p)
                : processor (p)
            {
                /* Seeded before any step can throw the dice; another seed would give other delays,
                   levels and gates, and so another final state. */
                processor.getEdits().getRandom() = EditRandom (20261213u);
                processor.setPlayHead (&playHead);
                /* The same block size is used in play(), so the processor gets blocks of the
                   length it was prepared for. */
                processor.prepareToPlay (48000.0, blockSize);
                buildSteps();
            }

            ~ScriptedSession()
            {
                /* The editor goes first, while the processor and the preset folder it was given
                   still exist. */
                closeWindow();
                /* The play head is a member of this session and the processor lives on, so it must
                   not keep the pointer. */
                processor.setPlayHead (nullptr);
            }

            void openWindow()
            {
                editor = std::make_unique<ORBDrumAudioProcessorEditor> (processor, documents.presetFolder());
                /* The window's own timer would tick at moments that depend on the machine. With it
                   stopped, ticks come from the calls here and in play(), at the same points in
                   each run. */
                editor->stopTimer();
                editor->setSize (1264, 948);
                dispatchQueuedMessages();
                /* One tick by hand brings the new window up to date before the first step uses it. */
                editor->timerCallback();
            }

            /* Does no harm when no window is open. Messages that the closing editor left in the
               queue are handled here, not in the middle of the next step. */
            void closeWindow()
            {
                editor.reset();
                dispatchQueuedMessages();
            }

            bool isWindowOpen() const noexcept { return editor != nullptr; }
            /* Needs an open window; isWindowOpen() tells. */
            ORBDrumAudioProcessorEditor& window() { return *editor; }

            const std::vector<Step>& getSteps() const noexcept { return steps; }

            /** Runs one step with the window open, then lets the host play on. */
            void run (size_t index)
            {
                /* The index is not checked and has to be below getSteps().size(). */
                steps[index].action();
                /* Some actions only post their click. Dispatching before play() makes sure the
                   block already hears the edit. */
                dispatchQueuedMessages();
                play();
            }

            /** A block at the host's tempo, the pending notifications and a timer tick. */
            void play()
            {
                /* 512 samples at 48000 Hz are about 10.7 ms, or some 0.02 of a beat at 120 BPM, so
                   a whole session covers little musical time. */
                juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
                playHead.advance (blockSize, 48000.0);
                /* Comes after the block, which is what may leave changes pending, and before the
                   tick, so the window redraws from parameters that are up to date. */
                processor.getPatternModel().deliverPendingParameterChanges();

                /* The host plays on with the window closed, so this may be called between closing
                   and opening. */
                if (editor != nullptr)
                    editor->timerCallback();

                dispatchQueuedMessages();
            }

        private:
            /* Tracks and voices count from 0 here, unlike in the steps' names. The reference
               belongs to the open editor and is not to be kept once the window closes. */
            ORB::TrackControls& row (int track) { return EditorInspector (*editor).getTrackControls (track); }
            ORB::VoiceControls& voice (int v) { return EditorInspector (*editor).getVoiceControls (v); }

            void lane (Lane which)
            {
                /* Notified at once rather than by a message, because the same step goes on to use
                   the sliders, dice or clear button of the lane just chosen. */
                EditorInspector (*editor).getLaneSelector().selectLane (which, juce::sendNotificationSync);
            }

            /* Runs the item's action directly, without opening the menu. An item that is missing
               or disabled is passed over in silence, so a "Paste" with nothing to paste would
               leave the step without effect. */
            static void choose (ORB::PopupButton& button, const juce::String& text)
            {
                for (juce::PopupMenu::MenuItemIterator it (button.menu); it.next();)
                    if (it.getItem().text == text && it.getItem().isEnabled)
                        it.getItem().action();
            }

            void drag (juce::Component& target, float from, float to)
            {
                /* Press and release are two calls, so the slider goes through a real drag from the
                   first position to the second. */
                pressAndDrag (target, from);
                dragFurtherAndRelease (target, to);
            }

            PresetManagerComponent& browser() { return EditorInspector (*editor).getPresetManager(); }

            /* Leaves the browser open on the wanted tab; the step that called it hides it again
               when done. */
            void showBrowserTab (bool user)
            {
                browser().show();
                (user ? browser().getUserButton() : browser().getFactoryButton()).triggerClick();
                /* The tab changes only once the posted click is handled, and the list is refreshed
                   after that, so a row looked up next belongs to the new tab. */
                dispatchQueuedMessages();
                browser().getList().updateContent();
            }

            /* The row has to be in view, as the list has no component for others; the steps use
               rows 0 and 8. User rows are expected to pass this cast too: "load user slot 1"
               fetches its row here. */
            FactoryPresetRow& presetRow (int index)
            {
                auto* found = dynamic_cast<FactoryPresetRow*> (browser().getList().getComponentForRowNumber (index));
                jassert (found != nullptr);
                return *found;
            }

            void buildSteps()
            {
                /* Order matters: the Paste steps use what an earlier Copy took, and "load user
                   slot 1" reads the file saved six steps before. The chosen lane also stays from
                   one step to the next, so steps that depend on a lane select it themselves. The
                   lambdas look up each control when they run, so none holds on to a part of a
                   closed window. */
                steps = {
                    { "click step 3 of track 1", [this] { click (row (0).getStepButton (2)); } },
                    { "click step 8 of track 2", [this] { click (row (1).getStepButton (7)); } },
                    { "click step 16 of track 6", [this] { click (row (5).getStepButton (15)); } },
                    { "turn voice 2's level", [this] { dragUp (voice (1).getKnob (VoiceParam::level), leftButton); } },
                    { "turn voice 5's start frequency", [this] { dragUp (voice (4).getKnob (VoiceParam::frequencyStart), leftButton); } },
                    { "mute voice 3", [this] { click (voice (2).getMuteButton()); } },
                    { "voice 6 to the FM algorithm", [this] { voice (5).getAlgorithmBox().setSelectedId (1, juce::sendNotificationSync); } },
                    { "shorten track 3", [this] { click (row (2).getMinusButton()); } },
                    { "shorten track 3 again", [this] { click (row (2).getMinusButton()); } },
                    { "lengthen track 3", [this] { click (row (2).getPlusButton()); } },
                    { "track 2 to x8", [this] { row (1).getSpeedBox().setSelectedId (9, juce::sendNotificationSync); } },
                    { "drag the delay of track 1 step 5", [this] { lane (Lane::delay); drag (row (0).getStepSlider (4), 5.0f, 12.0f); } },
                    { "throw the dice on track 2's delays", [this] { lane (Lane::delay); click (row (1).getDiceButton()); } },
                    { "throw the dice on track 3's delays", [this] { lane (Lane::delay); click (row (2).getDiceButton()); } },
                    { "clear track 2's delays", [this] { lane (Lane::delay); click (row (1).getClearButton()); } },
                    { "drag the level of track 2 step 2", [this] { lane (Lanes::modulationOf (VoiceParam::level)); drag (row (1).getStepSlider (1), 3.0f, 9.0f); } },
                    { "throw the dice on track 5's levels", [this] { lane (Lanes::modulationOf (VoiceParam::level)); click (row (4).getDiceButton()); } },
                    { "throw the dice on track 6's gates", [this] { lane (Lane::gates); click (row (5).getDiceButton()); } },
                    { "clear track 1's gates", [this] { lane (Lane::gates); click (row (0).getClearButton()); } },
                    { "copy pattern A, select pattern C", [this] { choose (EditorInspector (*editor).getPatternButton (0), "Copy"); click (EditorInspector (*editor).getPatternButton (2)); } },
                    { "paste into pattern C", [this] { choose (EditorInspector (*editor).getPatternButton (2), "Paste"); } },
                    { "click step 1 of track 4", [this] { lane (Lane::gates); click (row (3).getStepButton (0)); } },
                    { "copy voice 1, paste it on voice 4", [this] { choose (voice (0).getMenuButton(), "Copy"); choose (voice (3).getMenuButton(), "Paste"); } },
                    { "clear voice 2", [this] { choose (voice (1).getMenuButton(), "Clear"); } },
                    { "clear pattern B", [this] { choose (EditorInspector (*editor).getPatternButton (1), "Clear"); } },
                    { "paste into pattern P", [this] { choose (EditorInspector (*editor).getPatternButton (15), "Paste"); } },
                    { "drag the pan of track 4 step 9", [this] { lane (Lanes::modulationOf (VoiceParam::pan)); drag (row (3).getStepSlider (8), 4.0f, 15.0f); } },
                    { "save into user slot 1", [this] { showBrowserTab (true); saveButton (0).triggerClick(); dispatchQueuedMessages(); browser().hide(); } },
                    { "load the factory preset FMHouse", [this] { showBrowserTab (false); presetRow (8).getLoadButton().triggerClick(); dispatchQueuedMessages(); browser().hide(); } },
                    { "click step 2 of track 1", [this] { lane (Lane::gates); click (row (0).getStepButton (1)); } },
                    { "select pattern D", [this] { click (EditorInspector (*editor).getPatternButton (3)); } },
                    { "drag the skip of track 1 step 1", [this] { lane (Lane::skip); drag (row (0).getStepSlider (0), 6.0f, 10.0f); } },
                    { "turn voice 1's pan", [this] { dragUp (voice (0).getKnob (VoiceParam::pan), leftButton); } },
                    { "load user slot 1", [this] { showBrowserTab (true); presetRow (0).getLoadButton().triggerClick(); dispatchQueuedMessages(); browser().hide(); } },
                    { "select pattern B", [this] { click (EditorInspector (*editor).getPatternButton (1)); } },
                    { "click step 5 of track 5", [this] { lane (Lane::gates); click (row (4).getStepButton (4)); } },
                    { "throw the dice on track 4's gates", [this] { lane (Lane::gates); click (row (3).getDiceButton()); } },
                };
            }

            /* Needs the user tab showing, since a factory row fails the cast and has no save
               button to give. */
            juce::TextButton& saveButton (int index)
            {
                auto* found = dynamic_cast<UserPresetRow*> (&presetRow (index));
                jassert (found != nullptr);
                return found->getSaveButton();
            }

            static constexpr int blockSize = 512;

            ORBDrumAudioProcessor& processor;
            TestPlayHead playHead;
            /* Belongs to the session, not to the window, so a preset saved in one window can be
               loaded in the next. Declared before the editor, it is also destroyed after it. */
            ScopedTemporaryFolder documents;
            /* Null while the window is closed. */
            std::unique_ptr<ORBDrumAudioProcessorEditor> editor;
            std::vector<Step> steps;
        };
    }
}
