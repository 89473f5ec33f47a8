// Render components as a level designer authors them, and which camera the renderer draws
// through.
#include "platform/core/Engine.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/TypeRegistry.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the engine goes first, while the library and the
// folder it reads from still exist.
struct RenderContent : ::testing::Test {
    tbtest::TempDir dir;
    std::shared_ptr<tb::ContentLibrary> lib;
    tb::Engine engine;
    void SetUp() override {
        lib = std::make_shared<tb::ContentLibrary>(dir.path);
        engine.setSceneSource(lib);
    }
    // Wraps the array text into scene S, loads it, and returns the error text, or "" on success.
    // Each call overwrites S.json, so a test can try several variants in turn.
    std::string load(const std::string& objects) {
        dir.write("scenes/S.json", R"({"objects": )" + objects + "}");
        try {
            engine.loadFirstScene("S");
        } catch (const tb::ContentError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(RenderContent, ShapesAreAuthoredByName) {
    ASSERT_EQ(load(R"([
        {"name": "A", "components": [{"type": "MeshRenderer", "shape": "capsule", "color": "#FF8000"}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "shape": "arrow", "visible": false}]},
        {"name": "C", "components": [{"type": "MeshRenderer"}]}])"),
              "");
    auto* a = engine.find("A")->GetComponent<tb::MeshRenderer>();
    EXPECT_EQ(a->shape, tb::MeshShape::Capsule);
    // The green byte of #FF8000 is hex 80, or 128 of 255, about 0.502.
    EXPECT_FLOAT_EQ(a->color.g, 128.0f / 255.0f);
    EXPECT_TRUE(a->drawn());
    EXPECT_FALSE(engine.find("B")->GetComponent<tb::MeshRenderer>()->drawn());
    EXPECT_EQ(engine.find("C")->GetComponent<tb::MeshRenderer>()->shape, tb::MeshShape::Box);

    // Scripts read and set the shape by the same names.
    auto& reg = tb::TypeRegistry::get();
    EXPECT_EQ(reg.getField(*a, "shape")->toString(), "capsule");
    EXPECT_EQ(reg.setField(*a, "shape", tb::Value(std::string("plane"))), "");
    EXPECT_EQ(a->shape, tb::MeshShape::Plane);
    // setField() answers with an error text, or "" when it worked. A refused name must leave the
    // earlier shape in place, as the next line checks.
    EXPECT_NE(reg.setField(*a, "shape", tb::Value(std::string("cube"))), "");
    EXPECT_EQ(a->shape, tb::MeshShape::Plane);
}

TEST_F(RenderContent, ABadShapeNamesTheFileThePlaceAndTheChoices) {
    // `shape` is raw JSON pasted into the scene, so its quotes belong to the value: the first two
    // rows are strings and the last is a number.
    struct Case {
        const char* shape;
        const char* reason;
    };
    for (const Case& c : {Case{R"("cube")", "expected one of box, cylinder"},
                          Case{R"("Box")", "expected one of box"},  // names are exact
                          Case{"2", "expected a shape name"}}) {
        SCOPED_TRACE(c.shape);
        std::string error =
            load(std::string(R"([{"name": "A", "components": [{"type": "MeshRenderer", "shape": )") + c.shape + "}]}]");
        EXPECT_NE(error.find("S.json"), std::string::npos) << error;
        // The pointer counts from 0: first object, first component, then the field at fault.
        EXPECT_NE(error.find("/objects/0/components/0/shape"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(RenderContent, TheRenderingCameraIsTheEnabledActiveOneOfHighestDepth) {
    ASSERT_EQ(load(R"([
        {"name": "Low", "tag": "MainCamera", "components": [{"type": "Camera", "depth": -1}]},
        {"name": "High", "components": [{"type": "Camera", "depth": 5}]},
        {"name": "Mid", "components": [{"type": "Camera", "depth": 2}]},
        {"name": "Tie", "components": [{"type": "Camera", "depth": 5}]}])"),
              "");
    auto cam = [&](const char* name) { return engine.find(name)->GetComponent<tb::Camera>(); };
    tb::Camera* high = cam("High");
    // The depths are -1, 5, 2 and 5 in file order, so High and Tie share the top and High comes
    // first.
    EXPECT_EQ(tb::Camera::rendering(engine), high);  // the first of a tie wins
    EXPECT_EQ(tb::Camera::main(), cam("Low"));       // the tagged one, whatever its depth

    high->setEnabled(false);
    EXPECT_EQ(tb::Camera::rendering(engine), cam("Tie"));
    // Switches off the object, not the component as above; either one takes the camera out of the
    // choice.
    cam("Tie")->object()->SetActive(false);
    EXPECT_EQ(tb::Camera::rendering(engine), cam("Mid"));
    cam("Low")->setEnabled(false);
    EXPECT_EQ(tb::Camera::main(), cam("Mid"));  // no tagged camera left: the rendering one
    // The last usable camera. With none left, both lookups give null, so callers must be ready for
    // that.
    cam("Mid")->setEnabled(false);
    EXPECT_EQ(tb::Camera::rendering(engine), nullptr);
    EXPECT_EQ(tb::Camera::main(), nullptr);
}

}  // namespace
