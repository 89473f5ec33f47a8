/*
 * Feeds recipe texts to the sound recipe parser and checks both the tones it builds and the
 * messages it gives for bad input. Good recipes are parsed directly; bad ones go through a helper
 * that turns the thrown error into text. Each expected message carries the file name, the place
 * inside the JSON and the reason.
 */
#include "platform/audio/SoundRecipe.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// An empty result means the recipe was accepted. Only SoundRecipeError is caught, so a JSON
// library exception that slipped through would fail the test.
std::string recipeError(const std::string& text) {
    try {
        tb::parseSoundRecipe(text, "sounds/x.json");
    } catch (const tb::SoundRecipeError& e) {
        return e.what();
    }
    return "";
}

TEST(SoundRecipe, ReadsTonesAndTracks) {
    const tb::SoundRecipe r = tb::parseSoundRecipe(
        R"({"tones": [{"freq": "A4", "length": 0.5}], "tracks": [{"notes": "C4 - . E4", "step": 0.25}]})", "x");
    // One listed tone plus C4 and E4. With a step of 0.25 the dash holds C4 to 0.5, the dot rests
    // until 0.75, and E4 ends at 1.0, the recipe's length.
    ASSERT_EQ(r.tones.size(), 3u);
    EXPECT_FLOAT_EQ(r.tones[0].freq, 440.0f);
    EXPECT_FLOAT_EQ(r.tones[1].length, 0.5f) << "the held note";
    EXPECT_FLOAT_EQ(r.length, 1.0f);
}

TEST(SoundRecipe, BrokenRecipesNameTheFilePlaceAndReasonInsteadOfThrowingTheLibrarysError) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // The two limits on the sum and on the end are separate: 10 notes x 10 s x 1000 repeats is
    // 100000 s of sound, while a 10 s pattern repeated 100 times starts its last note at 990 and
    // ends at 991.
    const Case cases[] = {
        {R"({"tones": [{"freq": 1e400}]})",
         "sounds/x.json: /: not valid JSON at line 1, column 21: number overflow parsing '1e400'"},
        {R"({"tones": [{"freq": 440, "at": -1e400}]})",
         "sounds/x.json: /: not valid JSON at line 1, column 32: number overflow parsing '-1e400'"},
        {R"({"tones": [{"length": 1e30}]})", "sounds/x.json: /tones/0/length: must be between 0.001 and 600"},
        {R"({"tracks": [{"notes": "C4", "repeat": 1e30}]})",
         "sounds/x.json: /tracks/0/repeat: must be between 1 and 1000"},
        {R"({"tracks": [{"notes": "C4", "octave": -1e30}]})",
         "sounds/x.json: /tracks/0/octave: must be between -4 and 4"},
        // A repeated track runs on far past the longest clip the game makes.
        {R"({"tracks": [{"notes": "C4 C4 C4 C4 C4 C4 C4 C4 C4 C4", "step": 10, "repeat": 1000}]})",
         "sounds/x.json: /: the tones add up to 100000 s of sound, more than 3600 s"},
        {R"({"tracks": [{"notes": "C4 . . . . . . . . .", "step": 1, "repeat": 100}]})",
         "sounds/x.json: /: the tones end at 991 s, past the longest sound of 600 s"},
        {R"({"tones": [{"freq": 440}], "gain": [[[[1]]]]})", "sounds/x.json: /gain: expected a number"},
    };
    for (const Case& c : cases)
        EXPECT_NE(recipeError(c.json).find(c.expected), std::string::npos) << recipeError(c.json);

    // The brackets balance, so the text is well-formed JSON and only its depth can be the reason
    // for refusing it.
    const std::string deep =
        R"({"tones": [{"freq": 440}], "gain": )" + std::string(10000, '[') + std::string(10000, ']') + "}";
    EXPECT_NE(recipeError(deep).find("nested deeper than 256 levels"), std::string::npos) << recipeError(deep);
}

}  // namespace
