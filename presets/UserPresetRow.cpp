/*
 * Joins one row of the preset list to one slot file. Loading and saving work on the file first;
 * the processor's edits object is told only once the bytes are read or the file is written, and
 * the browser then gets a line of text. A typed name goes through the slot's file name and is read
 * back from there into the label. Opening the name editor also scrolls the enclosing list.
 */
#include "presets/UserPresetRow.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    UserPresetRow::UserPresetRow (ORBDrumAudioProcessor& p, const juce::File& presetFolder, int rowIndex)
        : FactoryPresetRow (p, rowIndex),
          slot (presetFolder, rowIndex + 1)
    {
        showDisplayName();
        getLabel().addListener (this);

        saveButton.setLookAndFeel (&saveLook);
        saveButton.onClick = [this] { save(); };
        addAndMakeVisible (saveButton);

        editButton.setLookAndFeel (&editLook);
        editButton.onClick = [this] { getLabel().showEditor(); };
        addAndMakeVisible (editButton);
    }

    UserPresetRow::~UserPresetRow()
    {
        // The label belongs to the base class and outlives this part of the object, so it must not
        // keep a pointer to this listener.
        getLabel().removeListener (this);
        editButton.setLookAndFeel (nullptr);
        saveButton.setLookAndFeel (nullptr);
    }

    void UserPresetRow::load()
    {
        const auto number = juce::String (slot.getSlotNumber());
        const auto name = slot.getDisplayName();

        // Opening an unused slot creates a zero-byte file, which read() refuses just as it does a
        // missing one; testing the size first gives that case its own message.
        if (slot.isOpen() && slot.getFile().existsAsFile() && slot.getFile().getSize() == 0)
            return tellBrowser ("Slot " + number + " (\"" + name + "\") is empty: save a kit into it first.");

        juce::MemoryBlock state;
        if (slot.read (state) && getProcessor().getEdits().loadState (state, name, slot.getSlotNumber()))
            return tellBrowser ("Loaded slot " + number + ", \"" + name + "\".");

        tellBrowser ("Slot " + number + " holds no kit that can be loaded.");
    }

    void UserPresetRow::save()
    {
        const auto number = juce::String (slot.getSlotNumber());

        if (! slot.save (getProcessor()))
            return tellBrowser ("Could not save into slot " + number + ".");

        // Reached only after the slot file was replaced, so a failed save leaves the record of the
        // loaded kit alone.
        getProcessor().getEdits().savedAs (slot.getSlotNumber(), slot.getDisplayName());
        tellBrowser ("Saved into slot " + number + " as \"" + slot.getDisplayName() + "\".");
    }

    bool UserPresetRow::isLoaded() const
    {
        return getProcessor().getEdits().getLoadedKit().isUserSlot (slot.getSlotNumber());
    }

    void UserPresetRow::showDisplayName()
    {
        // Without dontSendNotification the new text could call labelTextChanged, which calls this
        // method again.
        getLabel().setText (slot.getDisplayName(), juce::dontSendNotification);
    }

    void UserPresetRow::resized()
    {
        const auto w = getWidth();
        const auto h = getHeight();

        // Square buttons are laid out from the right edge, 5 pixels apart. With w = 480 and h =
        // 34, load starts at 421, save at 382 and edit at 343, and the label ends at 338.
        getLoadButton().setBounds (w - h - 25, 0, h, h);
        saveButton.setBounds (w - 2 * h - 30, 0, h, h);
        editButton.setBounds (w - 3 * h - 35, 0, h, h);
        getLabel().setBounds (20, 0, w - 3 * h - 60, h);
    }

    void UserPresetRow::labelTextChanged (juce::Label*)
    {
        // Whether the rename went through or was refused, the label shows what the
        // slot's file is now called.
        if (slot.rename (getLabel().getText()))
            getProcessor().getEdits().getLoadedKit().renameSlot (slot.getSlotNumber(), slot.getDisplayName());

        showDisplayName();
    }

    void UserPresetRow::editorShown (juce::Label*, juce::TextEditor&)
    {
        auto* list = findParentComponentOfClass<juce::ListBox>();

        if (list == nullptr)
            return;

        auto* viewport = list->getViewport();
        auto* content = viewport != nullptr ? viewport->getViewedComponent() : nullptr;

        if (content == nullptr)
            return;

        viewport->setViewPosition (viewport->getViewPositionX(),
                                   scrollPositionForEditing (getRow(), list->getRowHeight(),
                                                             content->getHeight(), viewport->getHeight()));
    }

    int UserPresetRow::scrollPositionForEditing (int row, int rowHeight, int contentHeight, int viewportHeight)
    {
        // With 34-pixel rows, 1088 of content and a 400-pixel view, row 8 gives 0.375 * 688 = 258,
        // under its top at 272. A 272-pixel view gives 306, which is cut to 272. Content shorter
        // than the view gives a negative value, raised to 0 below.
        const auto along = juce::roundToInt (row * 1.5 / UserPresetSlot::numSlots * (contentHeight - viewportHeight));

        // Below the row's top the row would leave the view: the position grows faster
        // than the row's own position only when the view is a few rows high.
        return juce::jmax (0, juce::jmin (along, row * rowHeight));
    }
}
