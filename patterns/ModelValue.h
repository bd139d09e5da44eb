#pragma once

#include "base/SequencerParameters.h"
#include "base/VoiceParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    /** One value a person can edit, named by what it is rather than by the object
        that holds it at the moment: a voice's knob, a pattern's track setting, or a
        step value of a pattern's track.

        A pattern's mask, speed or length lives in the live "ACTIVE TRACK" parameter
        while that pattern is mirrored and in the bank otherwise; a ModelValue names it
        either way, so an edit recorded now can be undone after a pattern switch.
    */
    struct ModelValue
    {
        /** The track settings a pattern keeps per track. */
        enum class TrackValue
        {
            mask,
            speed,
            length
        };

        /** Which of a step's fifteen values: the eleven modulation amounts in VoiceParam
            order, then the delay and the skip probability (the order of a saved step),
            then how often its hit repeats and its condition. */
        static constexpr int delayField = VoiceParams::count;
        static constexpr int skipField = VoiceParams::count + 1;
        static constexpr int repeatsField = VoiceParams::count + 2;
        static constexpr int conditionField = VoiceParams::count + 3;
        static constexpr int numStepFields = VoiceParams::count + 4;

        enum class Kind
        {
            hostParameter,
            trackValue,
            liveTrackValue,
            stepValue,
            patternSwing
        };

        Kind kind = Kind::hostParameter;
        juce::RangedAudioParameter* parameter = nullptr; // hostParameter
        int pattern = 0, track = 0, step = 0;
        TrackValue trackValue = TrackValue::mask; // trackValue, liveTrackValue
        int field = 0;                            // stepValue

        /** A host parameter that belongs to no pattern (a knob, a switch, the selected pattern). */
        static ModelValue host (juce::RangedAudioParameter& p)
        {
            ModelValue v;
            v.kind = Kind::hostParameter;
            v.parameter = &p;
            return v;
        }

        /** A track setting of a given pattern. */
        static ModelValue trackSetting (int pattern, int track, TrackValue which)
        {
            ModelValue v;
            v.kind = Kind::trackValue;
            v.pattern = pattern;
            v.track = track;
            v.trackValue = which;
            return v;
        }

        /** A track setting of whichever pattern the live parameters hold when the edit
            is made; the model turns it into a track value of that pattern. */
        static ModelValue liveTrackSetting (int track, TrackValue which)
        {
            auto v = ModelValue::trackSetting (0, track, which);
            v.kind = Kind::liveTrackValue;
            return v;
        }

        /** A pattern's swing. */
        static ModelValue swing (int pattern)
        {
            ModelValue v;
            v.kind = Kind::patternSwing;
            v.pattern = pattern;
            return v;
        }

        static ModelValue stepValue (int pattern, int track, int step, int field)
        {
            ModelValue v;
            v.kind = Kind::stepValue;
            v.pattern = pattern;
            v.track = track;
            v.step = step;
            v.field = field;
            return v;
        }

        bool operator== (const ModelValue& other) const noexcept
        {
            return kind == other.kind && parameter == other.parameter && pattern == other.pattern && track == other.track
                   && step == other.step && trackValue == other.trackValue && field == other.field;
        }

        bool operator!= (const ModelValue& other) const noexcept { return ! operator== (other); }
    };
}
