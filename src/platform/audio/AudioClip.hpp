#pragma once
// Named audio clips. Every recipe in content/sounds/ becomes one clip named after its file; the
// length is known at once, the samples are made the first time the desktop output asks for them.
#include "platform/audio/SoundRecipe.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tb {

class AudioClip {
public:
    AudioClip(std::string name, SoundRecipe recipe);

    const std::string& name() const { return name_; }
    float length() const { return recipe_.length; }
    bool loopable() const { return recipe_.loop; }
    int sampleRate() const { return SoundRecipe::kSampleRate; }
    const SoundRecipe& recipe() const { return recipe_; }
    // Mono 16-bit PCM, synthesized on first use.
    const std::vector<int16_t>& samples() const;

private:
    std::string name_;
    SoundRecipe recipe_;
    mutable std::once_flag made_;
    mutable std::vector<int16_t> samples_;
};

class AudioClips {
public:
    // Reads every *.json in `dir` (sorted by name). A broken recipe throws ContentError naming
    // the file, the place and the reason; nothing is replaced then. A missing folder is no error.
    static void loadDirectory(const std::string& dir);
    // Loads the current content folder's sounds once (see ensureLoaded), then finds `name`.
    // On failure returns null and sets `error` to why (unknown sound, broken recipe).
    static std::shared_ptr<const AudioClip> findOrLoad(const std::string& name, std::string& error);
    // Loads content/sounds/ of the current content library (or the source tree) unless a folder
    // was loaded already. Throws ContentError for a broken recipe.
    static void ensureLoaded();
    // Adds or replaces one clip (tests, generated sounds).
    static std::shared_ptr<const AudioClip> add(const std::string& name, SoundRecipe recipe);
    // Holders keep a replaced clip alive until they let go of it.
    static std::shared_ptr<const AudioClip> find(const std::string& name);
    static std::vector<std::string> names();
    static void clear();
    // The folder last loaded, empty when none.
    static const std::string& loadedFrom();
};

}  // namespace tb
