#pragma once

#include "presets/FactoryPresetRow.h"
#include "presets/UserPresetSlot.h"
#include "look/EditLookAndFeel.h"
#include "look/SaveLookAndFeel.h"

namespace ORB
{
    /** One row of the user preset list: slot row + 1 with its name, and buttons to
        load, save and rename it. The slot is opened (its file found or created) when
        the row is made, which the list does only for rows it shows.

        Typing a name that the slot refuses puts the slot's current name back. Loading
        and saving say in the browser what they did; an empty slot says it is empty.
    */
    class UserPresetRow : public FactoryPresetRow,
                          private juce::Label::Listener
    {
    public:
        UserPresetRow (ORBDrumAudioProcessor& processor, const juce::File& presetFolder, int row);
        ~UserPresetRow() override;

        const UserPresetSlot& getSlot() const noexcept { return slot; }

        juce::TextButton& getSaveButton() noexcept { return saveButton; }
        juce::TextButton& getEditButton() noexcept { return editButton; }

        void resized() override;
        bool isLoaded() const override;

        /** Where the enclosing list scrolls when this row's name editor opens: row ×
            1.5 / 32 of the scrollable height, which moves the list along with the row
            so that the rows below it come into view as well. It never goes below the
            row's own top: the list hands a row component that scrolls out of view to
            another row, and that would delete the editor that has just opened.
        */
        static int scrollPositionForEditing (int row, int rowHeight, int contentHeight, int viewportHeight);

    private:
        void load() override;
        void save();
        void showDisplayName();

        void labelTextChanged (juce::Label*) override;
        void editorShown (juce::Label*, juce::TextEditor&) override;

        UserPresetSlot slot;

        // Declared before the buttons, so they outlive them.
        SaveLookAndFeel saveLook;
        EditLookAndFeel editLook;

        juce::TextButton saveButton { "S" };
        juce::TextButton editButton { "E" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPresetRow)
    };
}
