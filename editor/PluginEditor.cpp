/*
 * Runs the drum machine's window: it holds the controls, paints what lies beneath them and keeps
 * both in step with the model. Undo, clipboard actions, settings and pattern choices go out
 * through EditOperations. Changes come back through the pattern attachment, the undo history, the
 * loaded kit and a timer that reads the processor's window feed. The selected lane and pattern
 * meet in refreshLanes, which binds the track rows again. Layout and painting both take their
 * areas from LayoutTable through a DesignSpace, so controls and painted captions stay aligned when
 * the window is resized.
 */
#include "editor/PluginEditor.h"
#include "editor/LayoutTable.h"
#include "editor/MidiLearnMenu.h"
#include "editor/OwnLookMenu.h"
#include "base/HandOverPoints.h"
#include "patterns/PatternMidiFile.h"
#include "look/LookResources.h"
#include "look/Palette.h"
#include "base/ParameterIds.h"
#include "plugin/OneShot.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    namespace
    {
        // Slot v holds the controls made for voice v, with that voice's choke group setting. The
        // rest of the window indexes the array by voice and relies on this.
        std::array<std::unique_ptr<ORB::VoiceControls>, Sequencer::numTracks>
        makeVoices (ORBDrumAudioProcessor& processor, KiruneLookAndFeel& look, juce::LookAndFeel& menuLook)
        {
            std::array<std::unique_ptr<ORB::VoiceControls>, Sequencer::numTracks> voices;

            for (int v = 0; v < (int) voices.size(); ++v)
                voices[(size_t) v] = std::make_unique<ORB::VoiceControls> (v, processor.getValueTreeState(), processor.getEdits(),
                                                                           processor.getSettings().getChokeGroupSetting (v),
                                                                           look, menuLook, look.makeFont (20.0f));

            return voices;
        }

        std::array<std::unique_ptr<ORB::TrackControls>, Sequencer::numTracks>
        makeTracks (ORBDrumAudioProcessor& processor, const ORB::TrackControls::Looks& looks)
        {
            std::array<std::unique_ptr<ORB::TrackControls>, Sequencer::numTracks> tracks;

            for (int t = 0; t < (int) tracks.size(); ++t)
                tracks[(size_t) t] = std::make_unique<ORB::TrackControls> (t, processor, looks);

            return tracks;
        }

        // The letter follows the slot: p = 0 gives "A" and p = 15 gives "P". The button's text is
        // used again for its title, its tooltip and the name of the exported file.
        std::array<std::unique_ptr<ORB::PopupButton>, ORBDrumAudioProcessorEditor::numPatterns> makePatternButtons()
        {
            std::array<std::unique_ptr<ORB::PopupButton>, ORBDrumAudioProcessorEditor::numPatterns> buttons;

            for (int p = 0; p < (int) buttons.size(); ++p)
                buttons[(size_t) p] = std::make_unique<ORB::PopupButton> (juce::String::charToString ((juce::juce_wchar) ('A' + p)));

            return buttons;
        }

        /** Only one pattern button is ever on. */
        constexpr int patternRadioGroup = 3330;
    }

    // The two menu members take pointers to buttons inside voices and patternButtons, so those
    // arrays must be constructed before them, as must the looks handed to makeVoices and
    // makeTracks, and the footer before designHeight. C++ constructs members in the order the
    // class declares them, whatever the order of this list, so moving a declaration can break
    // this.
    ORBDrumAudioProcessorEditor::ORBDrumAudioProcessorEditor (ORBDrumAudioProcessor& p, const juce::File& presetFolder)
        : AudioProcessorEditor (p),
          drumProcessor (p),
          edits (p.getEdits()),
          feed (p.getWindowFeed()),
          standaloneAppLook (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone ? std::make_unique<StandaloneAppLookAndFeel>() : nullptr),
          logo (LookResources::createLogo (Palette::offWhite)),
          footer (ORB::EditorFooter::make (p, trackLook)),
          designHeight (footer != nullptr ? LayoutTable::standaloneDesignHeight : ORB::DesignSpace::height),
          presetManager (p, presetFolder),
          kitName (p.getEdits().getLoadedKit()),
          fillButton (p.getEngine().getFillSwitch()),
          voices (makeVoices (p, kiruneLook, hollowLook)),
          tracks (makeTracks (p, { trackLook, diceLook, clearLook, plusMinusLook })),
          patternButtons (makePatternButtons()),
          voiceMenus (voiceMenuButtons(), { [this] (int v) { edits.copyVoice (v); },
                                            [this] (int v) { edits.pasteVoice (v); },
                                            [this] (int v) { edits.clearVoice (v); } }),
          patternMenus (patternMenuButtons(), { [this] (int pattern) { edits.copyPattern (pattern); },
                                                [this] (int pattern) { edits.pastePattern (pattern); },
                                                [this] (int pattern) { edits.clearPattern (pattern); } }),
          chainStrip (p.getEdits())
    {
        // -1 stands for no step shown, so the first timer tick that finds a track on step 0 or
        // later sees a difference and marks it.
        cachedSteps.fill (-1);
        playingSteps.fill (-1);

        // A taller design keeps the widths and grows the heights in proportion.
        const auto scaledHeight = [this] (int height) {
            // With the taller design of 1000, a height of 474 becomes 474 * 1000 / 948 = 500.
            // Dividing by a double keeps the fraction until the rounding.
            return designHeight == ORB::DesignSpace::height ? height : juce::roundToInt (height * designHeight / (double) ORB::DesignSpace::height);
        };

        setResizeLimits (minimumWidth, scaledHeight (minimumHeight), maximumWidth, scaledHeight (maximumHeight));
        setResizable (true, true);
        getConstrainer()->setFixedAspectRatio (ORB::DesignSpace::aspectRatio (designHeight));
        // setSize calls resized() straight away, so whatever resized() touches must exist by now.
        // The controls do, as members; the pattern attachment, made further down, must not be used
        // there.
        setSize (initialWidth, scaledHeight (initialHeight));
        setWantsKeyboardFocus (false);

        // Every control without a look of its own goes through this look, set on the
        // window alone: in a plug-in the process is the host's, and other plug-ins in
        // it keep their default look. The Standalone app owns its process, and its own
        // dialogs, which are not inside this window, take its variant as the default.
        setLookAndFeel (&kiruneLook);
        if (standaloneAppLook != nullptr)
            juce::LookAndFeel::setDefaultLookAndFeel (standaloneAppLook.get());

        addChildComponent (presetManager);

        logoButton.onClick = [this] { presetManager.show(); };
        addAndMakeVisible (logoButton);
        kitName.onClick = [this] { presetManager.show(); };
        addAndMakeVisible (kitName);
        edits.getLoadedKit().addListener (this);

        swingSlider.setLookAndFeel (&trackLook);
        swingSlider.rightClickAction = [this] { showLearnMenu (swingSlider, MidiLearn::swingControl); };
        addAndMakeVisible (swingSlider);
        fillButton.setLookAndFeel (&trackLook);
        addAndMakeVisible (fillButton);
        settingsButton.createMenu = [this] { return createSettingsMenu(); };
        addAndMakeVisible (settingsButton);

        undoButton.onClick = [this] { edits.undo(); };
        redoButton.onClick = [this] { edits.redo(); };
        addAndMakeVisible (undoButton);
        addAndMakeVisible (redoButton);
        // Before the history is asked: a state the host restored while the window was
        // closed leaves the kit unknown.
        edits.followOutsideRestore();
        edits.getHistory().addChangeListener (this);
        // The history reports only changes made after the window started to listen, so the buttons
        // are brought up to date once by hand.
        refreshUndoButtons();

        for (int v = 0; v < Sequencer::numTracks; ++v)
        {
            auto& voice = *voices[(size_t) v];
            // A right click on a knob does two things: it points the step grid at the knob's
            // modulation lane, then opens the learn menu. The lane change arrives asynchronously,
            // so the menu does not wait for the grid.
            voice.onKnobRightClick = [this, v] (VoiceParam parameter) {
                laneSelector.selectLane (parameter);
                showLearnMenu (voices[(size_t) v]->getKnob (parameter), MidiLearn::knobControl (v, parameter));
            };
            voice.onCharacterRightClick = [this, v] (CharacterParam parameter) {
                showLearnMenu (voices[(size_t) v]->getCharacterControl (parameter), MidiLearn::characterControl (v, parameter));
            };
            voice.getMenuButton().onDragOut = [this, v] { dragVoiceOut (v); };
            // The captions of a voice are painted by the window, not by the voice's controls.
            // Turning the page therefore has to repaint the panel, or the captions of the page
            // before would stay.
            voice.onPageTurned = [this, v] { repaint (designSpace().toPixels (LayoutTable::voicePanel (v))); };
            voice.getMenuButton().setTooltip ("Voice " + juce::String (v + 1) + ": drag it onto a sampler or a track of the host to drop one hit as a WAV file; "
                                                                                "click for its filter and drive; right-click for Copy, Paste, Clear and its choke group.");
            voice.addTo (*this);

            for (int i = 0; i < VoiceControls::numKnobs; ++i)
                voice.getKnob (static_cast<VoiceParam> (i)).showValueIn (&valueBubble);

            // The filter mode is chosen in a box and has no knob, so its index is skipped; the
            // others show their value in the bubble.
            for (int i = 0; i < CharacterParams::count; ++i)
                if (i != CharacterParams::index (CharacterParam::filterMode))
                    voice.getCharacterKnob (static_cast<CharacterParam> (i)).showValueIn (&valueBubble);
        }

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            auto& track = tracks[(size_t) t];
            auto& speedBox = track->getSpeedBox();
            // The box is captured by reference. That holds because the track owns both the box
            // and, through it, this action, and t is copied, since the loop variable is gone when
            // the click comes.
            speedBox.rightClickAction = [this, &speedBox, t] { showLearnMenu (speedBox, MidiLearn::speedControl (t)); };
            track->addTo (*this);

            for (int k = 0; k < TrackControls::numSteps; ++k)
                track->getStepSlider (k).showValueIn (&valueBubble);
        }

        // The clipboard belongs to the processor's edit operations and not to the window, so it
        // may already hold a voice copied in an earlier window. Paste has to start out in the
        // matching state.
        voiceMenus.build (edits.hasVoiceClipboard());

        for (int i = 0; i < numPatterns; ++i)
        {
            auto& button = *patternButtons[(size_t) i];
            button.setTitle ("Pattern " + button.getButtonText());
            button.setTooltip ("Pattern " + button.getButtonText() + ": drag it onto a track of the host to drop it as MIDI. "
                                                                     "To hear the notes back at the voices' own tuning, choose \"Keep the voice's own tuning\" "
                                                                     "under the gear's \"MIDI notes on channels 1-6\".");
            button.onDragOut = [this, i] { dragPatternOut (i); };
            // JUCE applies a radio group among the children of one parent, so the id takes effect
            // once the buttons sit in this window. Another group of buttons in the window needs a
            // different id.
            button.setRadioGroupId (patternRadioGroup);
            button.setLookAndFeel (&trackLook);
            addAndMakeVisible (button);
        }

        patternMenus.build (edits.hasPatternClipboard());

        laneSelector.setTitle ("Step lane");
        laneSelector.setLookAndFeel (&trackLook);
        laneSelector.onChange = [this] { refreshLanes(); };
        addAndMakeVisible (laneSelector);

        // Asynchronous, so the grid is first bound once the message loop runs.
        laneSelector.selectLane (Lane::gates, juce::sendNotificationAsync);

        // The order of this list decides which pattern a click selects: the attachment takes a
        // button's position as the pattern number.
        std::vector<juce::Button*> patternChoices;
        for (auto& button : patternButtons)
            patternChoices.push_back (button.get());

        // The constructor sets the buttons to the selected pattern before onPatternChanged is
        // assigned below, so no lanes are bound from here. The first binding comes from the lane
        // box's notification.
        patternAttachment = std::make_unique<ORB::PatternAttachment> (edits, patternChoices, "PATTERN_LOAD");

        // The lanes follow a selection at once: a pattern chosen here is switched to
        // without waiting for an audio block, and a bar dragged right after the click
        // edits the pattern the letters show.
        patternAttachment->onPatternChanged = [this] {
            // The parameter can report a pattern the lanes already show, for instance after
            // refreshLanes has run for the same switch. Comparing with lanePattern saves binding
            // the rows a second time.
            if (edits.getModel().getSelectedPattern() != lanePattern)
                refreshLanes();
        };

        chainStrip.setLookAndFeel (&trackLook);
        addAndMakeVisible (chainStrip);

        if (footer != nullptr)
            footer->addTo (*this);

        // Above every control, the tooltips included.
        addChildComponent (valueBubble);

        // The layout done by setSize came before the controls were added and given their looks.
        // The size has not changed since, so JUCE would not call this by itself.
        resized();
        // Started last, since the callback uses the lanes, the buttons and the footer set up
        // above.
        startTimer (timerIntervalMs);
    }

    ORBDrumAudioProcessorEditor::~ORBDrumAudioProcessorEditor()
    {
        // The timer stops first, so that no tick reaches controls that are being taken apart.
        stopTimer();
        // Passing null only removes the key listener. The application's window can live on after
        // the editor and would otherwise keep a pointer to it.
        listenToWindowKeys (nullptr);
        edits.getHistory().removeChangeListener (this);
        edits.getLoadedKit().removeListener (this);

        // The bindings go before the buttons they listen to.
        patternAttachment.reset();

        // JUCE components hold a plain or weak reference to their look and do not own it. Clearing
        // it here means that no control refers to a look while the members are destroyed, in
        // whatever order the class declares them. A control given a look in the constructor needs
        // its line here too.
        laneSelector.setLookAndFeel (nullptr);
        chainStrip.setLookAndFeel (nullptr);
        swingSlider.setLookAndFeel (nullptr);
        fillButton.setLookAndFeel (nullptr);
        for (auto& button : patternButtons)
            button->setLookAndFeel (nullptr);

        setLookAndFeel (nullptr);
        // The default is put back only while it is still this window's look. If something else has
        // set another default since, that one is left in place.
        if (standaloneAppLook != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == standaloneAppLook.get())
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    //==============================================================================
    ORB::DesignSpace ORBDrumAudioProcessorEditor::designSpace()
    {
        // Built afresh from the current size at each call, so nothing has to be kept up to date on
        // a resize. The call also stores the horizontal offset in the member, which is why the
        // function is not const.
        const ORB::DesignSpace space (getWidth(), getHeight(), designHeight);
        horizontalOffset = space.getHorizontalOffset();
        return space;
    }

    std::vector<ORB::PopupButton*> ORBDrumAudioProcessorEditor::voiceMenuButtons()
    {
        std::vector<ORB::PopupButton*> buttons;
        for (auto& voice : voices)
            buttons.push_back (&voice->getMenuButton());
        return buttons;
    }

    std::vector<ORB::PopupButton*> ORBDrumAudioProcessorEditor::patternMenuButtons()
    {
        std::vector<ORB::PopupButton*> buttons;
        for (auto& button : patternButtons)
            buttons.push_back (button.get());
        return buttons;
    }

    //==============================================================================
    void ORBDrumAudioProcessorEditor::paint (juce::Graphics& g)
    {
        const auto space = designSpace();
        // The fill covers the whole window, so it comes first. The panels follow, and the numbers,
        // separators and captions come after them, since the panels would paint over them.
        g.fillAll (Palette::nearBlack);

        paintPanels (g, space);
        paintNumbers (g, space);
        paintSeparators (g, space);
        paintKnobLabels (g, space);
    }

    bool ORBDrumAudioProcessorEditor::needsPainting (const juce::Graphics& g, juce::Rectangle<float> area)
    {
        // A step or knob repaints a small part of the window; what lies outside it
        // is not laid out or drawn at all.
        return g.clipRegionIntersects (area.getSmallestIntegerContainer());
    }

    void ORBDrumAudioProcessorEditor::paintPanels (juce::Graphics& g, const ORB::DesignSpace& space)
    {
        const auto corner = space.toPaintLength (LayoutTable::panelCorner);

        g.setColour (Palette::offWhite);
        for (int v = 0; v < Sequencer::numTracks; ++v)
            if (const auto panel = space.toPaintArea (LayoutTable::voicePanel (v)); needsPainting (g, panel))
                g.fillRoundedRectangle (panel, corner);

        g.setColour (Palette::lavender);
        if (const auto panel = space.toPaintArea (LayoutTable::sequencerPanel()); needsPainting (g, panel))
            g.fillRoundedRectangle (panel, corner);

        // The logo may be null, and the window then goes without it. The placement keeps its
        // proportions and pushes it to the right edge of its area, centred in height.
        if (logo != nullptr && needsPainting (g, space.toPaintArea (LayoutTable::logo())))
            logo->drawWithin (g, space.toPaintArea (LayoutTable::logo()),
                              juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid, 1.0f);

        if (footer != nullptr)
            footer->paint (g, space, kiruneLook.makeFont (space.toPaintLength (LayoutTable::captionFontHeight)));
    }

    void ORBDrumAudioProcessorEditor::paintNumbers (juce::Graphics& g, const ORB::DesignSpace& space)
    {
        g.setColour (Palette::nearBlack);
        g.setFont (kiruneLook.makeFont (space.toPaintLength (LayoutTable::numberFontHeight)));

        for (int i = 0; i < Sequencer::numTracks; ++i)
        {
            const juce::String number (i + 1);
            // The same number is painted twice, on the voice's panel and at the head of its track
            // row, because voice i is played by track i.
            for (const auto area : { space.toPaintArea (LayoutTable::voiceNumber (i)), space.toPaintArea (LayoutTable::trackNumber (i)) })
                if (needsPainting (g, area))
                    g.drawText (number, area, juce::Justification::centred, false);
        }
    }

    void ORBDrumAudioProcessorEditor::paintSeparators (juce::Graphics& g, const ORB::DesignSpace& space)
    {
        // The dash is 314 / 97 of a design unit and the line is 314 long, so it holds 97 pieces.
        // The number is odd, so the line begins and ends with a dash: 49 dashes and 48 gaps.
        // Changing the separator's top or bottom means changing the dash as well.
        const auto dash = space.toPaintLength (LayoutTable::separatorDash);
        const float pattern[] { dash, dash };

        g.setColour (Palette::dusk);
        for (const auto x : LayoutTable::separatorX)
        {
            const juce::Line<float> line { space.toPaintPoint (x, LayoutTable::separatorTop), space.toPaintPoint (x, LayoutTable::separatorBottom) };
            // The line is vertical, so the rectangle around it has no width. Growing it by one
            // pixel on each side gives the clip test an area to meet.
            if (needsPainting (g, juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (1.0f)))
                g.drawDashedLine (line, pattern, 2, dash);
        }
    }

    void ORBDrumAudioProcessorEditor::paintKnobLabels (juce::Graphics& g, const ORB::DesignSpace& space)
    {
        // The frequency knobs are captioned by their labels, which show the frequency while they move.
        static constexpr VoiceParam captioned[] { VoiceParam::level, VoiceParam::pan, VoiceParam::ratio, VoiceParam::speed,
                                                  VoiceParam::wave, VoiceParam::feedback, VoiceParam::release1, VoiceParam::release2 };

        g.setColour (Palette::nearBlack);
        // Colour and font are set once here, for both pages; paintCharacterLabels draws with them
        // and sets none itself.
        g.setFont (kiruneLook.makeFont (space.toPaintLength (LayoutTable::captionFontHeight)));

        for (int v = 0; v < Sequencer::numTracks; ++v)
        {
            if (voices[(size_t) v]->showsCharacter())
            {
                // A voice shows one of its two pages at a time. The captions of the voice page are
                // skipped, as they would run through those of the filter and drive.
                paintCharacterLabels (g, space, v);
                continue;
            }

            for (const auto p : captioned)
                if (const auto area = space.toPaintArea (LayoutTable::knobCaption (v, p)); needsPainting (g, area))
                    g.drawText (VoiceParams::info (p).name, area, juce::Justification::centredTop, false);
        }
    }

    void ORBDrumAudioProcessorEditor::paintCharacterLabels (juce::Graphics& g, const ORB::DesignSpace& space, int v)
    {
        if (const auto area = space.toPaintArea (LayoutTable::filterModeCaption (v)); needsPainting (g, area))
            g.drawText (CharacterParams::info (CharacterParam::filterMode).name, area, juce::Justification::centredTop, false);

        for (const auto p : { CharacterParam::cutoff, CharacterParam::resonance, CharacterParam::envelopeAmount, CharacterParam::drive })
            if (const auto area = space.toPaintArea (LayoutTable::characterKnobCaption (v, p)); needsPainting (g, area))
                g.drawText (CharacterParams::info (p).name, area, juce::Justification::centredTop, false);
    }

    //==============================================================================
    void ORBDrumAudioProcessorEditor::resized()
    {
        const auto space = designSpace();

        // The preset browser covers the whole window and stays hidden until it is opened, so it is
        // kept at full size even while it cannot be seen.
        presetManager.setBounds (getLocalBounds());
        logoButton.setBounds (space.toPixels (LayoutTable::logo()));
        swingSlider.setBounds (space.toPixels (LayoutTable::swingSlider()));
        kitName.setBounds (space.toPixels (LayoutTable::kitName()));
        // The font is sized in pixels from the design height, so it has to be made again whenever
        // the window's scale changes. Painted text does the same on each paint.
        kitName.setFont (kiruneLook.makeFont (space.toPaintLength (LayoutTable::captionFontHeight)));
        fillButton.setBounds (space.toPixels (LayoutTable::fillButton()));
        settingsButton.setBounds (space.toPixels (LayoutTable::settingsButton()));
        undoButton.setBounds (space.toPixels (LayoutTable::undoButton()));
        redoButton.setBounds (space.toPixels (LayoutTable::redoButton()));
        laneSelector.setBounds (space.toPixels (LayoutTable::laneSelector()));

        for (int t = 0; t < Sequencer::numTracks; ++t)
            layoutTrackRow (t);

        for (int i = 0; i < numPatterns; ++i)
            patternButtons[(size_t) i]->setBounds (space.toPixels (LayoutTable::patternButton (i)));

        layoutVoiceColumns (space);
        chainStrip.setBounds (space.toPixels (LayoutTable::chainStrip()));

        if (footer != nullptr)
            footer->layout (space);

        // After the controls, beside whose new place it goes.
        valueBubble.setTextHeight (space.toPaintLength (LayoutTable::captionFontHeight));
    }

    void ORBDrumAudioProcessorEditor::layoutTrackRow (int track)
    {
        // Works out the design space itself, since showLane also calls this for a single row
        // outside a resize.
        tracks[(size_t) track]->layout (designSpace());
    }

    void ORBDrumAudioProcessorEditor::layoutVoiceColumns (const ORB::DesignSpace& space)
    {
        for (auto& voice : voices)
            voice->layout (space);
    }

    bool ORBDrumAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
    {
        using juce::ModifierKeys;
        const auto command = ModifierKeys::commandModifier;

        // JUCE compares the modifiers exactly, so this does not match when Shift is held as well,
        // and redo below gets its turn. The command modifier is Cmd on macOS and Ctrl elsewhere.
        // The key counts as handled even when there is nothing to undo.
        if (key == juce::KeyPress ('z', command, 0))
        {
            edits.undo();
            return true;
        }

        if (key == juce::KeyPress ('z', command | ModifierKeys::shiftModifier, 0) || key == juce::KeyPress ('y', command, 0))
        {
            edits.redo();
            return true;
        }

        // The footer is asked after undo and redo, so it cannot take those keys over. Without a
        // footer the remaining keys go back to the host.
        if (footer != nullptr && footer->keyPressed (key))
            return true;

        // Every other key belongs to the host (its transport, its shortcuts).
        return false;
    }

    bool ORBDrumAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
    {
        // A key that reached the window without passing through the editor.
        return keyPressed (key);
    }

    std::unique_ptr<juce::ComponentTraverser> ORBDrumAudioProcessorEditor::createKeyboardFocusTraverser()
    {
        // The system tells the window of its focus late and at its own moment; the
        // framework would then pick the first control and keep the keys from the host.
        struct WithoutDefault final : juce::KeyboardFocusTraverser
        {
            juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
        };

        return std::make_unique<WithoutDefault>();
    }

    void ORBDrumAudioProcessorEditor::parentHierarchyChanged()
    {
        // In an application that adds a footer, the editor is the window's content: its
        // keys are the application's.
        if (footer != nullptr)
            if (auto* window = getTopLevelComponent(); window != this)
                listenToWindowKeys (window);
    }

    void ORBDrumAudioProcessorEditor::listenToWindowKeys (juce::Component* window)
    {
        // The hierarchy can change several times under the same window. Returning here keeps the
        // listener registered as it is instead of taking it off and adding it again.
        if (keyWindow == window)
            return;

        if (keyWindow != nullptr)
            keyWindow->removeKeyListener (this);

        keyWindow = window;

        if (window != nullptr)
            window->addKeyListener (this);
    }

    juce::PopupMenu ORBDrumAudioProcessorEditor::createSettingsMenu()
    {
        const auto& settings = drumProcessor.getSettings();
        // Makes the action for a menu item. The setting and its normalised value are fixed while
        // the menu is built, and the write happens through edits when the item is chosen. The
        // two-way settings use 0 and 1.
        auto set = [this] (juce::RangedAudioParameter& setting, float normalisedValue) {
            return [this, &setting, normalisedValue] { edits.setValue (ModelValue::host (setting), normalisedValue); };
        };

        // Played back into this instrument, General MIDI drums on the pattern channel
        // would switch patterns instead of sounding: the drums, exported or played,
        // never share channel 10 with the pattern changes.
        const auto drumChannel = SequencerSettings::generalMidiDrumChannel;
        const auto drumsExported = settings.exportsGeneralMidiDrums();
        const auto drumsPlayed = settings.voicesPlayFromGeneralMidiDrums();
        // The rule works in both directions: drums in use block channel 10 for patterns, and
        // patterns on channel 10 block the drums. With patterns on channel 3 and drums played,
        // "Channel 10" is greyed out; with patterns on channel 10 and neither drum setting on,
        // both drum items are.
        const auto patternsOnDrumChannel = settings.getPatternChannel() == drumChannel;

        juce::PopupMenu channels;
        auto& channelSetting = settings.getPatternChannelSetting();
        // Channel 0 means that no channel selects patterns, and it is the lowest value of the
        // setting, hence 0 without a conversion.
        channels.addItem ("Off", true, settings.getPatternChannel() == 0, set (channelSetting, 0.0f));
        for (int channel = SequencerSettings::firstPatternChannel; channel <= SequencerSettings::lastPatternChannel; ++channel)
        {
            // A channel that is already chosen is not blocked. If a state holds both patterns and
            // drums on channel 10, its item stays enabled and ticked, and the user can leave the
            // clash from either menu.
            const auto blocked = channel == drumChannel && (drumsExported || drumsPlayed) && ! patternsOnDrumChannel;
            channels.addItem ("Channel " + juce::String (channel) + (blocked ? " (the General MIDI drums' channel)" : ""),
                              ! blocked, settings.getPatternChannel() == channel, set (channelSetting, settings.normalisedChannel (channel)));
        }

        juce::PopupMenu timing;
        auto& atOnce = settings.getChangeAtOnceSetting();
        timing.addItem ("At the next bar", true, ! settings.changesAtOnce(), set (atOnce, 0.0f));
        timing.addItem ("At once", true, settings.changesAtOnce(), set (atOnce, 1.0f));

        juce::PopupMenu notes;
        auto& generalMidi = settings.getGeneralMidiExportSetting();
        // Only switching the drums on is blocked. When they are already exported the item stays
        // enabled, so the tick is not shown on a greyed entry.
        const auto drumsBlocked = patternsOnDrumChannel && ! drumsExported;
        notes.addItem ("Channels 1-6, note 60", true, ! drumsExported, set (generalMidi, 0.0f));
        notes.addItem (juce::String ("General MIDI drums on channel 10") + (drumsBlocked ? " (channel 10 selects patterns)" : ""),
                       ! drumsBlocked, drumsExported, set (generalMidi, 1.0f));

        juce::PopupMenu voicesFrom;
        auto& playedDrums = settings.getGeneralMidiVoicesSetting();
        // Judged apart from the export, because the two drum settings are independent: with
        // patterns on channel 10 and drums exported but not played, this item is blocked and the
        // one above is not.
        const auto playedDrumsBlocked = patternsOnDrumChannel && ! drumsPlayed;
        voicesFrom.addItem ("Channels 1-6", true, ! drumsPlayed, set (playedDrums, 0.0f));
        voicesFrom.addItem (juce::String ("General MIDI drums on channel 10") + (playedDrumsBlocked ? " (channel 10 selects patterns)" : ""),
                            ! playedDrumsBlocked, drumsPlayed, set (playedDrums, 1.0f));

        juce::PopupMenu tuning;
        auto& ownTuning = settings.getOwnTuningSetting();
        tuning.addItem ("Tune the voice to the note", true, ! settings.notesKeepOwnTuning(), set (ownTuning, 0.0f));
        tuning.addItem ("Keep the voice's own tuning", true, settings.notesKeepOwnTuning(), set (ownTuning, 1.0f));

        juce::PopupMenu velocity;
        auto& velocitySetting = settings.getVelocitySetting();
        velocity.addItem ("Every note at the voice's level", true, ! settings.notesFollowVelocity(), set (velocitySetting, 0.0f));
        velocity.addItem ("Velocity sets the hit's level", true, settings.notesFollowVelocity(), set (velocitySetting, 1.0f));

        juce::PopupMenu menu;
        menu.addSectionHeader ("Notes 36-51 select patterns A-P");
        menu.addSubMenu ("Pattern changes from MIDI", channels);
        menu.addSubMenu ("Pattern changes take effect", timing);
        menu.addSeparator();
        menu.addSubMenu ("Patterns dragged out as MIDI", notes);
        menu.addSubMenu ("Play voices from", voicesFrom);
        menu.addSubMenu ("MIDI notes on channels 1-6", tuning);
        menu.addSubMenu ("MIDI note velocity", velocity);
        menu.addSeparator();

        // The hits go out with the notes chosen for the export, so one setting serves both.
        auto& sendHits = settings.getSendHitsSetting();
        // The item is a toggle: its action writes the opposite of the state read here. That state
        // is fixed when the menu is built, and the gear builds a new menu through createMenu.
        const auto sending = settings.sendsHitsAsMidi();
        menu.addItem ("Send hits as MIDI", true, sending, set (sendHits, sending ? 0.0f : 1.0f));
        return menu;
    }

    juce::PopupMenu ORBDrumAudioProcessorEditor::createLearnMenu (const juce::String& title, int control)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (title);
        MidiLearnMenu::addItems (menu, drumProcessor.getMidiLearn(), control);
        return menu;
    }

    void ORBDrumAudioProcessorEditor::showLearnMenu (juce::Component& target, int control)
    {
        // The control's accessible title heads the menu, so a control without a title gets an
        // empty header. The menu opens asynchronously beside the control and in its look.
        OwnLookMenu::show (target, createLearnMenu (target.getTitle(), control), juce::PopupMenu::Options().withTargetComponent (&target));
    }

    juce::File ORBDrumAudioProcessorEditor::writePatternFile (int pattern)
    {
        // The note layout comes from the same setting as the gear's export menu, read at the
        // moment of the drag. Changing it does not touch files already written.
        const auto notes = drumProcessor.getSettings().exportsGeneralMidiDrums() ? PatternMidiFile::NoteMap::generalMidiDrums
                                                                                 : PatternMidiFile::NoteMap::voiceChannels;
        const auto data = PatternMidiFile::write (PatternMidiFile::read (drumProcessor.getPatternModel(), pattern), notes);

        // The host may read the file after the drop, so it stays until the next drag of the pattern.
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Sabro Kirune MIDI");
        // The letter is part of the name, so patterns do not overwrite each other, while a second
        // drag of one pattern replaces its file.
        const auto file = folder.getChildFile ("Sabro Kirune pattern " + patternButtons[(size_t) pattern]->getButtonText() + ".mid");

        // createDirectory also succeeds when the folder is already there. A failure here or in the
        // write returns an empty File, which does not exist as a file, so dragPatternOut starts no
        // drag.
        if (! folder.createDirectory() || ! file.replaceWithData (data.getData(), data.getSize()))
            return {};

        return file;
    }

    void ORBDrumAudioProcessorEditor::dragPatternOut (int pattern)
    {
        // The file must be complete on disk before the drag begins, since the drop target is given
        // only its path.
        if (const auto file = writePatternFile (pattern); file.existsAsFile())
            juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, patternButtons[(size_t) pattern].get());
    }

    juce::File ORBDrumAudioProcessorEditor::writeVoiceFile (int voice)
    {
        // As a pattern's file: it stays until the next drag of the voice.
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Sabro Kirune one-shots");
        // Voices are counted from 1 in names that people see: voice 0 is written as "voice 1".
        const auto file = folder.getChildFile ("Sabro Kirune voice " + juce::String (voice + 1) + ".wav");

        // The hit is rendered anew for each drag, so the file follows the voice as it sounds now.
        // A failed write gives an empty File, and dragVoiceOut then does nothing.
        if (OneShot::write (drumProcessor, voice, OneShot::sampleRateOf (drumProcessor), file).failed())
            return {};

        return file;
    }

    void ORBDrumAudioProcessorEditor::dragVoiceOut (int voice)
    {
        if (const auto file = writeVoiceFile (voice); file.existsAsFile())
            juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, &voices[(size_t) voice]->getMenuButton());
    }

    void ORBDrumAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // The history is the only broadcaster this window registers with, so the sender need not
        // be checked.
        refreshUndoButtons();

        // Every step recorded, undone or redone may take the kit away from how it was
        // loaded, or back to it.
        edits.compareWithLoadedKit();
    }

    void ORBDrumAudioProcessorEditor::loadedKitChanged()
    {
        // Two places show the kit: its name beside the swing bar and the preset browser. Both are
        // updated even while the browser is hidden, so it is right when it opens.
        kitName.refresh();
        presetManager.showLoadedKit();
    }

    void ORBDrumAudioProcessorEditor::refreshUndoButtons()
    {
        auto& history = edits.getHistory();
        // An empty name tells the button that there is no step to undo or redo. The name is asked
        // for only after canUndo or canRedo has said yes.
        undoButton.showStep (history.canUndo() ? history.getUndoName() : juce::String());
        redoButton.showStep (history.canRedo() ? history.getRedoName() : juce::String());
    }

    //==============================================================================
    void ORBDrumAudioProcessorEditor::timerCallback()
    {
        if (footer != nullptr)
            footer->refresh();

        fillButton.refresh();
        // A relaxed load is enough: the bar number is only shown, and no other data is read on the
        // strength of it.
        chainStrip.showPlayingBar (feed.playingBar.load (std::memory_order_relaxed));

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            const auto step = feed.currentSteps[(size_t) t].load();

            // The track is touched only when its step has changed, so ticks between two steps
            // cause no repaint. The step is a snapshot: if the feed moves on by several steps
            // between ticks, the ones in between are not shown.
            if (step != cachedSteps[(size_t) t])
            {
                cachedSteps[(size_t) t] = step;
                setPlayingStep (t, step);
            }
        }

        // Each flag is taken down before the window acts on it, so a switch or a restore
        // that lands while the lanes are being bound raises it again for the next tick.
        if (feed.stateRestored.exchange (false))
        {
            // As in the constructor, the restore is followed up before the undo buttons ask the
            // history. Layout and a full repaint come too, since the restored state may show other
            // things than those the controls refresh by themselves.
            edits.followOutsideRestore();
            refreshLanes();
            resized();
            repaint();
            refreshUndoButtons();
        }

        // When both flags are up in one tick, the lanes are bound twice. The second time counts,
        // since the pending parameter changes have been delivered by then.
        if (feed.patternSwitched.exchange (false))
        {
            // The live values the switch set reach the buttons before the lanes are bound.
            edits.getModel().deliverPendingParameterChanges();
            refreshLanes();
        }
    }

    void ORBDrumAudioProcessorEditor::refreshLanes()
    {
        // The box holds its first lane from the start (only its notification waits for
        // the message loop), so it always names one.
        boundLane = laneSelector.getSelectedLane().value_or (Lane::gates);
        // Remembered so that onPatternChanged can tell whether the lanes already show the selected
        // pattern. It has to be set on each binding, or a later switch could be taken for one
        // already shown.
        lanePattern = edits.getModel().getSelectedPattern();
        HandOverPoints::reached ("window: binding lanes");

        for (int t = 0; t < Sequencer::numTracks; ++t)
            showLane (t, *boundLane);

        // The swing belongs to the pattern, so the slider is bound again along with the lanes. The
        // number is held within the 16 patterns: -1 would bind pattern 0, and 16 would bind
        // pattern 15.
        swingSlider.bind (edits, juce::jlimit (0, numPatterns - 1, lanePattern));
    }

    void ORBDrumAudioProcessorEditor::showLane (int track, Lane lane)
    {
        // The step values belong to one pattern: the one selected at this moment.
        const auto p = edits.getModel().getSelectedPattern();

        tracks[(size_t) track]->showLane (lane, p);
        // Only this row is laid out again, after the controls have taken on the new lane, so that
        // their bounds fit what the row now shows.
        layoutTrackRow (track);
    }

    void ORBDrumAudioProcessorEditor::setPlayingStep (int track, int step)
    {
        // The window keeps its own copy of the step and passes it on to the track, which does the
        // marking.
        playingSteps[(size_t) track] = step;
        tracks[(size_t) track]->setPlayingStep (step);
    }
}
