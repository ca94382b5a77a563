// The listening-file module's one entry: the table of ListeningModule::Api,
// filled from the code telvaro-cw links directly.

#include "engine/AudioFileSink.h"
#include "engine/EspeakSpeechSynth.h"
#include "material/ListeningModule.h"
#include "material/ListeningRender.h"

namespace {
int DefaultRateHz(const std::string &path)
{
    return AudioFileSink::DefaultRateHz(path);
}

std::unique_ptr<ISpeechSynth> MakeSpeech()
{
    return std::make_unique<EspeakSpeechSynth>();
}

ListeningRender::Result Run(ISpeechSynth *speech, const ListeningJob &job, ListeningModule::Render &render)
{
    ListeningRender renderer(speech);
    renderer.SetCancel(render.cancel);
    renderer.SetProgress(render.progress);
    const ListeningRender::Result result = renderer.Run(job, render.error);
    // The renderer ends with this call, so its file list is taken out here, whatever the result
    // was.
    render.files = renderer.Files();
    return result;
}

// Filled by position, so the order must match Api's members; static storage keeps the returned
// pointer valid while the module stays loaded.
const ListeningModule::Api kApi{ListeningModule::kVersion, &DefaultRateHz, &MakeSpeech, &Run};
}  // namespace

// C linkage leaves the name unmangled and default visibility exports it, so a lookup by name can
// find it.
extern "C" __attribute__((visibility("default"))) const ListeningModule::Api *telvaro_listening_api()
{
    return &kApi;
}
