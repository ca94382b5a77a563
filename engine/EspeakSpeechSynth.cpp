/*
 * Collects what espeak-ng speaks in a local buffer, then appends it to the caller's samples,
 * copied as it is when the rates match and converted otherwise. The library is started by the
 * first call that needs it, and the outcome is kept for the whole process. Conversion touches only
 * local data, so it runs after the lock is released and other speakers need not wait for it.
 */
#include "engine/EspeakSpeechSynth.h"

#include <espeak-ng/speak_lib.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
std::mutex g_espeak;
int g_espeakRateHz = 0;  // 0: not initialised; -1: failed
// Points at the buffer of the synthesis in progress and is null outside one, when arriving samples
// are dropped.
std::vector<short> *g_collect = nullptr;

// Called with a null pointer when a synthesis ends, hence the check. Answering 0 lets the
// synthesis go on; 1 would abort it.
int Collect(short *samples, int count, espeak_EVENT *)
{
    if (samples && count > 0 && g_collect)
        g_collect->insert(g_collect->end(), samples, samples + count);
    return 0;
}

// Under g_espeak.
bool Initialise()
{
    // A failed start is stored as -1, so it is not tried again in this process.
    if (g_espeakRateHz == 0) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        g_espeakRateHz = rate > 0 ? rate : -1;
        if (rate > 0)
            espeak_SetSynthCallback(Collect);
    }
    return g_espeakRateHz > 0;
}
}  // namespace

EspeakSpeechSynth::EspeakSpeechSynth() = default;

bool EspeakSpeechSynth::Available(std::string &error)
{
    std::lock_guard lock(g_espeak);
    if (Initialise())
        return true;
    error = "the speech synthesiser espeak-ng cannot be started (is espeak-ng-data installed?)";
    return false;
}

bool EspeakSpeechSynth::SetVoice(const std::string &name, std::string &error)
{
    std::lock_guard lock(g_espeak);
    if (!Initialise()) {
        error = "the speech synthesiser espeak-ng cannot be started (is espeak-ng-data installed?)";
        return false;
    }
    // _voice changes only once the library has accepted the name, so a refused name leaves the
    // earlier voice in use.
    if (name.empty() || espeak_SetVoiceByName(name.c_str()) != EE_OK) {
        error = "the voice '" + name + "' is not installed (espeak-ng --voices lists the voices)";
        return false;
    }
    _voice = name;
    return true;
}

bool EspeakSpeechSynth::Speak(const std::string &utf8Text, int rateHz, std::vector<int16_t> &mono, std::string &error)
{
    std::vector<short> raw;
    int sourceRateHz = 0;
    {
        std::lock_guard lock(g_espeak);
        if (!Initialise()) {
            error = "the speech synthesiser espeak-ng cannot be started (is espeak-ng-data installed?)";
            return false;
        }
        if (espeak_SetVoiceByName(_voice.c_str()) != EE_OK) {
            error = "the voice '" + _voice + "' is not installed";
            return false;
        }
        espeak_SetParameter(espeakRATE, std::clamp(_wpm, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
        g_collect = &raw;
        // The size counts the closing zero byte, hence the + 1.
        const espeak_ERROR result = espeak_Synth(utf8Text.c_str(), utf8Text.size() + 1, 0, POS_CHARACTER, 0,
                                                 espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        // Cleared before any return below, since raw is gone once Speak ends.
        g_collect = nullptr;
        sourceRateHz = g_espeakRateHz;
        if (result != EE_OK) {
            error = "espeak-ng could not speak '" + utf8Text + "'";
            return false;
        }
    }
    // A text that yields no samples is a success and leaves mono unchanged.
    if (raw.empty())
        return true;
    if (sourceRateHz == rateHz) {
        mono.insert(mono.end(), raw.begin(), raw.end());
        return true;
    }
    std::vector<float> in(raw.size());
    src_short_to_float_array(raw.data(), in.data(), static_cast<int>(raw.size()));
    const double ratio = double(rateHz) / double(sourceRateHz);
    // The 64 extra frames leave room for rounding: 22050 samples going to 44100 Hz get 44100 + 64.
    // Only output_frames_gen of them are kept.
    std::vector<float> out(static_cast<std::size_t>(std::ceil(double(raw.size()) * ratio)) + 64);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    const int rc = src_simple(&data, SRC_SINC_FASTEST, 1);
    if (rc != 0) {
        error = std::string("resampling the speech failed: ") + src_strerror(rc);
        return false;
    }
    const std::size_t start = mono.size();
    mono.resize(start + static_cast<std::size_t>(data.output_frames_gen));
    src_float_to_short_array(out.data(), reinterpret_cast<short *>(mono.data() + start),
                             static_cast<int>(data.output_frames_gen));
    return true;
}
