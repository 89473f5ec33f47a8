#pragma once
// Notices the window shows over the game, whatever screen is up: that progress cannot be saved
// (a small panel at the bottom, there until a save succeeds again), or why the game could not
// start at all (a panel in the middle of an empty window). Drawn by the host after the UI, so no
// scene can hide them.
#include "desktop/gfx/ScreenImage.hpp"

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace tb {

class NoticePanel {
public:
    enum class Place { Bottom, Middle };

    NoticePanel() = default;
    ~NoticePanel();  // needs the GL context still current
    NoticePanel(const NoticePanel&) = delete;
    NoticePanel& operator=(const NoticePanel&) = delete;

    // `fontFile` and `boldFile` are TrueType fonts; without them the panel has no text.
    bool init(const std::string& fontFile, const std::string& boldFile, std::string& error);

    // What to show: an empty title hides the panel. Cheap when nothing changed.
    void set(Place place, const std::string& title, const std::string& detail, const std::string& footer = {});
    bool shown() const { return !title_.empty(); }
    const std::string& title() const { return title_; }
    const std::string& detail() const { return detail_; }

    void draw(int width, int height);

private:
    void paint(int width, int height);

    Place place_ = Place::Bottom;
    std::string title_, detail_, footer_;
    bool ttfStarted_ = false;
    TTF_Font* font_ = nullptr;
    TTF_Font* bold_ = nullptr;
    TTF_Font* small_ = nullptr;
    int fontPixels_ = 0;  // the size the fonts are open at, which follows the window's height
    std::string fontFile_, boldFile_;
    gfx::ScreenImage image_;
    int paintedFor_ = 0;
    bool dirty_ = true;
};

}  // namespace tb
