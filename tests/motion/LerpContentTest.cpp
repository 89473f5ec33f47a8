// check-content on lerp paths: each broken path is reported with its file, place and reason.
#include "support/LerpFixture.hpp"

namespace {

// Runs the content check on a scene built in memory and hands back its findings as text.
struct LerpContent : tbtest::LerpScene {
    std::vector<std::string> problems(const json& objects) {
        // The same file is overwritten on each call, so one case's broken scene does not linger
        // into the next.
        dir.write("scenes/T.json", json{{"objects", objects}}.dump());
        std::vector<std::string> out;
        for (auto& p : lib->check()) out.push_back(p.text());
        return out;
    }
};

TEST_F(LerpContent, BrokenPathsAreNamedWithTheirPlace) {
    struct Case {
        const char* what;
        // Edits the owner's JSON in place and should break one thing only, since exactly one
        // finding is accepted below.
        std::function<void(json&)> breakIt;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"no holder", [](json& o) { o["components"][0].erase("LerpHolder"); },
         "scenes/T.json: /objects/0/components/0: LerpPathScript needs LerpHolder"},
        {"no template", [](json& o) { o["components"][0].erase("m_pointTemplate"); },
         "scenes/T.json: /objects/0/components/0: LerpPathScript needs m_pointTemplate"},
        {"an unset point", [](json& o) { o["components"][0]["m_LerpPoints"][1] = nullptr; },
         "m_LerpPoints[1] is not set"},
        {"a point without its marker",
         [](json& o) {
             // The child is written out whole, with a renderer but no marker. It keeps its name,
             // so the marker is all that is amiss.
             o["children"][0]["children"][0] = {{"name", "Door_LerpPoint_1"},
                                                {"components", {{{"type", "MeshRenderer"}}}}};
         },
         "point 0 (\"Door/Holder/Door_LerpPoint_1\") has no LerpPointData"},
        {"a hidden point without a renderer",
         [](json& o) {
             // A missing renderer counts only when points are to be hidden, so the flag is cleared
             // along with replacing the second child, which is point 1.
             o["components"][0]["m_seeLerpPointsAtRunTime"] = false;
             o["children"][0]["children"][1] = {{"name", "Door_LerpPoint_2"},
                                                {"components", {{{"type", "LerpPointData"}}}}};
         },
         "point 1 (\"Door/Holder/Door_LerpPoint_2\") has no mesh renderer"},
        {"too few times",
         [](json& o) {
             o["components"][0]["m_dynamicTime"] = true;
             o["components"][0]["m_dynamicPointTimes"] = {{{"m_time", 1}}};
         },
         "m_dynamicTime needs a time for every point: 2 points, 1 times"},
        {"ExecuteLerp alone",
         [](json& o) {
             // Replacing the whole list removes the path script and leaves ExecuteLerp at index 0,
             // the place the message names.
             o["components"] = {{{"type", "ExecuteLerp"}}};
         },
         "scenes/T.json: /objects/0/components/0: ExecuteLerp needs a LerpPathScript on the same object"},
    };
    // The unbroken owner must pass first; otherwise a finding below could come from the shared
    // set-up instead of the break.
    EXPECT_TRUE(problems(json::array({owner("Door", {0, 0, 0}, {{1, 0, 0}, {2, 0, 0}}, {}, true)})).empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh owner for every case, because the previous one was altered.
        json o = owner("Door", {0, 0, 0}, {{1, 0, 0}, {2, 0, 0}}, {}, true);
        c.breakIt(o);
        const auto found = problems(json::array({o}));
        // Stops the case on an empty result, as the next line reads the first entry.
        ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found[0]);
        EXPECT_NE(found[0].find(c.expected), std::string::npos) << found[0];
    }
}

}  // namespace
