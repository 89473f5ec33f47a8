#pragma once
// The player's language setting. It is stored under "Language" as a whole number, as the other
// settings are: 100 for the device's own language (what an absent key means too), 101 English,
// 102 German, 103 French, 104 Spanish, 105 Russian. A language added later takes the next number;
// the numbers never change meaning. A stored value the game does not know reads as the device's
// language.
#include <string>
#include <vector>

namespace LanguagePref {

inline const std::string KEY = "Language";
constexpr int kDevice = 100;

// The choices in the order the settings offer them: the device's language, then each language.
const std::vector<int>& choices();
// The language code of a choice ("de"); the device's language for kDevice.
std::string codeOf(int choice);
// The choice of a language code, kDevice for one the setting does not offer.
int choiceOf(const std::string& code);
// What the settings show for a choice: the language's own name, or "Device language".
std::string nameOf(int choice);

// The stored choice (kDevice when none or unknown).
int stored();
// Puts the stored choice in use: the game calls it as it starts.
void apply();
// Stores a choice and switches to it at once.
void choose(int choice);

}  // namespace LanguagePref
