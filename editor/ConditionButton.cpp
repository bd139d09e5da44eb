#include "editor/ConditionButton.h"
#include "editor/DrumTrackButton.h"
#include "base/StepCondition.h"
#include "editor/OwnLookMenu.h"
#include "look/EmbeddedTypeface.h"
#include "look/Palette.h"

namespace ORB
{
    namespace
    {
        // Suffixes 1 to 3 have their own entries and everything above shares entry 0, so 3 gives
        // "3rd" and 4 gives "4th". This holds up to 20; n must not be negative.
        juce::String ordinal (int n)
        {
            static const char* const suffixes[] { "th", "st", "nd", "rd" };
            return juce::String (n) + suffixes[n <= 3 ? n : 0];
        }
    }

    ConditionButton::ConditionButton()
        : juce::Button ({})
    {
        setWantsKeyboardFocus (true);
    }

    ConditionButton::~ConditionButton() = default;

    void ConditionButton::bind (EditOperations& edits, const ModelValue& value)
    {
        if (attachment != nullptr && attachment->getValue() == value)
            return;

        // The old binding is released before the new one is made, so two never drive the button at
        // once.
        attachment.reset();
        attachment = std::make_unique<EditAttachment> (edits, value, [this] (float plain) {
            condition = juce::roundToInt (plain);
            repaint();
        });
        // Sets the condition from the newly bound value at once; until then the button still holds
        // the previous step's.
        attachment->sendInitialUpdate();
    }

    juce::String ConditionButton::shortText (int c)
    {
        switch (c)
        {
            case StepCondition::always: return {};
            case StepCondition::first: return "1st";
            case StepCondition::notFirst: return "!1st";
            case StepCondition::fill: return "fill";
            case StepCondition::notFill: return "!fill";
            default: break;
        }

        // The conditions left over are cycles, which use their StepCondition name as the label.
        return StepCondition::name (c);
    }

    juce::String ConditionButton::description (int c)
    {
        switch (c)
        {
            case StepCondition::always: return "always";
            case StepCondition::first: return "on the first pass";
            case StepCondition::notFirst: return "not on the first pass";
            case StepCondition::fill: return "only during a fill";
            case StepCondition::notFill: return "except during a fill";
            default: break;
        }

        const auto cycle = StepCondition::cycleOf (c);
        // A cycle with a = 2 and b = 3 reads "on the 2nd of every 3 passes".
        return "on the " + ordinal (cycle.a) + " of every " + juce::String (cycle.b) + " passes";
    }

    juce::PopupMenu ConditionButton::createMenu()
    {
        // The menu is shown asynchronously and may still be open when the button is deleted. The
        // item callbacks therefore capture only this guard and the condition; the raw this is used
        // just while the menu is being built.
        const juce::Component::SafePointer<ConditionButton> guard (this);
        auto item = [this, guard] (juce::PopupMenu& menu, int c, const juce::String& itemText) {
            menu.addItem (itemText, true, condition == c, [guard, c] {
                if (guard != nullptr)
                    guard->choose (c);
            });
        };

        juce::PopupMenu menu;
        item (menu, StepCondition::always, "Always");
        item (menu, StepCondition::first, "First pass");
        item (menu, StepCondition::notFirst, "Not the first pass");
        item (menu, StepCondition::fill, "Fill");
        item (menu, StepCondition::notFill, "Not during a fill");
        menu.addSeparator();

        for (int b = StepCondition::minimumCycle; b <= StepCondition::maximumCycle; ++b)
        {
            // One submenu per cycle length b, with an entry for each pass a from 1 to b: length 3
            // offers passes 1, 2 and 3.
            juce::PopupMenu cycles;
            for (int a = 1; a <= b; ++a)
                item (cycles, StepCondition::cycle (a, b), StepCondition::name (StepCondition::cycle (a, b)));

            // Ticks the submenu that holds the current condition, so the choice can be found
            // without opening each one.
            const auto current = StepCondition::cycleOf (condition).b == b;
            menu.addSubMenu ("Every " + juce::String (b) + " passes", cycles, true, nullptr, current);
        }

        return menu;
    }

    // Does nothing while unbound. The condition member isn't set here, as the attachment's
    // callback does that.
    void ConditionButton::choose (int newCondition)
    {
        if (attachment != nullptr)
            attachment->setValueAsCompleteGesture ((float) newCondition);
    }

    void ConditionButton::clicked()
    {
        OwnLookMenu::show (*this, createMenu(), juce::PopupMenu::Options().withTargetComponent (this));
    }

    void ConditionButton::setGateOn (bool gate)
    {
        // Repaints only on a real change, so the window may call this repeatedly at little cost.
        if (std::exchange (gateOn, gate) != gate)
            repaint();
    }

    juce::String ConditionButton::getTooltip()
    {
        return "Step " + juce::String (stepIndex + 1) + ": " + description (condition);
    }

    void ConditionButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
    {
        // As a step of the gates lane: dim beyond the track's length or while held,
        // with the condition written in it. A step whose gate is off has the thinner
        // outline of the bars, so it shows that it is silent whatever its condition.
        const auto colour = beyondLength || shouldDrawButtonAsDown ? Palette::dusk : Palette::nearBlack;
        const auto bounds = getLocalBounds();
        const auto thickness = gateOn ? DrumTrackButton::outlineThickness (getWidth()) : getWidth() * 3 / 32;

        g.setColour (colour);
        g.drawRect (bounds, thickness);

        if (const auto label = shortText (condition); label.isNotEmpty())
        {
            // As tall as the step allows: narrowed a little first, then made smaller
            // only as far as it must be, so "!fill" and "!1st" read at the smallest
            // window too (squeezing alone made them thin and faint there).
            // (The typeface's line is about 1.4 times its letters' height: a line as tall
            // as 0.6 of the step has letters about a third of it.)
            const auto inside = bounds.reduced (thickness, thickness);
            auto font = EmbeddedTypeface::font ((float) getHeight() * 0.6f);
            const auto room = (float) inside.getWidth();
            if (const auto width = font.getStringWidthFloat (label); width > room)
            {
                constexpr float narrowest = 0.72f;
                font.setHorizontalScale (juce::jmax (narrowest, room / width));
                if (const auto narrowed = font.getStringWidthFloat (label); narrowed > room)
                    font = font.withHeight (font.getHeight() * room / narrowed);
            }

            g.setFont (font);
            g.drawText (label, inside, juce::Justification::centred, false);
        }

        if (playing)
        {
            g.setColour (Palette::offWhite);
            g.drawRect (bounds, thickness);
        }
    }
}
