#pragma once
// The records of the house ads: the pictures of one of our own games and its store id.
// Content: {"gamelink": "org.example.game", "gamebg": "sprite", "Image1": ..., ...}.
#include <string>

struct BannerData {
    std::string gamelink;
    std::string gamebg;
    std::string Image1, Image2, Image3;
};

struct NativeData {
    std::string gamelink;
    std::string ads_sprite;
};

// The store page of a promoted game: the store's details page with "id" set to its link.
std::string storeDetailsUrl(const std::string& gamelink);
