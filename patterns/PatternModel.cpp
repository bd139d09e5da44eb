#include "patterns/PatternModel.h"
#include "patterns/PatternTree.h"
#include "plugin/ParameterIds.h"
#include "plugin/PlainValueParameter.h"

namespace
{
    constexpr std::array<ModelValue::TrackValue, 3> trackValues { ModelValue::TrackValue::mask,
                                                                  ModelValue::TrackValue::speed,
                                                                  ModelValue::TrackValue::length };

    const Sequencer::TrackSetting& settingOf (ModelValue::TrackValue which) noexcept
    {
        switch (which)
        {
            case ModelValue::TrackValue::speed:   return Sequencer::speed;
            case ModelValue::TrackValue::length:  return Sequencer::length;
            case ModelValue::TrackValue::mask:    break;
        }

        return Sequencer::mask;
    }

    /** Host parameters hear of an edit inside a change gesture; the bank's objects,
        which no host sees, are simply set. */
    bool isHostParameter (const juce::RangedAudioParameter& object) noexcept
    {
        return object.getParameterIndex() >= 0;
    }

    /** The normalised value the object would hold after being set to it. */
    float snapped (const juce::RangedAudioParameter& object, float normalisedValue)
    {
        return object.convertTo0to1 (object.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));
    }

    juce::RangedAudioParameter& findParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier)
    {
        auto* parameter = parameters.getParameter (identifier);
        jassert (parameter != nullptr);
        return *parameter;
    }
}

PatternModel::PatternModel (juce::AudioProcessorValueTreeState& parameters)
    : selectedPattern (findParameter (parameters, ParameterIds::pattern))
{
    selectedPlain = PlainValueSource::of (selectedPattern);
    jassert (selectedPlain != nullptr);

    for (int t = 0; t < Sequencer::numTracks; ++t)
    {
        for (const auto which : trackValues)
        {
            auto& parameter = findParameter (parameters, ParameterIds::track (t + 1, settingOf (which).idSuffix));
            live[(size_t) t][(size_t) which] = &parameter;
            slots[(size_t) t][(size_t) which] = audioThreadChanges.add (parameter);
        }
    }

    selectedPatternSlot = audioThreadChanges.add (selectedPattern);
    audioThreadChanges.start();
}

PatternModel::~PatternModel() = default;

bool PatternModel::isPatternIndex (int pattern) noexcept
{
    return pattern >= 0 && pattern < Sequencer::numPatterns;
}

int PatternModel::getSelectedPattern() const noexcept
{
    return juce::jlimit (0, Sequencer::numPatterns - 1, (int) selectedPlain->load (std::memory_order_relaxed));
}

int PatternModel::getLivePattern() const noexcept
{
    const auto pattern = mirrored.load();
    return isPatternIndex (pattern) ? pattern : getSelectedPattern();
}

juce::RangedAudioParameter& PatternModel::liveParameter (int track, TrackValue which) const noexcept
{
    return *live[(size_t) track][(size_t) which];
}

//==============================================================================
bool PatternModel::followSelection() noexcept
{
    // -1 never equals a selected pattern, so a hand-over always reloads.
    const auto selected = selectedPlain->load (std::memory_order_relaxed);
    if (selected == (float) mirrored.load())
        return false;

    switchPattern ((int) selected);
    return true;
}

void PatternModel::selectFromAudioThread (int pattern) noexcept
{
    if (! isPatternIndex (pattern))
        return;

    audioThreadChanges.setValue (selectedPatternSlot, selectedPattern.convertTo0to1 ((float) pattern));
    switchPattern (pattern);
}

void PatternModel::switchPattern (int newPattern) noexcept
{
    // Runs on the audio thread: every value is set without notification here, and
    // the live parameters' listeners are told from the message thread. Nothing
    // listens to the bank's track settings.
    if (const auto old = mirrored.load(); isPatternIndex (old))
        for (int t = 0; t < Sequencer::numTracks; ++t)
            for (const auto which : trackValues)
                bankObject (ModelValue::trackSetting (old, t, which)).setValue (liveParameter (t, which).getValue());

    mirrored.store (newPattern);

    if (! isPatternIndex (newPattern))
        return;

    for (int t = 0; t < Sequencer::numTracks; ++t)
        for (const auto which : trackValues)
            audioThreadChanges.setValue (slots[(size_t) t][(size_t) which],
                                         bankObject (ModelValue::trackSetting (newPattern, t, which)).getValue());
}

void PatternModel::loadActiveTrackSettings (int pattern)
{
    if (! isPatternIndex (pattern))
        return;

    for (int t = 0; t < Sequencer::numTracks; ++t)
    {
        liveParameter (t, TrackValue::speed).setValueNotifyingHost (bank.speed (pattern, t).getValue());
        liveParameter (t, TrackValue::length).setValueNotifyingHost (bank.length (pattern, t).getValue());
    }
}

void PatternModel::storeActiveTrackSettings (int pattern)
{
    if (! isPatternIndex (pattern))
        return;

    for (int t = 0; t < Sequencer::numTracks; ++t)
    {
        bank.speed (pattern, t).setValueNotifyingHost (liveParameter (t, TrackValue::speed).getValue());
        bank.length (pattern, t).setValueNotifyingHost (liveParameter (t, TrackValue::length).getValue());
    }
}

void PatternModel::syncBank()
{
    const auto pattern = mirrored.load();
    if (! isPatternIndex (pattern))
        return;

    for (int t = 0; t < Sequencer::numTracks; ++t)
        bank.mask (pattern, t).setValue (liveParameter (t, TrackValue::mask).getValue());

    storeActiveTrackSettings (pattern);
}

//==============================================================================
ModelValue PatternModel::resolve (const ModelValue& value) const noexcept
{
    if (value.kind != ModelValue::Kind::liveTrackValue)
        return value;

    return ModelValue::trackSetting (getLivePattern(), value.track, value.trackValue);
}

bool PatternModel::isMirrored (const ModelValue& value) const noexcept
{
    return value.kind == ModelValue::Kind::trackValue && value.pattern == mirrored.load();
}

juce::RangedAudioParameter& PatternModel::bankObject (const ModelValue& value) const noexcept
{
    if (value.kind == ModelValue::Kind::trackValue)
    {
        switch (value.trackValue)
        {
            case TrackValue::speed:   return bank.speed (value.pattern, value.track);
            case TrackValue::length:  return bank.length (value.pattern, value.track);
            case TrackValue::mask:    break;
        }

        return bank.mask (value.pattern, value.track);
    }

    if (value.kind == ModelValue::Kind::patternSwing)
        return bank.swing (value.pattern);

    if (value.field == ModelValue::delayField)
        return bank.stepTime (value.pattern, value.track, value.step);

    if (value.field == ModelValue::skipField)
        return bank.stepSkip (value.pattern, value.track, value.step);

    return bank.modulation (value.pattern, value.track, value.step, value.field);
}

juce::RangedAudioParameter& PatternModel::objectFor (const ModelValue& value) const noexcept
{
    const auto resolved = resolve (value);

    if (resolved.kind == ModelValue::Kind::hostParameter)
        return *resolved.parameter;

    if (isMirrored (resolved))
        return liveParameter (resolved.track, resolved.trackValue);

    return bankObject (resolved);
}

float PatternModel::read (const ModelValue& value) const noexcept
{
    return objectFor (value).getValue();
}

void PatternModel::write (const ModelValue& value, float normalisedValue)
{
    const auto resolved = resolve (value);
    auto& object = objectFor (resolved);
    const auto target = snapped (object, normalisedValue);

    if (object.getValue() != target)
    {
        const auto gesture = isHostParameter (object);

        if (gesture)
            object.beginChangeGesture();

        object.setValueNotifyingHost (target);

        if (gesture)
            object.endChangeGesture();
    }

    // The bank's copy of the mirrored pattern stays in step with the live value.
    if (isMirrored (resolved))
        bankObject (resolved).setValue (target);
}

void PatternModel::writeDuringGesture (const ModelValue& value, float normalisedValue)
{
    const auto resolved = resolve (value);
    auto& object = objectFor (resolved);
    const auto target = snapped (object, normalisedValue);

    if (object.getValue() != target)
        object.setValueNotifyingHost (target);

    if (isMirrored (resolved))
        bankObject (resolved).setValue (target);
}

std::vector<ModelValue> PatternModel::valuesOfPattern (int pattern) const
{
    std::vector<ModelValue> values;
    values.reserve ((size_t) (1 + Sequencer::numTracks * (3 + Sequencer::numSteps * ModelValue::numStepFields)));
    values.push_back (ModelValue::swing (pattern));

    for (int t = 0; t < Sequencer::numTracks; ++t)
    {
        for (const auto which : trackValues)
            values.push_back (ModelValue::trackSetting (pattern, t, which));

        for (int s = 0; s < Sequencer::numSteps; ++s)
            for (int field = 0; field < ModelValue::numStepFields; ++field)
                values.push_back (ModelValue::stepValue (pattern, t, s, field));
    }

    return values;
}

//==============================================================================
void PatternModel::copyPatternToClipboard (int pattern, juce::ValueTree& clipboard)
{
    if (pattern == mirrored.load())
        syncBank();

    PatternTree::writePattern (bank, pattern, clipboard);
}

void PatternModel::pastePatternFromClipboard (int pattern, const juce::ValueTree& clipboard)
{
    PatternTree::readPattern (clipboard, bank, pattern);
}

void PatternModel::resetPattern (int pattern)
{
    bank.swing (pattern).setValueNotifyingHost (bank.swing (pattern).getDefaultValue());

    for (int t = 0; t < Sequencer::numTracks; ++t)
    {
        for (const auto which : trackValues)
        {
            auto& object = bankObject (ModelValue::trackSetting (pattern, t, which));
            object.setValueNotifyingHost (object.getDefaultValue());
        }

        for (int s = 0; s < Sequencer::numSteps; ++s)
            for (int k = 0; k < VoiceParams::count; ++k)
                bank.modulation (pattern, t, s, k).setValue (0.0f);
    }
}

void PatternModel::pastePattern (int pattern, const juce::ValueTree& clipboard)
{
    pastePatternFromClipboard (pattern, clipboard);

    if (pattern == mirrored.load())
        requestReload();
}

void PatternModel::clearPattern (int pattern)
{
    resetPattern (pattern);

    if (pattern == mirrored.load())
        requestReload();
}

void PatternModel::writePatternTree (juce::ValueTree& miscData) const
{
    PatternTree::write (bank, miscData);
}

void PatternModel::readPatternTree (const juce::ValueTree& miscData)
{
    PatternTree::read (miscData, bank);
}
